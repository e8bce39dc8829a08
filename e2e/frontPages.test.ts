// The front pages as exported from the window compared with the screen: the printed cast page with the
// cast-sheet view, and the Word title page (rendered by LibreOffice) with the title-page view.
import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { serializeProject } from "../web/model/project";
import { type Program, artifactsDir, freshDir, programsClosedAfterEach, scriptedDialogs, waitFor } from "./harness";
import { sampleProject } from "./printScript";

const launch = programsClosedAfterEach();
const ptPerMm = 72 / 25.4;

function press(combo: string): void {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  const id = ids.trim().split("\n").at(-1)!;
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", combo]);
}

async function openSample(env: Record<string, string>): Promise<Program> {
  const file = join(freshDir(), "夏の終わりの駅.qrlproj");
  writeFileSync(file, serializeProject(sampleProject()));
  const app = await launch({ env, args: [file] });
  await waitFor("script shown", () =>
    app.execute<boolean>(`return (document.querySelector(".qrl-app-shell .ProseMirror")?.textContent ?? "").includes("行ってきます")`),
  );
  return app;
}

interface Word {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The words pdftotext finds on a page, in millimetres from the page's top left. */
function pdfWords(file: string, page: number): Word[] {
  const xml = execFileSync("pdftotext", ["-bbox", "-f", String(page), "-l", String(page), file, "-"], { encoding: "utf8" });
  return [...xml.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g)].map((m) => ({
    text: m[5].replace(/&amp;/g, "&").replace(/&lt;/g, "<").replace(/&gt;/g, ">"),
    left: Number(m[1]) / ptPerMm,
    top: Number(m[2]) / ptPerMm,
    right: Number(m[3]) / ptPerMm,
    bottom: Number(m[4]) / ptPerMm,
  }));
}

const pageWidthMm = (file: string, page: number) => {
  const info = execFileSync("pdfinfo", ["-f", String(page), "-l", String(page), file], { encoding: "utf8" });
  const m = /Page\s+\d+ size:\s+([\d.]+) x ([\d.]+)/.exec(info)!;
  return [Number(m[1]) / ptPerMm, Number(m[2]) / ptPerMm];
};

function keepPng(file: string, page: number, name: string): void {
  mkdirSync(artifactsDir, { recursive: true });
  execFileSync("pdftoppm", ["-r", "100", "-png", "-singlefile", "-f", String(page), "-l", String(page), file, join(artifactsDir, name)]);
}

/** Full-size glyphs only (ruby readings are about half the size), read column by column from the right, each top to bottom. */
function readDown(ws: Word[], minWidth: number): string {
  const columns: Word[][] = [];
  for (const w of ws.filter((g) => g.right - g.left >= minWidth).sort((a, b) => b.right - a.right)) {
    const col = columns.find((c) => Math.abs(c[0].left + c[0].right - w.left - w.right) / 2 < minWidth / 2);
    if (col) col.push(w);
    else columns.push([w]);
  }
  return columns.map((c) => c.sort((a, b) => a.top - b.top).map((w) => w.text).join("")).join("");
}

describe("front pages exported from the window agree with the screen", () => {
  it("the printed cast page shows the cast sheet's names, rows and columns as on screen", async () => {
    const d = scriptedDialogs();
    const app = await openSample(d.env);
    const sheet = sampleProject().drafts[0].castSheet.pages[0];

    await app.click('[role=tab][data-view="characterTable"]');
    await waitFor("cast-sheet view", () => app.execute<boolean>(`return !!document.querySelector('[data-cast-page="0"] .qrl-cast-cell--editable')`));
    await app.execute(`document.activeElement?.blur(); const s = document.querySelector(".qrl-editor-screen"); s.scrollLeft = s.scrollWidth;`);
    await new Promise((r) => setTimeout(r, 300));
    await app.screenshot("front-cast-screen.png");
    // Each cell's drawn text without its readings and blanks, by row and column; the row kinds in the panel.
    // Also how many columns of text each cell draws (a text too long for its cell wraps).
    const screen = await app.execute<{ cells: Record<string, string>; columns: Record<string, number>; pageText: string; kinds: string[] }>(`
      const cells = {};
      const columns = {};
      for (const c of document.querySelectorAll('.qrl-cast-cell--editable[data-page="0"]')) {
        const copy = c.cloneNode(true);
        for (const x of copy.querySelectorAll("rt, .qrl-cast-caret, button")) x.remove();
        const key = c.dataset.row + "," + c.dataset.column;
        cells[key] = copy.textContent.replace(/[\\s\\u3000]/g, "");
        const xs = [];
        const walk = (el) => {
          for (const k of el.childNodes) {
            if (k.nodeType === 3 && k.data.trim() !== "") {
              const r = document.createRange();
              r.selectNodeContents(k);
              for (const b of r.getClientRects()) if (b.width > 0) xs.push(b.left + b.width / 2);
            } else if (k.nodeType === 1 && k.tagName !== "RT" && !k.classList.contains("qrl-cast-caret") && k.tagName !== "BUTTON") walk(k);
          }
        };
        walk(c);
        const em = parseFloat(getComputedStyle(c).fontSize);
        columns[key] = xs.sort((a, b) => b - a).filter((x, i, all) => i === 0 || all[i - 1] - x > em / 2).length;
      }
      return {
        cells,
        columns,
        pageText: document.querySelector('[data-cast-page="0"]').textContent.replace(/[\\s\\u3000]/g, ""),
        kinds: [...document.querySelectorAll(".qrl-sidebar [data-row] select")].map((s) => s.value),
      };
    `);
    expect(screen.kinds).toEqual(sheet.rows);
    // The screen shows what the sheet holds: the people in their columns, with age and note rows filled.
    expect(screen.cells["0,1"]).toBe("山田花子");
    expect(screen.cells["0,2"]).toBe("鈴木太郎");
    expect(screen.cells["0,3"]).toBe("佐々木小次郎太");
    expect(screen.cells["2,1"]).toBe("駅員");
    expect(screen.cells["1,2"]).toContain("30");
    expect(screen.pageText).toContain("登場人物");

    const out = join(freshDir(), "台本.pdf");
    d.answer(out);
    press("ctrl+e");
    await app.click("label[for=pdf-ex-type]");
    await app.click("input[name=pdfLayout][value=b5]");
    const checks = await app.execute<boolean[]>(`return [...document.querySelectorAll("[role=dialog] input[type=checkbox]")].map((b) => b.checked)`);
    expect(checks).toEqual([true, true]);
    await app.click("[role=dialog] .justify-end button:last-child");
    await waitFor("PDF written", () => existsSync(out), 60_000);
    mkdirSync(artifactsDir, { recursive: true });
    copyFileSync(out, join(artifactsDir, "front-cast.pdf"));
    keepPng(out, 3, "front-cast-pdf");

    // The cast page is the third (title page, its blank back, then the cast sheet).
    const words = pdfWords(out, 3);
    const [w, h] = pageWidthMm(out, 3);
    expect(w).toBeCloseTo(182, 0);
    expect(h).toBeCloseTo(257, 0);
    const n = sheet.columns.length;
    const total = sheet.rowHeights.reduce((a, b) => a + b, 0);
    const rowTop = (r: number) => 15 + (227 * sheet.rowHeights.slice(0, r).reduce((a, b) => a + b, 0)) / total;
    const printed: Record<string, string> = {};
    const printedColumns: Record<string, number> = {};
    for (let r = 0; r < sheet.rows.length; r++) {
      for (let c = 1; c < n; c++) {
        const left = 15 + (152 * (n - c - 1)) / n;
        const inCell = words.filter((g) => {
          const x = (g.left + g.right) / 2;
          const y = (g.top + g.bottom) / 2;
          return x > left && x < left + 152 / n && y > rowTop(r) && y < rowTop(r + 1);
        });
        // 15 pt cells: a full glyph is about 5.3 mm wide, a reading about half of that.
        printed[`${r},${c}`] = readDown(inCell, 4).replace(/[\s\u3000]/g, "");
        const xs = inCell.filter((g) => g.right - g.left >= 4).map((g) => (g.left + g.right) / 2).sort((a, b) => b - a);
        printedColumns[`${r},${c}`] = xs.filter((x, i) => i === 0 || xs[i - 1] - x > 2.6).length;
      }
    }
    expect(printed).toEqual(screen.cells);
    expect(printedColumns).toEqual(screen.columns);
    const all = words.map((g) => g.text).join("");
    expect(all).toContain("登場人物");
    expect(all).toContain("（人");
    // The title column is the page's rightmost, as on screen.
    const title = words.filter((g) => "登場人物".includes(g.text));
    expect(Math.min(...title.map((g) => g.left))).toBeGreaterThan(15 + (152 * (n - 1)) / n - 1);
  }, 180_000);

  it("the Word title page holds the screen's title page: the same lines, in the same order and places", async () => {
    const d = scriptedDialogs();
    const app = await openSample(d.env);
    const cover = sampleProject().drafts[0].cover;

    await app.click(".qrl-statusbar [data-view=cover]");
    await waitFor("title page", () => app.execute<boolean>(`return !!document.querySelector(".qrl-cover-page .qrl-cover-field .ProseMirror")`));
    await app.execute(`document.activeElement?.blur()`);
    await new Promise((r) => setTimeout(r, 300));
    await app.screenshot("front-cover-screen.png");
    // Each line on screen: its text without readings, its box as fractions of the page, its font size in pt.
    const screen = await app.execute<{ field: string; text: string; x: number; top: number; bottom: number; pt: number }[]>(`
      const page = document.querySelector(".qrl-cover-page").getBoundingClientRect();
      const out = [];
      for (const f of document.querySelectorAll(".qrl-cover-field")) {
        for (const p of f.querySelectorAll(".ProseMirror p")) {
          const copy = p.cloneNode(true);
          for (const x of copy.querySelectorAll("rt")) x.remove();
          const r = document.createRange();
          r.selectNodeContents(p);
          const b = r.getBoundingClientRect();
          out.push({
            field: f.dataset.field,
            text: copy.textContent,
            x: ((b.left + b.right) / 2 - page.left) / page.width,
            top: (b.top - page.top) / page.height,
            bottom: (b.bottom - page.top) / page.height,
            pt: parseFloat(f.style.fontSize),
          });
        }
      }
      return out;
    `);
    expect(screen.map((l) => l.text)).toEqual(["連続ドラマ　第3話", "夏の終わりの駅", "脚本　山田太郎", "第二稿"]);
    // Right to left on the sheet: the right field, the title, the left field's lines.
    const xs = screen.map((l) => l.x);
    expect([...xs].sort((a, b) => b - a)).toEqual(xs);

    const dir = freshDir();
    const docx = join(dir, "台本.docx");
    d.answer(docx);
    press("ctrl+e");
    await app.click("label[for=word-ex-type]");
    const checks = await app.execute<boolean[]>(`return [...document.querySelectorAll("[role=dialog] input[type=checkbox]")].map((b) => b.checked)`);
    expect(checks[0]).toBe(true);
    await app.click("[role=dialog] .justify-end button:last-child");
    await waitFor("Word file written", () => existsSync(docx), 30_000);

    const lo = freshDir("qrl-lo-");
    execFileSync("soffice", ["--headless", "--norestore", `-env:UserInstallation=file://${lo}/profile`, "--convert-to", "pdf", "--outdir", lo, docx], {
      timeout: 120_000,
      stdio: "ignore",
    });
    const pdf = join(lo, "台本.pdf");
    expect(existsSync(pdf)).toBe(true);
    mkdirSync(artifactsDir, { recursive: true });
    copyFileSync(pdf, join(artifactsDir, "front-cover-word.pdf"));
    keepPng(pdf, 1, "front-cover-word");

    const [pw, ph] = pageWidthMm(pdf, 1);
    const words = pdfWords(pdf, 1);
    // Columns of glyphs, right to left, each read top to bottom; readings (6 pt, about 2 mm wide) left out,
    // a tate-chu-yoko digit (about 2.7 mm) kept.
    const full = words.filter((g) => g.right - g.left > 2.4);
    const columns: Word[][] = [];
    for (const g of [...full].sort((a, b) => b.right - a.right)) {
      const col = columns.find((c) => Math.abs((c[0].left + c[0].right) / 2 - (g.left + g.right) / 2) < 2);
      if (col) col.push(g);
      else columns.push([g]);
    }
    const printed = columns.map((c) => {
      const sorted = [...c].sort((a, b) => a.top - b.top);
      return {
        text: sorted.map((g) => g.text).join(""),
        x: (sorted[0].left + sorted[0].right) / 2 / pw,
        top: sorted[0].top / ph,
        bottom: sorted.at(-1)!.bottom / ph,
        mm: Math.max(...sorted.map((g) => g.right - g.left)),
      };
    });
    const fix = (v: number) => v.toFixed(2);
    console.log(`Word title page columns: ${JSON.stringify(printed.map((p) => ({ ...p, x: fix(p.x), top: fix(p.top), bottom: fix(p.bottom), mm: p.mm.toFixed(1) })))}`);
    console.log(`screen lines: ${JSON.stringify(screen.map((l) => ({ ...l, x: fix(l.x), top: fix(l.top), bottom: fix(l.bottom) })))}`);

    // The same lines in the same order, right to left (readings and blanks aside).
    const bare = (s: string) => s.replace(/[\s\u3000]/g, "");
    expect(printed.map((p) => bare(p.text))).toEqual(screen.map((l) => bare(l.text)));

    // Each field keeps its place within the room it is set in: on screen the page inside its title-page
    // margins, in Word the section's text area (its margins from the document).
    const xml = execFileSync("unzip", ["-p", docx, "word/document.xml"], { encoding: "utf8" });
    const sect = /<w:pgSz w:w="(\d+)" w:h="(\d+)"[^>]*\/><w:pgMar w:top="(\d+)" w:right="\d+" w:bottom="(\d+)"/.exec(xml)!;
    const wordRoom = { top: Number(sect[3]) / Number(sect[2]), bottom: 1 - Number(sect[4]) / Number(sect[2]) };
    const screenRoom = { top: 28 / 257, bottom: 1 - 28 / 257 };
    const placeIn = (room: { top: number; bottom: number }, align: string, top: number, bottom: number) => {
      const h = room.bottom - room.top;
      if (align === "top") return (top - room.top) / h;
      if (align === "bottom") return (room.bottom - bottom) / h;
      return ((top + bottom) / 2 - (room.top + room.bottom) / 2) / h;
    };
    for (let i = 0; i < screen.length; i++) {
      const s = screen[i];
      const p = printed[i];
      const align = cover[s.field as "right" | "title" | "left"].align;
      const what = `${s.text} (${align}): Word x ${fix(p.x)} ${fix(p.top)}–${fix(p.bottom)}, screen x ${fix(s.x)} ${fix(s.top)}–${fix(s.bottom)}`;
      expect(Math.abs(p.x - s.x), what).toBeLessThan(0.1);
      // A field's lines are aligned together, as one block.
      const mine = screen.flatMap((l, j) => (l.field === s.field ? [j] : []));
      const block = (ls: { top: number; bottom: number }[]) => ({
        top: Math.min(...mine.map((j) => ls[j].top)),
        bottom: Math.max(...mine.map((j) => ls[j].bottom)),
      });
      const wb = block(printed);
      const sb = block(screen);
      expect(Math.abs(placeIn(wordRoom, align, wb.top, wb.bottom) - placeIn(screenRoom, align, sb.top, sb.bottom)), what).toBeLessThan(0.08);
      // Each line starts where its field's lines start.
      expect(Math.abs(p.top - wb.top), what).toBeLessThan(0.02);
      expect(Math.abs(s.top - sb.top), what).toBeLessThan(0.02);
      // Word sets every title-page run at 12 pt whatever the field's size: sizes agree where the field is 12 pt.
      if (s.pt === 12) expect(Math.abs(p.mm - 12 / ptPerMm), what).toBeLessThan(0.5);
    }
  }, 240_000);
});
