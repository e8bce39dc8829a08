// A real Word-compatible reader: LibreOffice opens the exported .docx, prints it to PDF and saves it as text.

import { execFile, execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type Block, encodeBody } from "../model/body";
import { newDefaultCover } from "../model/records";
import { type CastLine, buildWordDocument } from "./wordDocument";
import { defaultWordExportOptions } from "./wordOptions";

const run = promisify(execFile);

function installed(program: string): boolean {
  try {
    execFileSync("sh", ["-c", `command -v ${program}`], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

const hasReader = installed("soffice") && installed("pdftotext") && installed("pdftoppm");
if (!hasReader) console.warn("LibreOffice test skipped: soffice, pdftotext or pdftoppm is not installed (scripts/setup.sh installs them)");

const body: Block[] = [
  { type: "scene", text: "駅のホーム（夜）" },
  {
    type: "action",
    text: "終電が出たあとのホーム。ベンチに太郎が座っている。",
    runs: [{ text: "終電が出たあとのホーム。ベンチに" }, { text: "太郎", ruby: "たろう" }, { text: "が座っている。" }],
  },
  { type: "dialog", character: "太郎", text: "もう12時か。", runs: [{ text: "もう" }, { text: "12", marks: ["tcy"] }, { text: "時か。" }] },
  { type: "scene", text: "回想・公園", variant: "skip" },
  { type: "scene", text: "同・入口", variant: "alpha" },
  { type: "dialog", character: "花子（Ｍ）", text: "あの日のことを覚えている？" },
  { type: "action", text: "" },
  { type: "action", text: "風が吹く。" },
];

const cover = newDefaultCover();
cover.right.content = [[{ text: "第一稿" }]];
cover.title.content = [[{ text: "夜の駅", marks: ["bold"], color: "#204080" }]];
cover.left.content = [[{ text: "山田一郎" }]];

const cast: CastLine[] = [
  [{ text: "山田", ruby: "やまだ" }, { text: "太郎" }, { text: "　" }, { text: "（" }, { text: "30", tcy: true }, { text: "歳" }, { text: "）" }],
  [{ text: "花子" }, { text: "　" }, { text: "太郎の幼なじみ" }],
];

/** Each character with the number of times it occurs, white space left out. */
function characterCounts(text: string): Map<string, number> {
  const counts = new Map<string, number>();
  for (const ch of text.replace(/\s/g, "")) counts.set(ch, (counts.get(ch) ?? 0) + 1);
  return counts;
}

/** Width and height of a PNG file, from its header. */
function pngSize(file: string): [number, number] {
  const b = readFileSync(file);
  return [b.readUInt32BE(16), b.readUInt32BE(20)];
}

interface Glyph {
  x: number;
  y: number;
  text: string;
}

function glyphs(bboxHtml: string): Glyph[] {
  return [...bboxHtml.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)<\/word>/g)].map((m) => ({
    x: Number(m[1]),
    y: Number(m[2]),
    text: m[3],
  }));
}

/** The glyphs that spell `text` one character each, consecutively. */
function findColumn(all: Glyph[], text: string): Glyph[] {
  const chars = [...text];
  for (let i = 0; i + chars.length <= all.length; i++) {
    if (chars.every((c, k) => all[i + k].text === c)) return all.slice(i, i + chars.length);
  }
  throw new Error(`"${text}" not found glyph by glyph`);
}

describe.skipIf(!hasReader)("the exported document in LibreOffice", () => {
  const dir = mkdtempSync(join(tmpdir(), "qrl-lo-"));
  const docx = join(dir, "script.docx");
  let pdfText = "";
  let textLines: string[] = [];

  beforeAll(async () => {
    writeFileSync(docx, buildWordDocument(encodeBody(body), "夜の駅", defaultWordExportOptions, cover, cast));
    // A private profile per conversion: two instances on one profile would wait for each other's lock.
    const convert = (to: string, profile: string) =>
      run("soffice", ["--headless", "--norestore", `-env:UserInstallation=file://${join(dir, profile)}`, "--convert-to", to, "--outdir", dir, docx], {
        timeout: 120_000,
      });
    const results = await Promise.all([convert("pdf", "lo-pdf"), convert("txt:Text (encoded):UTF8", "lo-txt")]);
    for (const r of results) expect(r.stderr).not.toMatch(/error/i);
    pdfText = execFileSync("pdftotext", [join(dir, "script.pdf"), "-"], { encoding: "utf8" });
    textLines = readFileSync(join(dir, "script.txt"), "utf8").replace(/^\uFEFF/, "").split(/\r?\n/);
  }, 180_000);

  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it("prints every character of the script, readings and title page included", () => {
    const expected =
      body.map((b) => (b.character ?? "") + b.text + (b.runs ?? []).map((r) => r.ruby ?? "").join("")).join("") +
      cover.right.content.flat().map((r) => r.text).join("") +
      cover.title.content.flat().map((r) => r.text).join("") +
      cover.left.content.flat().map((r) => r.text).join("") +
      cast.flat().map((r) => r.text + (r.ruby ?? "")).join("") +
      "【登場人物】";
    const printed = characterCounts(pdfText);
    for (const [ch, n] of characterCounts(expected)) expect(printed.get(ch) ?? 0, ch).toBeGreaterThanOrEqual(n);
  });

  it("prints title page, cast page and body on A4 landscape pages", () => {
    const pages = execFileSync("pdfinfo", [join(dir, "script.pdf")], { encoding: "utf8" });
    expect(pages).toMatch(/Pages:\s+3\n/);
    execFileSync("pdftoppm", ["-png", "-r", "20", join(dir, "script.pdf"), join(dir, "page")]);
    for (const n of [1, 2, 3]) {
      const [w, h] = pngSize(join(dir, `page-${n}.png`));
      expect(w / h).toBeCloseTo(297 / 210, 1);
    }
  });

  it("sets the lines as vertical columns on the character grid, from right to left", () => {
    const body = glyphs(execFileSync("pdftotext", ["-bbox", "-f", "3", "-l", "3", join(dir, "script.pdf"), "-"], { encoding: "utf8" }));
    const speech = findColumn(body, "あの日のことを覚えている");
    for (let i = 1; i < speech.length; i++) {
      expect(speech[i].x).toBeCloseTo(speech[0].x, 0);
      // 294 twips: the 12-pt character plus its spacing.
      expect(speech[i].y - speech[i - 1].y).toBeCloseTo(14.7, 0);
    }
    const [heading] = findColumn(body, "駅のホーム");
    const [wind] = findColumn(body, "風が吹く");
    expect(heading.x).toBeGreaterThan(speech[0].x);
    expect(speech[0].x).toBeGreaterThan(wind.x);
  });

  it("reads back as the script's lines", () => {
    const lines = textLines.filter((l) => l !== "");
    expect(lines).toEqual([
      "第一稿",
      "　".repeat(10) + "夜の駅",
      "　".repeat(19) + "山田一郎",
      "【登場人物】",
      "山田太郎　（30歳）",
      "花子　太郎の幼なじみ",
      "1　駅のホーム（夜）",
      "終電が出たあとのホーム。ベンチに太郎が座っている。",
      "太郎「もう12時か。」",
      "回想・公園",
      "1A　同・入口",
      "花子（Ｍ）「あの日のことを覚えている？」",
      "風が吹く。",
    ]);
    // The title page's blank columns and the cast section's gap are empty paragraphs; the empty action line is one.
    expect(textLines.length - lines.length).toBeGreaterThanOrEqual(14 + 14 + 1 + 1);
  });
});
