// The printed script in the real program, as a writer makes it: Ctrl+E, a paper layout in the export
// dialog, a file name in the save dialog. The PDF is read back with poppler and compared with the
// editor's own columns on screen.
import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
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

async function openSample(opts: { env: Record<string, string>; dataHome?: string }): Promise<Program> {
  const file = join(freshDir(), "夏の終わりの駅.qrlproj");
  writeFileSync(file, serializeProject(sampleProject()));
  const app = await launch({ env: opts.env, dataHome: opts.dataHome, args: [file] });
  await waitFor("script shown", () =>
    app.execute<boolean>(`return (document.querySelector(".qrl-app-shell .ProseMirror")?.textContent ?? "").includes("行ってきます")`),
  );
  await app.loadEditorBench();
  return app;
}

/** Opens the export dialog with the key and exports a PDF in the layout, the two boxes as given. */
async function exportThroughDialog(app: Program, layout: string, boxes: { cover?: boolean; cast?: boolean } = {}): Promise<void> {
  press("ctrl+e");
  await app.click("label[for=pdf-ex-type]");
  await app.click(`input[name=pdfLayout][value=${layout}]`);
  const checks = await app.execute<boolean[]>(`return [...document.querySelectorAll("[role=dialog] input[type=checkbox]")].map((b) => b.checked)`);
  if (boxes.cover === false && checks[0]) await app.click("[role=dialog] label:nth-of-type(1) input[type=checkbox]");
  if (boxes.cast === false && checks[1]) await app.click("[role=dialog] label:nth-of-type(2) input[type=checkbox]");
  await app.click("[role=dialog] .justify-end button:last-child");
}

/** The editor's columns on screen, in reading order: how many characters each holds. */
function screenColumns(app: Program): Promise<number[] | null> {
  return app.execute<number[] | null>(`
    const count = (node) => {
      let n = 0;
      const walk = (el) => {
        for (const c of el.childNodes) {
          if (c.nodeType === 3) n += [...c.data].filter((ch) => !/[\\s\\u200b\\u3000]/.test(ch)).length;
          else if (c.nodeType === 1) walk(c);
        }
      };
      walk(node);
      return n;
    };
    const cols = [];
    for (const child of document.querySelector(".qrl-app-shell .ProseMirror").children) {
      if (child.classList.contains("pm-page-break")) {
        const fill = /calc\\((\\d+) \\*/.exec(child.style.width);
        for (let k = 0; k < Number(fill ? fill[1] : 0); k++) cols.push(0);
        continue;
      }
      if (!child.classList.contains("pm-line")) continue;
      if (child.classList.contains("pm-line--placeholder")) return null;
      const dialog = child.classList.contains("pm-line--dialog");
      const body = dialog ? child.querySelector(".pm-dialog-body") : child;
      const parts = [document.createElement("span")];
      for (const c of [...body.childNodes]) {
        if (c.nodeType === 1 && c.classList.contains("pm-col-break")) parts.push(document.createElement("span"));
        else parts.at(-1).appendChild(c.cloneNode(true));
      }
      const counts = parts.map(count);
      if (dialog) {
        counts[0] += count(child.querySelector(".pm-dialog-character")) + 1;
        counts[counts.length - 1] += 1;
      }
      cols.push(...counts);
    }
    return cols;
  `);
}

interface Glyph {
  x: number;
  y: number;
  w: number;
  /** Characters in the word (a tate-chu-yoko run is one word). */
  n: number;
}

/** Every word pdftotext finds on a page, with its centre and width in points. */
function pageGlyphs(file: string, page: number): Glyph[] {
  const xml = execFileSync("pdftotext", ["-bbox", "-f", String(page), "-l", String(page), file, "-"], { encoding: "utf8" });
  return [...xml.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g)].map((m) => ({
    n: [...m[5].replace(/&[a-z]+;/g, "x")].length,
    x: (Number(m[1]) + Number(m[3])) / 2,
    y: (Number(m[2]) + Number(m[4])) / 2,
    w: Number(m[3]) - Number(m[1]),
  }));
}

/** Where the manuscript pages stand: per layout the slot's left edge by its place on the sheet, the top and the scale. */
const geometry: Record<string, { perSheet: number; s: number; q: number; full: [number, number]; solo: number }> = {
  b5: { perSheet: 1, s: 1, q: 0, full: [0, 0], solo: 0 },
  a4: { perSheet: 1, s: 210 / 182, q: (297 - 257 * (210 / 182)) / 2, full: [0, 0], solo: 0 },
  "a4-2up": { perSheet: 2, s: 297 / 364, q: (210 - 257 * (297 / 364)) / 2, full: [148.5, 13.0549], solo: 148.5 },
  "b4-2up": { perSheet: 2, s: 1, q: 0, full: [182, 16], solo: 182 },
};

/**
 * Characters per column of every printed manuscript page, right to left: the glyphs of the page's text
 * block (below the header band, full size, so no ruby) grouped into columns by their x.
 */
function printedColumns(file: string, layout: string, firstSheet: number, bodyPages: number): number[][] {
  const g = geometry[layout];
  const cell = (151 / 33) * g.s * ptPerMm;
  const pages: number[][] = [];
  for (let i = 0; i < bodyPages; i++) {
    const sheet = firstSheet + Math.floor(i / g.perSheet);
    const t = i % g.perSheet;
    const solo = g.perSheet === 2 && t === 0 && i === bodyPages - 1;
    const left = (g.perSheet === 1 ? 0 : solo ? g.solo : g.full[t]) * ptPerMm;
    const width = (g.perSheet === 2 && !solo ? 166 : 182) * g.s * ptPerMm;
    const top = (g.q + g.s * 83) * ptPerMm + 3 * cell;
    const bottom = (g.q + g.s * (83 + 151)) * ptPerMm;
    const glyphs = pageGlyphs(file, sheet)
      .filter((gl) => gl.x > left && gl.x < left + width && gl.y > top && gl.y < bottom && gl.w > 0.8 * cell)
      .sort((a, b) => b.x - a.x);
    const cols: number[] = [];
    let last = Number.POSITIVE_INFINITY;
    for (const gl of glyphs) {
      if (last - gl.x > cell / 2) cols.push(0);
      cols[cols.length - 1] += gl.n;
      last = gl.x;
    }
    pages.push(cols);
  }
  return pages;
}

/** The screen's columns cut into pages of 17, empty columns left out. */
const screenPages = (cols: number[], pages: number) =>
  Array.from({ length: pages }, (_, p) => cols.slice(p * 17, p * 17 + 17).filter((n) => n > 0));

function pdfinfo(file: string): Record<string, string> {
  const out = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  return Object.fromEntries(
    out.split("\n").filter((l) => l.includes(":")).map((l) => [l.slice(0, l.indexOf(":")), l.slice(l.indexOf(":") + 1).trim()]),
  );
}

const pageSize = (file: string) => {
  const m = /([\d.]+) x ([\d.]+) pts/.exec(pdfinfo(file)["Page size"]);
  return [Number(m?.[1]), Number(m?.[2])];
};

/** Renders one page to test-artifacts/<name>.png. */
function keepPng(file: string, page: number, name: string): void {
  mkdirSync(artifactsDir, { recursive: true });
  execFileSync("pdftoppm", ["-r", "100", "-png", "-singlefile", "-f", String(page), "-l", String(page), file, join(artifactsDir, name)]);
}

const frameIsBack = (app: Program) =>
  app.execute<boolean>(
    `return !document.body.classList.contains("qrl-exporting") && !document.querySelector(".qrl-print-root") && getComputedStyle(document.querySelector(".qrl-app-shell")).display !== "none"`,
  );

describe("PDF export from the window", () => {
  const layouts = [
    { layout: "b5", size: [515.9, 728.5] },
    { layout: "a4", size: [595.3, 841.9] },
    { layout: "a4-2up", size: [841.9, 595.3] },
    { layout: "b4-2up", size: [1031.8, 728.5] },
  ];

  it.each(layouts)("$layout: title page, cast page and manuscript pages that break as on screen", async ({ layout, size }) => {
    const d = scriptedDialogs();
    const app = await openSample({ env: d.env });
    // Lines far from the screen are drawn once the editor has measured its viewport.
    const screen = await waitFor("every line drawn on screen", () => screenColumns(app));
    const bodyPages = await app.execute<number>(`return window.__qrlEditorBench.pageCount()`);
    expect(bodyPages).toBeGreaterThanOrEqual(3);

    const out = join(freshDir(), "台本.pdf");
    d.answer(out);
    await exportThroughDialog(app, layout);
    await waitFor("PDF written", () => existsSync(out), 60_000);
    await waitFor("editor back", () => frameIsBack(app));
    mkdirSync(artifactsDir, { recursive: true });
    copyFileSync(out, join(artifactsDir, `print-${layout}.pdf`));

    expect(d.questions()).toEqual([
      expect.objectContaining({ type: "save", defaultPath: "夏の終わりの駅（第二稿）.pdf", filters: [{ name: "PDF", extensions: ["pdf"] }] }),
    ]);
    execFileSync("qpdf", ["--check", out]);
    const info = pdfinfo(out);
    // Cover, blank, cast page, blank, then the manuscript on an even slot.
    const perSheet = geometry[layout].perSheet;
    expect(Number(info["Pages"])).toBe(perSheet === 1 ? 4 + bodyPages : 2 + Math.ceil(bodyPages / 2));
    expect(info["Title"]).toBe("夏の終わりの駅");
    expect(info["Author"]).toBe("山田太郎");
    expect(info["Producer"]).toBe("Quorlin Writer");
    expect(info["PDF version"]).toBe("1.5");
    const [w, h] = pageSize(out);
    expect(w).toBeCloseTo(size[0], 0);
    expect(h).toBeCloseTo(size[1], 0);

    const firstBodySheet = perSheet === 1 ? 5 : 3;
    expect(printedColumns(out, layout, firstBodySheet, bodyPages)).toEqual(screenPages(screen!, bodyPages));

    const text = execFileSync("pdftotext", ["-raw", out, "-"], { encoding: "utf8" }).replace(/\s+/g, "");
    for (const part of ["夏の終わりの駅", "登場人物", "山田", "花子", "（人", "１）", "駅前のロータリー（夜）", "だいほん", "行ってきます。"]) {
      expect(text).toContain(part);
    }
    expect(text).toContain(perSheet === 1 ? "－1－" : "－1－1－");

    keepPng(out, firstBodySheet, `print-${layout}-body`);
    if (layout === "b5") {
      keepPng(out, 1, "print-b5-cover");
      keepPng(out, 3, "print-b5-cast");
    } else if (perSheet === 2) {
      keepPng(out, 1, `print-${layout}-cover-cast`);
    }
  }, 120_000);

  it("without title page and cast sheet the manuscript starts on page 1", async () => {
    const d = scriptedDialogs();
    const app = await openSample({ env: d.env });
    const bodyPages = await app.execute<number>(`return window.__qrlEditorBench.pageCount()`);
    const out = join(freshDir(), "本文のみ.pdf");
    d.answer(out);
    await exportThroughDialog(app, "b5", { cover: false, cast: false });
    await waitFor("PDF written", () => existsSync(out), 60_000);
    expect(Number(pdfinfo(out)["Pages"])).toBe(bodyPages);
    const first = execFileSync("pdftotext", ["-raw", "-f", "1", "-l", "1", out, "-"], { encoding: "utf8" }).replace(/\s+/g, "");
    expect(first).toContain("駅前のロータリー（夜）");
    expect(first).toContain("－1－");
    expect(first).not.toContain("登場人物");
  }, 120_000);

  it("shows the error and writes nothing when the place cannot be written; a cancelled file dialog changes nothing", async () => {
    const home = freshDir("qrl-data-");
    const first = await launch({ dataHome: home });
    await first.execute(`localStorage.setItem("qrl.language", JSON.stringify("ja"))`);
    await first.close();

    const d = scriptedDialogs();
    const app = await openSample({ env: d.env, dataHome: home });
    // Every change of the frame's export state is recorded from here on.
    await app.execute(`
      window.__exportSeen = [];
      let last = document.body.classList.contains("qrl-exporting");
      new MutationObserver(() => {
        const now = document.body.classList.contains("qrl-exporting");
        if (now !== last) window.__exportSeen.push(now);
        last = now;
      }).observe(document.body, { attributes: true, attributeFilter: ["class"] });`);

    d.answer(null);
    await exportThroughDialog(app, "a4");
    await waitFor("save question", () => d.questions().length === 1);
    await new Promise((r) => setTimeout(r, 500));
    expect(await app.execute<boolean[]>(`return window.__exportSeen`)).toEqual([]);
    expect(await frameIsBack(app)).toBe(true);

    const dir = freshDir();
    const blocked = join(dir, "no-such-folder", "台本.pdf");
    d.answer(blocked);
    await exportThroughDialog(app, "b5");
    await waitFor("error dialog", () => d.questions().some((q) => q.type === "message"), 60_000);
    expect(d.questions().at(-1)).toMatchObject({ type: "message", kind: "error", title: "PDF出力エラー", message: "No such file or directory (os error 2)" });
    await waitFor("editor back", () => frameIsBack(app));
    expect(await app.execute<boolean[]>(`return window.__exportSeen`)).toEqual([true, false]);
    expect(readdirSync(dir)).toEqual([]);
    expect(existsSync(blocked)).toBe(false);
  }, 120_000);
});
