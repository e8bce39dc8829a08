import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { inflateErrors } from "./inflate";
import { buildZip } from "../testing/wordFiles";
import { zipErrors, zipReadEntry } from "./zipReader";

const fixture = (name: string) => new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));
const source = fixture("script.txt");
const repeat = new TextEncoder().encode("x".repeat(3000));

// The archive with its comment replaced: the end record's last field is the comment's length.
function withComment(zip: Uint8Array, length: number): Uint8Array {
  const end = Buffer.from(zip).lastIndexOf(Buffer.from([0x50, 0x4b, 5, 6]));
  const out = new Uint8Array(end + 22 + length).fill(0x20);
  out.set(zip.subarray(0, end + 20));
  new DataView(out.buffer).setUint16(end + 20, length, true);
  return out;
}

describe("zipReadEntry on archives made by zip and Python's zipfile", () => {
  const archives = [
    "zip-deflated.zip",
    "zip-stored.zip",
    "zip-stream.zip",
    "python-deflated.zip",
    "python-stored.zip",
    "python-stream.zip",
  ];
  it.each(archives)("%s gives each entry back, with comments up to 65,535 bytes", (name) => {
    for (const comment of [0, 1, 1000, 65_534, 65_535]) {
      const zip = withComment(fixture(name), comment);
      expect(Buffer.from(zipReadEntry(zip, "word/document.xml")!).equals(source)).toBe(true);
      if (!name.includes("stream")) expect(Buffer.from(zipReadEntry(zip, name.startsWith("python-stored") ? "名前.txt" : "repeat.txt")!).equals(repeat)).toBe(true);
      expect(zipReadEntry(zip, "word/missing.xml")).toBeNull();
    }
  });

  it("finds the end record right after a maximal comment written by Python", () => {
    const zip = fixture("python-deflated.zip");
    expect(zipReadEntry(zip, "word/document.xml")).not.toBeNull();
    // One byte more and the record is out of reach: no directory.
    const longer = new Uint8Array(zip.length + 1);
    longer.set(zip);
    expect(zipReadEntry(longer, "word/document.xml")).toBeNull();
  });
});

describe("zipReadEntry", () => {
  const zip = buildZip([
    { name: "a.txt", data: "first", method: 0 },
    { name: "word/document.xml", data: "<w:body/>".repeat(100) },
  ]);

  it("matches names exactly and by case", () => {
    expect(new TextDecoder().decode(zipReadEntry(zip, "a.txt")!)).toBe("first");
    expect(zipReadEntry(zip, "word/document.xml")!.length).toBe(900);
    expect(zipReadEntry(zip, "Word/Document.xml")).toBeNull();
    expect(zipReadEntry(zip, "a.tx")).toBeNull();
  });

  it("answers none for buffers too short, without an end record, or with a wrong directory signature", () => {
    expect(zipReadEntry(zip.subarray(0, 21), "a.txt")).toBeNull();
    expect(zipReadEntry(new Uint8Array(5000), "a.txt")).toBeNull();
    const bad = zip.slice();
    const cd = new DataView(bad.buffer).getUint32(bad.length - 6, true);
    bad[cd] = 0;
    expect(zipReadEntry(bad, "a.txt")).toBeNull();
  });

  it("fails on an unsupported method with its number", () => {
    const odd = buildZip([{ name: "word/document.xml", data: "x", method: 12 }]);
    expect(() => zipReadEntry(odd, "word/document.xml")).toThrow(new Error(zipErrors.method(12)));
    expect(zipErrors.method(12)).toBe("未対応の圧縮方式です (method 12)");
  });

  it("fails when the directory or a local header points outside the archive", () => {
    const farDirectory = zip.slice();
    new DataView(farDirectory.buffer).setUint32(farDirectory.length - 6, farDirectory.length, true);
    expect(() => zipReadEntry(farDirectory, "a.txt")).toThrow(new Error(zipErrors.damaged));
    const farLocal = zip.slice();
    const cd = new DataView(farLocal.buffer).getUint32(farLocal.length - 6, true);
    new DataView(farLocal.buffer).setUint32(cd + 42, 0x7fffffff, true);
    expect(() => zipReadEntry(farLocal, "a.txt")).toThrow(new Error(zipErrors.damaged));
  });

  it("cuts an entry short where the buffer ends", () => {
    const stored = buildZip([{ name: "a.txt", data: "0123456789", method: 0 }]);
    const dv = new DataView(stored.buffer);
    dv.setUint32(dv.getUint32(stored.length - 6, true) + 20, 1_000_000, true);
    expect(zipReadEntry(stored, "a.txt")!.length).toBeGreaterThan(10);
  });

  it("holds a deflated entry to the size its directory declares", () => {
    const liar = buildZip([{ name: "word/document.xml", data: "a".repeat(100_000), declaredSize: 100 }]);
    expect(() => zipReadEntry(liar, "word/document.xml")).toThrow(new Error(inflateErrors.overDeclared));
  });
});
