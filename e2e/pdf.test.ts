import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { choosePaths, freshDir, programsClosedAfterEach, scriptedDialogs } from "./harness";

const launch = programsClosedAfterEach();
import { showSheets } from "./pdfSheets";


const meta = {
  title: "夏の終わり & <続き>",
  author: "山田 太郎",
  dateIso: "2026-12-17T09:05:00+09:00",
  datePdf: "D:20261217090500+09'00'",
};

function pdfinfo(file: string): Record<string, string> {
  const out = execFileSync("pdfinfo", ["-isodates", file], { encoding: "utf8" });
  return Object.fromEntries(
    out.split("\n").filter((l) => l.includes(":")).map((l) => [l.slice(0, l.indexOf(":")), l.slice(l.indexOf(":") + 1).trim()]),
  );
}

const pageText = (file: string, page: number) =>
  execFileSync("pdftotext", ["-raw", "-f", String(page), "-l", String(page), file, "-"], { encoding: "utf8" }).replace(/\s+/g, "");

describe("export_pdf in the real program", () => {
  it("prints stacked sheets to one page each, at the sheet's physical size, with text and metadata", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    // The sheets ask for Noto Serif CJK, which would print as Type 3 glyphs without text.
    const rects = await showSheets(app, 3, 182, 257, 3, '"Noto Serif CJK JP"');
    expect(rects.length).toBe(3);
    const file = join(freshDir(), "台本.pdf");
    writeFileSync(file, "an older file");
    await choosePaths(app, d, file);

    expect(await app.invoke("export_pdf", { path: file, rects, sheet: [182, 257], meta })).toEqual({ ok: null });

    execFileSync("qpdf", ["--check", file]);
    const info = pdfinfo(file);
    expect(info["Pages"]).toBe("3");
    expect(info["PDF version"]).toBe("1.5");
    expect(info["Title"]).toBe("夏の終わり & <続き>");
    expect(info["Author"]).toBe("山田 太郎");
    expect(info["Producer"]).toBe("Quorlin Writer");
    // B5 is 515.9 x 728.5 points.
    const size = /([\d.]+) x ([\d.]+) pts/.exec(info["Page size"]);
    expect(Number(size?.[1])).toBeCloseTo(515.9, 0);
    expect(Number(size?.[2])).toBeCloseTo(728.5, 0);
    // The XMP packet is stored uncompressed, with the title escaped.
    expect(readFileSync(file).includes(Buffer.from("<rdf:li xml:lang=\"x-default\">夏の終わり &amp; &lt;続き&gt;</rdf:li>"))).toBe(true);

    const fonts = execFileSync("pdffonts", [file], { encoding: "utf8" });
    expect(fonts).toContain("CID TrueType");
    expect(fonts).not.toContain("Type 3");

    for (let page = 1; page <= 3; page++) {
      const text = pageText(file, page);
      for (const part of ["「こんにちは、世界。」", "締め切り", "12", "月ー", "カタカナ・ひらがな・漢字", "台本", "だいほん"]) {
        expect(text).toContain(part);
      }
      expect(text).toContain(`第${page}景`);
      expect(text).toContain(`－${page}－`);
      // No radical or vertical presentation-form stand-ins for the characters on the sheet.
      expect(text).not.toMatch(/[\u2e80-\u2fdf\ufe10-\ufe4f]/u);
    }
    await app.screenshot("pdf-export-sheets.png");
  });

  it("prints landscape two-up sheets at their physical size", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    // Without page breaks of its own the page still prints one sheet per page.
    const rects = await showSheets(app, 2, 297, 210, 3, "serif", false);
    const file = join(freshDir(), "a4-2up.pdf");
    await choosePaths(app, d, file);
    expect(await app.invoke("export_pdf", { path: file, rects, sheet: [297, 210], meta })).toEqual({ ok: null });
    const info = pdfinfo(file);
    expect(info["Pages"]).toBe("2");
    const size = /([\d.]+) x ([\d.]+) pts/.exec(info["Page size"]);
    expect(Number(size?.[1])).toBeCloseTo(841.9, 0);
    expect(Number(size?.[2])).toBeCloseTo(595.3, 0);
    expect(pageText(file, 2)).toContain("第2景");
  });

  it("answers failures with their texts and writes nothing", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const rects = await showSheets(app, 1, 182, 257);
    const dir = freshDir();
    const file = join(dir, "out.pdf");
    await choosePaths(app, d, file, join(dir, "missing", "out.pdf"));

    expect(await app.invoke("export_pdf", { path: file, rects: [], sheet: [182, 257], meta })).toEqual({
      err: "no pages to export",
    });
    expect(await app.invoke("export_pdf", { path: join(dir, "missing", "out.pdf"), rects, sheet: [182, 257], meta })).toEqual({
      err: "No such file or directory (os error 2)",
    });
    expect(await app.invoke("export_pdf", { path: file, rects, sheet: null, meta: { title: "t" } })).toEqual({
      err: "invalid args `meta` for command `export_pdf`: missing field `dateIso`",
    });
    expect(await app.invoke("export_pdf", { path: file, sheet: null, meta })).toEqual({
      err: "invalid args `rects` for command `export_pdf`: command export_pdf missing required key rects",
    });
    expect(existsSync(file)).toBe(false);
    expect(readdirSync(dir)).toEqual([]);
  });
});
