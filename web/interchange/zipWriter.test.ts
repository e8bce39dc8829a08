import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { crc32, crc32Table } from "./crc32";
import { type ZipEntry, writeZip } from "./zipWriter";

const ascii = (s: string) => new TextEncoder().encode(s);
const hex = (b: Uint8Array) => Buffer.from(b).toString("hex");

describe("crc32", () => {
  it.each([
    ["", 0],
    ["a", 0xe8b7be43],
    ["abc", 0x352441c2],
    ["123456789", 0xcbf43926],
    ["The quick brown fox jumps over the lazy dog", 0x414fa339],
  ])("%j", (text, want) => {
    expect(crc32(ascii(text))).toBe(want);
  });

  it("covers every byte value and stays unsigned", () => {
    const all = Uint8Array.from({ length: 256 }, (_, i) => i);
    expect(crc32(all)).toBe(0x29058c73);
    expect(crc32(new Uint8Array(1000).fill(0xff))).toBeGreaterThan(0);
    expect(crc32Table[1]).toBe(0x77073096);
    expect(crc32Table[255]).toBe(0x2d02ef8d);
  });
});

describe("writeZip", () => {
  it("writes only the end record for no entries", () => {
    expect(hex(writeZip([]))).toBe("504b0506" + "00".repeat(18));
  });

  it("lays out one stored entry byte for byte", () => {
    const zip = writeZip([{ name: "a.txt", data: "abc" }]);
    const local = "504b0304" + "1400" + "0000" + "0000" + "0000" + "0000" + "c2412435" + "03000000" + "03000000" + "0500" + "0000";
    const central =
      "504b0102" + "1400" + "1400" + "0000" + "0000" + "0000" + "0000" + "c2412435" + "03000000" + "03000000" +
      "0500" + "0000" + "0000" + "0000" + "0000" + "00000000" + "00000000";
    const end = "504b0506" + "0000" + "0000" + "0100" + "0100" + "33000000" + "26000000" + "0000";
    const name = hex(ascii("a.txt"));
    expect(zip.length).toBe(111);
    expect(hex(zip)).toBe(local + name + hex(ascii("abc")) + central + name + end);
  });

  it("counts names and data in UTF-8 bytes and points each central header at its local header", () => {
    const entries: ZipEntry[] = [
      { name: "empty", data: "" },
      { name: "台本.txt", data: "縦書き" },
      { name: "b", data: "x" },
    ];
    const zip = writeZip(entries);
    const view = new DataView(zip.buffer);
    // Local headers at 0, 30 + 5, and after the second entry (name 10 bytes, data 9 bytes).
    const offsets = [0, 35, 35 + 30 + 10 + 9];
    expect(view.getUint32(offsets[0] + 14, true)).toBe(0);
    expect(view.getUint32(offsets[0] + 18, true)).toBe(0);
    expect(view.getUint16(offsets[1] + 26, true)).toBe(10);
    expect(view.getUint32(offsets[1] + 22, true)).toBe(9);
    expect(view.getUint32(offsets[1] + 14, true)).toBe(crc32(ascii("縦書き")));
    const endAt = zip.length - 22;
    const dirAt = view.getUint32(endAt + 16, true);
    expect(dirAt).toBe(offsets[2] + 30 + 1 + 1);
    expect(view.getUint32(endAt + 12, true)).toBe(endAt - dirAt);
    let at = dirAt;
    for (const want of offsets) {
      expect(view.getUint32(at, true)).toBe(0x02014b50);
      expect(view.getUint32(at + 42, true)).toBe(want);
      expect(view.getUint32(want, true)).toBe(0x04034b50);
      at += 46 + view.getUint16(at + 28, true);
    }
    expect(at).toBe(endAt);
  });

  describe("is read by other programs", () => {
    const dir = mkdtempSync(join(tmpdir(), "qrl-zip-"));
    afterAll(() => rmSync(dir, { recursive: true, force: true }));
    const entries: ZipEntry[] = [
      { name: "[Content_Types].xml", data: "<Types/>" },
      { name: "word/document.xml", data: "<w:document>縦書き\n</w:document>" },
      { name: "empty.txt", data: "" },
    ];
    const file = join(dir, "t.zip");
    writeFileSync(file, writeZip(entries));

    it("unzip -t finds no error", () => {
      expect(execFileSync("unzip", ["-t", file], { encoding: "utf8" })).toMatch(/No errors detected/);
    });

    it("Python's zipfile reads every entry back, stored", () => {
      const script =
        "import json,sys,zipfile\n" +
        "z=zipfile.ZipFile(sys.argv[1])\n" +
        "assert z.testzip() is None\n" +
        "print(json.dumps([[i.filename,i.compress_type,z.read(i).decode('utf-8')] for i in z.infolist()]))\n";
      const out = execFileSync("python3", ["-c", script, file], { encoding: "utf8" });
      expect(JSON.parse(out)).toEqual(entries.map((e) => [e.name, 0, e.data]));
    });
  });
});
