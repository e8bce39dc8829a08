// The script editor in the real engine: columns broken where the layout says, pages placed on their
// sheets, typing re-breaking a line, and the manuscript in the light and dark themes.
import { execFileSync, spawnSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { encodeBody, runTcyRanges, type Block } from "../web/model/body";
import { breakColumns, columnCapacity, nameExtraCells, packPages, sheetPitch, columnsNeeded } from "../web/manuscript/grid";
import { boxClass, buttonClass, overlayClass } from "../web/app/dialogs/looks";
import { Program, artifactsDir, waitFor } from "./harness";

interface MeasuredLine {
  cls: string;
  /** Drawn as an empty box (far from the screen). */
  empty?: boolean;
  /** Per code unit of the line's layout text: centre x and top y in unzoomed px from the container's top left. */
  units: Array<[number, number]>;
}

const measureScript = `
  const prose = document.querySelector(".qrl-prose");
  const root = prose.querySelector(".ProseMirror");
  const c = prose.getBoundingClientRect();
  const z = c.width / prose.offsetWidth;
  const lines = [];
  // One range for every character: each live range is kept up to date through every later change to
  // the page, and thousands of them slow the tests that follow by minutes.
  const r = document.createRange();
  for (const line of root.querySelectorAll(":scope > .pm-line")) {
    // Lines far from the screen are drawn empty: nothing to measure there.
    if (line.classList.contains("pm-line--placeholder")) {
      lines.push({ cls: line.className, units: [], empty: true });
      continue;
    }
    const target = line.classList.contains("pm-line--dialog") ? line.querySelector(".pm-dialog-body") : line;
    const walker = document.createTreeWalker(target, NodeFilter.SHOW_TEXT, {
      acceptNode: (n) => (n.parentElement.closest("[contenteditable=false]") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
    });
    const units = [];
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      // Characters set upright together stand where their combined box stands.
      const tcy = n.parentElement.closest(".pm-tcy");
      for (let i = 0; i < n.length; i++) {
        r.setStart(n, i);
        r.setEnd(n, i + 1);
        const b = tcy ? tcy.getBoundingClientRect() : r.getBoundingClientRect();
        units.push([(b.left + b.width / 2 - c.left) / z, (b.top - c.top) / z]);
      }
    }
    lines.push({ cls: line.className, units });
  }
  return { width: prose.offsetWidth, lines };
`;

/** Offsets where a new column starts, read from where the characters stand. */
function measuredBreaks(units: Array<[number, number]>): number[] {
  const out: number[] = [];
  for (let i = 1; i < units.length; i++) if (Math.abs(units[i][0] - units[i - 1][0]) > 8) out.push(i);
  return out;
}

function layoutOf(b: Block) {
  const reduce = b.type === "dialog" ? nameExtraCells(b.character ?? "") : 0;
  return {
    breaks: breakColumns(b.text, columnCapacity(b.type, undefined, reduce), runTcyRanges(b.runs)),
    need: columnsNeeded(b.text, b.type, undefined, reduce, runTcyRanges(b.runs)),
  };
}

/** Expected centre x of every column of every line: pages from the right edge, 32 px a column. */
function expectedColumnX(blocks: Block[], width: number): number[][] {
  const layouts = blocks.map(layoutOf);
  const pages = packPages(blocks.map((b, i) => ({ cols: layouts[i].need, splittable: b.type !== "scene" && layouts[i].need > 1 })));
  const xs: number[][] = blocks.map(() => []);
  pages.forEach((page, p) => {
    let u = 0;
    for (const piece of page) {
      for (let k = 0; k < piece.cols; k++) xs[piece.index].push(width - p * sheetPitch - (u + k) * 32 - 16);
      u += piece.cols;
    }
  });
  return xs;
}

const kana = "あいうえおかきくけこさしすせそたちつてとなにぬねの";
const filler = (n: number, seed: number) => Array.from({ length: n }, (_, i) => kana[(i + seed) % kana.length]).join("");

const script: Block[] = [
  { type: "scene", text: "駅前ロータリー（夜）" },
  // The 。 after the 23rd character hangs at the foot of the full column.
  { type: "action", text: `${filler(23, 0)}。${filler(30, 3)}` },
  // A 7-character name pushes the speech's first column down by four cells.
  { type: "dialog", character: "ジョン・スミス", text: `${filler(40, 5)}」` },
  { type: "action", text: "午前12時、雨。", runs: [{ text: "午前" }, { text: "12", marks: ["tcy"] }, { text: "時、雨。" }] },
  { type: "dialog", character: "花子", text: filler(60, 7) },
  ...Array.from({ length: 14 }, (_, i): Block => ({ type: "action", text: filler(40 + (i % 5) * 7, i) })),
  { type: "scene", text: "病院・廊下", variant: "normal-cross" },
  ...Array.from({ length: 8 }, (_, i): Block => ({ type: "action", text: filler(50, i + 2) })),
];

let app: Program;

beforeAll(async () => {
  app = await Program.launch();
  await app.loadEditorBench();
});

afterAll(async () => {
  await app?.close();
});

/**
 * Loads a script and measures every line. Lines far from the screen are drawn empty, so the script
 * is measured twice, scrolled to its first sheets and to its last, each line where it is drawn.
 */
async function load(blocks: Block[]): Promise<{ width: number; lines: MeasuredLine[] }> {
  await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.load(arguments[0]).then(() => done(null));`, encodeBody(blocks));
  let width = 0;
  const lines: MeasuredLine[] = [];
  for (const end of ["first", "last"]) {
    await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       const s = document.querySelector(".qrl-editor-screen");
       s.scrollLeft = arguments[0] === "first" ? s.scrollWidth : 0;
       // The scroll is read in one frame and the lines reached are drawn in the next.
       requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done(null))));`,
      end,
    );
    const m = await app.execute<{ width: number; lines: MeasuredLine[] }>(measureScript);
    width = m.width;
    m.lines.forEach((line, i) => {
      if (!line.empty || !lines[i]) lines[i] = line;
    });
  }
  expect(lines.filter((l) => l.empty).length, "lines drawn at neither end").toBe(0);
  return { width, lines };
}

describe("the editor in WebKitGTK", () => {
  /** Picks a zoom in the status bar, as the writer does. */
  const pickZoom = (percent: string) => app.click(`.qrl-zoom-select option[value="${percent}"]`);
  const paperZoom = () => app.execute<string>(`return document.querySelector(".qrl-editor-screen .qrl-paper").style.zoom`);

  // Under a zoom the columns must shrink with the sheets: a width the engine leaves unzoomed once
  // set the text 1.8 times as wide as its sheets.
  it.each([
    ["at actual size", ""],
    ["zoomed out", "75"],
  ])("breaks every line into the columns the layout computes and places them on their sheets, %s", async (_, zoom) => {
    if (zoom) {
      await pickZoom(zoom);
      await waitFor("zoomed out", async () => (await paperZoom()) === "0.75");
    }
    try {
      await checkBreaksAndSheets();
    } finally {
      if (zoom) {
        await pickZoom("100");
        await waitFor("zoom back at 100%", async () => (await paperZoom()) === "1");
      }
    }
  });

  async function checkBreaksAndSheets(): Promise<void> {
    const { width, lines } = await load(script);
    expect(lines).toHaveLength(script.length);
    const pageCount = await app.execute<number>("return window.__qrlEditorBench.pageCount()");
    expect(pageCount).toBeGreaterThanOrEqual(3);
    // Under a zoom the engine rounds the zoomed width: a pixel either way.
    const expectedWidth = 688 * pageCount - 86;
    expect(Math.abs(width - expectedWidth), `width ${width}`).toBeLessThanOrEqual(1);

    const columnX = expectedColumnX(script, expectedWidth);
    script.forEach((block, i) => {
      const { units } = lines[i];
      expect(units.length, `line ${i} length`).toBe(block.text.length);
      expect(measuredBreaks(units), `line ${i} breaks`).toEqual(layoutOf(block).breaks);
      const starts = [0, ...layoutOf(block).breaks];
      starts.forEach((offset, k) => {
        expect(Math.abs(units[offset][0] - columnX[i][k]), `line ${i} column ${k} at x ${units[offset][0]}`).toBeLessThan(3);
      });
    });
  }

  /**
   * Scrolls to the script's end and waits until its last line is drawn: a jump that far counts as a
   * fast run, whose lines the editor draws only once the screen has stood still for a moment.
   */
  const scrollToLastSheets = () =>
    app.executeAsync(
      `const done = arguments[arguments.length - 1];
       document.querySelector(".qrl-editor-screen").scrollLeft = 0;
       const started = performance.now();
       const drawn = () => {
         const last = document.querySelector(".qrl-prose .ProseMirror > .pm-line:last-child");
         if ((last && !last.classList.contains("pm-line--placeholder")) || performance.now() - started > 3000) {
           requestAnimationFrame(() => requestAnimationFrame(() => done(null)));
         } else requestAnimationFrame(drawn);
       };
       requestAnimationFrame(drawn);`,
    );

  it("keeps the last sheets of a long script in place behind the lines drawn empty before them", async () => {
    const long = Array.from({ length: 8 }, () => script).flat();
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.load(arguments[0]).then(() => done(null));`, encodeBody(long));
    await scrollToLastSheets();
    const { width, lines } = await app.execute<{ width: number; lines: MeasuredLine[] }>(measureScript);
    expect(lines).toHaveLength(long.length);
    const drawn = lines.flatMap((l, i) => (l.empty ? [] : [i]));
    // Most of the script is drawn empty; the lines on the last sheets are drawn and measured.
    expect(lines.filter((l) => l.empty).length).toBeGreaterThan(long.length / 2);
    expect(drawn).toContain(long.length - 1);
    const columnX = expectedColumnX(long, width);
    for (const i of drawn.filter((i) => i > long.length / 2)) {
      const starts = [0, ...layoutOf(long[i]).breaks];
      starts.forEach((offset, k) => {
        expect(Math.abs(lines[i].units[offset][0] - columnX[i][k]), `line ${i} column ${k}`).toBeLessThan(3);
      });
    }
  });

  it("places the last sheets anew after lines are added on the first, whether the writer pauses or scrolls there at once", async () => {
    const long = Array.from({ length: 8 }, () => script).flat();
    for (const pause of [false, true]) {
      await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.load(arguments[0]).then(() => done(null));`, encodeBody(long));
      // Three new lines after the first scene heading push every later page on by some columns.
      await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.typing(0, 1).then(() => done(null));`);
      const enter = { type: "keyDown", value: "\uE007" };
      await app.actions([{ type: "key", id: "kb", actions: [enter, { type: "keyUp", value: "\uE007" }, enter, { type: "keyUp", value: "\uE007" }, enter, { type: "keyUp", value: "\uE007" }] }]);
      if (pause) await new Promise((r) => setTimeout(r, 1500));
      await scrollToLastSheets();
      const blocks: Block[] = [long[0], { type: "action", text: "" }, { type: "action", text: "" }, { type: "action", text: "" }, ...long.slice(1)];
      const { width, lines } = await app.execute<{ width: number; lines: MeasuredLine[] }>(measureScript);
      expect(lines).toHaveLength(blocks.length);
      const columnX = expectedColumnX(blocks, width);
      const drawn = lines.flatMap((l, i) => (l.empty || i < blocks.length / 2 ? [] : [i]));
      expect(drawn).toContain(blocks.length - 1);
      for (const i of drawn) {
        const starts = [0, ...layoutOf(blocks[i]).breaks];
        starts.forEach((offset, k) => {
          expect(Math.abs(lines[i].units[offset][0] - columnX[i][k]), `line ${i} column ${k} (pause ${pause})`).toBeLessThan(3);
        });
      }
    }
  });

  it("starts text at the cells of its line type", async () => {
    const { lines } = await load(script);
    const cell = (i: number, offset = 0) => Math.round(lines[i].units[offset][1] / 16);
    expect(cell(0)).toBe(4); // scene heading
    expect(cell(0, layoutOf(script[0]).breaks[0] ?? 0)).toBe(4);
    expect(cell(1)).toBe(10); // action
    expect(cell(1, 24)).toBe(10); // its second column, after the hanging 。
    expect(cell(2)).toBe(8 + 4); // speech after a 7-character name
    expect(cell(2, layoutOf(script[2]).breaks[0])).toBe(8); // its continuation column
    expect(cell(4)).toBe(8); // speech after a 2-character name
  });

  it("re-breaks a line as it is typed into", async () => {
    await load([{ type: "action", text: filler(23, 0) }]);
    let { lines } = await app.execute<{ lines: MeasuredLine[] }>(measureScript);
    expect(measuredBreaks(lines[0].units)).toEqual([]);
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.typing(2, 0).then(() => done(null));`);
    ({ lines } = await app.execute<{ lines: MeasuredLine[] }>(measureScript));
    expect(lines[0].units).toHaveLength(25);
    expect(measuredBreaks(lines[0].units)).toEqual([23]);
  });

  it("types at the start of a line of three columns without replacing its breaks or putting the selection back", async () => {
    // Each key moves a character across every break after the caret. Putting WebKit's selection
    // back after that forces a layout of the whole script before the frame.
    await load([{ type: "action", text: filler(60, 0) }]);
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.typing(0, 0).then(() => done(null));`);
    await app.execute(`
      const line = document.querySelector(".qrl-prose .ProseMirror > .pm-line");
      window.__breaksBefore = Array.from(line.querySelectorAll(".pm-col-break"));
      window.__selectionSets = 0;
      for (const m of ["collapse", "setBaseAndExtent", "addRange", "extend"]) {
        const f = Selection.prototype[m];
        Selection.prototype[m] = function (...a) { window.__selectionSets++; return f.apply(this, a); };
      }`);
    const keys = ["a", "b", "c"];
    await app.actions([{ type: "key", id: "kb", actions: keys.flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]) }]);
    const after = await app.executeAsync<{ sets: number; same: boolean; count: number; offset: number; node: string }>(
      `const done = arguments[arguments.length - 1];
       requestAnimationFrame(() => requestAnimationFrame(() => {
         const line = document.querySelector(".qrl-prose .ProseMirror > .pm-line");
         const now = Array.from(line.querySelectorAll(".pm-col-break"));
         const sel = getSelection();
         done({ sets: window.__selectionSets, same: now.length === window.__breaksBefore.length && now.every((b, i) => b === window.__breaksBefore[i]),
                count: now.length, offset: sel.anchorOffset, node: sel.anchorNode.nodeValue.slice(0, 4) });
       }));`,
    );
    expect(after).toEqual({ sets: 0, same: true, count: 2, offset: 3, node: "abcあ" });
    const { lines } = await app.execute<{ lines: MeasuredLine[] }>(measureScript);
    const typed: Block = { type: "action", text: `abc${filler(60, 0)}` };
    expect(measuredBreaks(lines[0].units)).toEqual(layoutOf(typed).breaks);
  });

  it("colours the manuscript from the theme and sets punctuation upright", async () => {
    await load(script);
    // Show the first sheets (the paper grows to the left).
    await app.execute(`const s = document.querySelector(".qrl-editor-screen"); s.scrollLeft = s.scrollWidth;`);
    const look = (theme: string) =>
      app.execute<{ paper: string; ink: string; feature: string }>(
        `document.documentElement.setAttribute("data-theme", arguments[0]);
         const root = document.querySelector(".qrl-prose .ProseMirror");
         return {
           paper: getComputedStyle(document.querySelector(".qrl-sheet-bg")).backgroundColor,
           ink: getComputedStyle(root).color,
           feature: getComputedStyle(root).fontFeatureSettings,
         };`,
        theme,
      );
    const light = await look("light");
    expect(light.paper).toBe("rgb(255, 255, 255)");
    expect(light.ink).toBe("rgb(15, 23, 42)");
    expect(light.feature).toMatch(/vert/);
    await app.screenshot("editor-light.png");
    const dark = await look("dark");
    expect(dark.paper).toBe("rgb(18, 22, 29)");
    expect(dark.ink).toBe("rgb(229, 231, 235)");
    await app.screenshot("editor-dark.png");
    await look("light");
  });
});

describe("what a writer sees in WebKitGTK", () => {
  it("never puts a column break inside text set upright or under a reading", async () => {
    const head = filler(22, 0);
    const blocks: Block[] = [
      // "12" set upright fills the last cell of the first column.
      { type: "action", text: `${head}12${filler(10, 1)}`, runs: [{ text: head }, { text: "12", marks: ["tcy"] }, { text: filler(10, 1) }] },
      // A word with a reading ends the first column.
      { type: "action", text: `${filler(21, 0)}東京${filler(10, 1)}`, runs: [{ text: filler(21, 0) }, { text: "東京", ruby: "とうきょう" }, { text: filler(10, 1) }] },
      { type: "action", text: filler(12, 2) },
    ];
    const { width, lines } = await load(blocks);
    const inside = await app.execute<number>(
      `return document.querySelectorAll(".qrl-prose .pm-tcy .pm-col-break, .qrl-prose .qrl-ruby .pm-col-break").length`,
    );
    expect(inside).toBe(0);
    const columnX = expectedColumnX(blocks, width);
    blocks.forEach((block, i) => {
      const { units } = lines[i];
      expect(measuredBreaks(units), `line ${i} breaks`).toEqual(layoutOf(block).breaks);
      [0, ...layoutOf(block).breaks].forEach((offset, k) => {
        expect(Math.abs(units[offset][0] - columnX[i][k]), `line ${i} column ${k}`).toBeLessThan(3);
      });
      // Nothing runs past the foot of the column (33 cells of 16 px).
      for (const [, top] of units) expect(top, `line ${i}`).toBeLessThan(33 * 16);
    });
  });

  it("draws ASCII letters half a cell each, as the grid counts them", async () => {
    const latin = "WMmwQOWmWMmwQOWmWMmwQOWmWMmw";
    const block: Block = { type: "action", text: `${filler(9, 0)}${latin}${filler(3, 1)}` };
    const { lines } = await load([block]);
    const { units } = lines[0];
    expect(measuredBreaks(units)).toEqual(layoutOf(block).breaks);
    for (let i = 0; i < latin.length; i++) {
      // Action text starts at cell 10; the letters follow nine full cells.
      expect(Math.abs(units[9 + i][1] - (19 * 16 + i * 8)), `letter ${i} at ${units[9 + i][1]}`).toBeLessThan(2);
    }
  });

  it("keeps the scene heading's frame inside its own column", async () => {
    const blocks: Block[] = [
      { type: "action", text: filler(20, 0) },
      { type: "scene", text: "駅前ロータリー（夜）" },
      { type: "action", text: filler(20, 1) },
    ];
    const { width } = await load(blocks);
    const frame = await app.execute<{ left: number; right: number }>(
      `const prose = document.querySelector(".qrl-prose");
       const c = prose.getBoundingClientRect();
       const z = c.width / prose.offsetWidth;
       const el = prose.querySelector(".pm-line--scene");
       const r = el.getBoundingClientRect();
       const s = getComputedStyle(el);
       // The outline is drawn outside the border box by its offset and width.
       const out = (parseFloat(s.outlineOffset) + parseFloat(s.outlineWidth)) * z;
       return { left: (r.left - out - c.left) / z, right: (r.right + out - c.left) / z };`,
    );
    const centre = expectedColumnX(blocks, width)[1][0];
    expect(frame.right).toBeLessThanOrEqual(centre + 16);
    expect(frame.left).toBeGreaterThanOrEqual(centre - 16);
  });
});

describe("the editor's clip in WebKitGTK", () => {
  it("clips nothing the manuscript draws beside its first and last columns or below their foot", async () => {
    const blocks: Block[] = [
      // A reading and an underline beside the first column, and a full stop hanging below its foot.
      {
        type: "action",
        text: `東京${filler(21, 0)}。${filler(9, 1)}`,
        runs: [{ text: "東京", ruby: "とうきょう" }, { text: filler(21, 0), marks: ["underline"] }, { text: `。${filler(9, 1)}` }],
      },
      { type: "dialog", character: "ジョン・スミス", text: `${filler(24, 5)}」` },
      ...Array.from({ length: 20 }, (_, i): Block => ({ type: "action", text: filler(40 + (i % 5) * 7, i) })),
      { type: "action", text: filler(30, 3), runs: [{ text: filler(30, 3), marks: ["underline"] }] },
    ];
    await load(blocks);
    const clipped = await app.execute<string>(`return getComputedStyle(document.querySelector(".qrl-prose--live .ProseMirror")).overflow`);
    expect(clipped).toBe("clip");
    // The screen as drawn with the clip and without it, at the first sheets and at the last; its
    // scroll bars are left out, as they fade after each scroll.
    const shot = async (end: "first" | "last", clip: boolean) => {
      const area = await app.executeAsync<[number, number, number, number]>(
        `const done = arguments[arguments.length - 1];
         document.activeElement?.blur();
         document.querySelector(".qrl-prose").classList.toggle("qrl-prose--live", arguments[1]);
         const s = document.querySelector(".qrl-editor-screen");
         s.scrollLeft = arguments[0] === "first" ? s.scrollWidth : 0;
         const r = s.getBoundingClientRect();
         requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() =>
           done([Math.ceil(r.left), Math.ceil(r.top), s.clientWidth - 1, s.clientHeight - 1]))));`,
        end,
        clip,
      );
      const name = `editor-clip-${end}-${clip ? "with" : "without"}.png`;
      await app.screenshot(name);
      return { file: join(artifactsDir, name), area };
    };
    for (const end of ["first", "last"] as const) {
      const without = await shot(end, false);
      const withClip = await shot(end, true);
      const [x, y, w, h] = withClip.area;
      // compare answers the count of differing pixels on its error stream, and fails when there are any.
      const differing = spawnSync("compare", ["-metric", "AE", "-extract", `${w}x${h}+${x}+${y}`, without.file, withClip.file, "null:"], { encoding: "utf8" });
      expect(differing.stderr.trim(), `pixels of the ${end} sheets drawn otherwise with the clip`).toBe("0");
    }
  });
});

describe("moving through a long script in WebKitGTK", () => {
  const frames = `requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => done(read()))));`;
  /** Where the screen stands and which line holds the caret, and whether that line is on screen. */
  const readScreen = `const read = () => {
    const s = document.querySelector(".qrl-editor-screen");
    const lines = document.querySelectorAll(".qrl-prose .ProseMirror > .pm-line");
    const sel = getSelection();
    const node = sel.focusNode;
    const line = node ? (node.nodeType === Node.TEXT_NODE ? node.parentElement : node).closest(".pm-line") : null;
    const r = line ? line.getBoundingClientRect() : null;
    const b = s.getBoundingClientRect();
    return {
      fromStart: s.scrollWidth - s.clientWidth - s.scrollLeft,
      scrollLeft: s.scrollLeft,
      line: line ? Array.prototype.indexOf.call(lines, line) : -1,
      lines: lines.length,
      onScreen: !!r && r.right > b.left && r.left < b.right,
    };
  };`;
  type ScreenState = { fromStart: number; scrollLeft: number; line: number; lines: number; onScreen: boolean };
  const key = async (...keys: string[]) => {
    await app.actions([{ type: "key", id: "kb", actions: [...keys.map((value) => ({ type: "keyDown", value })), ...keys.reverse().map((value) => ({ type: "keyUp", value }))] }]);
    return app.executeAsync<ScreenState>(`const done = arguments[arguments.length - 1]; ${readScreen} ${frames}`);
  };

  it("opens a script at its first page with the caret at the start; Control+Home and Control+End reach both ends", async () => {
    // The script open before was read to its last pages.
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.open(30).then(() => done(null));`);
    await app.execute(`document.querySelector(".qrl-editor-screen").scrollLeft = 0;`);
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.open(339).then(() => done(null));`);
    const opened = await app.executeAsync<ScreenState>(`const done = arguments[arguments.length - 1]; ${readScreen} ${frames}`);
    // The first sheet is on screen (less than one sheet pitch from the start).
    expect(opened.fromStart).toBeLessThan(688);
    // Focusing lets the engine reveal its caret, which stays on the first page.
    const focused = await app.executeAsync<ScreenState>(`const done = arguments[arguments.length - 1]; ${readScreen} document.querySelector(".qrl-prose .ProseMirror").focus(); ${frames}`);
    expect(focused.line).toBe(0);
    expect(focused.fromStart).toBeLessThan(688);
    expect(await app.execute<number>("return window.__qrlEditorBench.pageCount()")).toBe(339);

    const end = await key("\uE009", "\uE010");
    expect(end.line).toBe(end.lines - 1);
    expect(end.onScreen).toBe(true);
    expect(end.scrollLeft).toBeLessThan(2);

    const home = await key("\uE009", "\uE011");
    expect(home.line).toBe(0);
    expect(home.onScreen).toBe(true);
    expect(home.fromStart).toBeLessThan(2);
  });

  // Moved a frame after the lines, the boxes cost the engine a second paint of the whole window on
  // every Enter and Backspace.
  it("moves the scene-number boxes with their scenes before the frame of the Enter that moved them", async () => {
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.open(30).then(() => done(null));`);
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.typing(0, 1).then(() => done(null));`);
    const { before, after } = await app.executeAsync<{ before: number[]; after: number[] }>(
      `const done = arguments[arguments.length - 1];
       const boxes = () => Array.from(document.querySelectorAll(".qrl-editor-screen .qrl-scene-no"), (e) => Number(e.dataset.block));
       const before = boxes();
       document.querySelector(".qrl-prose .ProseMirror").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", keyCode: 13, bubbles: true, cancelable: true }));
       // Only the key's own task and its microtasks: no frame and no later task has run.
       Promise.resolve().then(() => Promise.resolve()).then(() => done({ before, after: boxes() }));`,
    );
    expect(before.length).toBeGreaterThanOrEqual(2);
    expect(before[0]).toBe(0);
    expect(after).toEqual(before.map((b) => (b > 1 ? b + 1 : b)));
  });

  it("moves toward later pages with the wheel turned down and back with it turned up, at every zoom", async () => {
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.open(30).then(() => done(null));`);
    const box = await app.execute<{ x: number; y: number }>(
      `const b = document.querySelector(".qrl-editor-screen").getBoundingClientRect(); return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2) };`,
    );
    const wheel = async (deltaY: number) => {
      await app.actions([{ type: "wheel", id: "wheel", actions: [{ type: "scroll", x: box.x, y: box.y, deltaX: 0, deltaY, duration: 0 }] }]);
      return app.executeAsync<ScreenState>(`const done = arguments[arguments.length - 1]; ${readScreen} ${frames}`);
    };
    // Zoomed in twice, back, and out twice: the wheel runs through the pages at each.
    for (const zoomKeys of [["\uE009", "="], ["\uE009", "="], ["\uE009", "-"], ["\uE009", "-"], ["\uE009", "-"]]) {
      await key(...zoomKeys);
      await app.execute(`const s = document.querySelector(".qrl-editor-screen"); s.scrollLeft = s.scrollWidth;`);
      const start = await wheel(0);
      const down = await wheel(300);
      expect(down.fromStart, `down after ${zoomKeys[1]}`).toBeGreaterThan(start.fromStart + 50);
      const up = await wheel(-300);
      expect(up.fromStart, `up after ${zoomKeys[1]}`).toBeLessThan(down.fromStart - 50);
    }
  });
});

describe("lines drawn as the wheel runs through a long script in WebKitGTK", () => {
  /** The lines standing on the screen: how many, how many drawn empty, how many drawn with no text, and where the screen is. */
  const onScreen = `const done = arguments[arguments.length - 1];
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const s = document.querySelector(".qrl-editor-screen");
      const b = s.getBoundingClientRect();
      let lines = 0, empty = 0, textless = 0;
      for (const el of document.querySelectorAll(".qrl-prose .ProseMirror > .pm-line")) {
        const r = el.getBoundingClientRect();
        if (r.right <= b.left || r.left >= b.right) continue;
        lines++;
        if (el.classList.contains("pm-line--placeholder")) empty++;
        else if (!el.textContent.trim()) textless++;
      }
      done({ lines, empty, textless, fromStart: s.scrollWidth - s.clientWidth - s.scrollLeft });
    }));`;
  type Seen = { lines: number; empty: number; textless: number; fromStart: number };
  /** Turns the real wheel (X button 5) over the middle of the editor screen, `clicks` times `delay` ms apart. */
  const turn = async (clicks: number, delay: number) => {
    const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
    const geo = execFileSync("xdotool", ["getwindowgeometry", "--shell", ids.trim().split("\n").at(-1)!], { encoding: "utf8" });
    const val = (k: string) => Number(new RegExp(`^${k}=(-?\\d+)`, "m").exec(geo)?.[1] ?? 0);
    const at = await app.execute<{ x: number; y: number }>(
      `const b = document.querySelector(".qrl-editor-screen").getBoundingClientRect();
       return { x: Math.round(b.left + b.width / 2), y: Math.round(b.top + b.height / 2 + window.outerHeight - window.innerHeight) };`,
    );
    execFileSync("xdotool", ["mousemove", String(val("X") + at.x), String(val("Y") + at.y)]);
    execFileSync("xdotool", ["click", "--repeat", String(clicks), "--delay", String(delay), "5"]);
  };

  it("draws the script at its first page as it opens", async () => {
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.open(200).then(() => done(null));`);
    const seen = await app.executeAsync<Seen>(onScreen);
    expect(seen.lines).toBeGreaterThan(5);
    expect(seen).toMatchObject({ empty: 0, textless: 0 });
    expect(seen.fromStart).toBeLessThan(688);
  });

  it("draws the pages passed one wheel turn at a time, and those a quick run stops at once it slows down", async () => {
    await app.executeAsync(`const done = arguments[arguments.length - 1]; window.__qrlEditorBench.open(200).then(() => done(null));`);
    let last = await app.executeAsync<Seen>(onScreen);
    // Turn by turn, reading as the pages come: every line on screen is drawn with its text.
    for (let i = 0; i < 12; i++) {
      await turn(2, 60);
      const seen = await app.executeAsync<Seen>(onScreen);
      expect(seen.fromStart, `turn ${i}`).toBeGreaterThan(last.fromStart);
      expect(seen, `turn ${i}`).toMatchObject({ empty: 0, textless: 0 });
      last = seen;
    }
    // A quick run through dozens of pages, then a pause: the pages it stopped at are drawn.
    await turn(150, 8);
    await new Promise((r) => setTimeout(r, 400));
    const stopped = await app.executeAsync<Seen>(onScreen);
    expect(stopped.fromStart).toBeGreaterThan(last.fromStart + 10 * 688);
    expect(stopped.lines).toBeGreaterThan(5);
    expect(stopped).toMatchObject({ empty: 0, textless: 0 });
  });
});

describe("the drawn caret in WebKitGTK", () => {
  /** Puts the DOM selection into line `line`'s first text at `from`..`to` (or the line start), waits two frames. */
  const caretAt = (line: number, from: number, to = from) =>
    app.executeAsync<{ bar: null | { left: number; top: number; width: number }; host: boolean; nativeCaret: string }>(
      `const [line, from, to] = [arguments[0], arguments[1], arguments[2]];
       const done = arguments[arguments.length - 1];
       const root = document.querySelector(".qrl-prose .ProseMirror");
       root.focus();
       const el = root.querySelectorAll(":scope > .pm-line")[line];
       const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT, {
         acceptNode: (n) => (n.parentElement.closest("[contenteditable=false]") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
       });
       const text = walker.nextNode();
       const sel = getSelection();
       if (text) sel.setBaseAndExtent(text, from, text, to);
       else sel.collapse(el, 0);
       requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => {
         const shown = document.querySelector(".qrl-prose .pm-drawn-caret");
         const bar = shown && shown.style.display !== "none" ? shown : null;
         const prose = document.querySelector(".qrl-prose");
         const at = getSelection().focusNode;
         done({
           bar: bar ? { left: parseFloat(bar.style.left), top: parseFloat(bar.style.top), width: parseFloat(bar.style.width) } : null,
           host: prose.classList.contains("pm-drawn-caret-host"),
           // The colour the engine draws its own caret in where the selection ends.
           nativeCaret: getComputedStyle(at.nodeType === Node.TEXT_NODE ? at.parentElement : at).caretColor,
         });
       })));`,
      line,
      from,
      to,
    );

  it("stands in empty lines and after hanging punctuation, and hides with a range or without focus", async () => {
    const { width } = await load([
      { type: "action", text: "" },
      { type: "action", text: `${filler(23, 0)}。` },
      { type: "action", text: filler(10, 1) },
    ]);
    const columnLeft = (col: number) => width - col * 32 - 32;

    const hidden = "rgba(0, 0, 0, 0)";
    const empty = await caretAt(0, 0);
    expect(empty.host).toBe(true);
    expect(empty.nativeCaret).toBe(hidden);
    // Centred on the first column, where an action's text begins (cell 10).
    expect(empty.bar!.left).toBeCloseTo(columnLeft(0) + 8, 0);
    expect(empty.bar!.top).toBeCloseTo(10 * 16 - 1, 0);
    expect(empty.bar!.width).toBe(16);

    // After the 。 hanging below the full column: at the foot of the 24th cell of the text.
    const hanging = await caretAt(1, 24);
    expect(hanging.host).toBe(true);
    expect(hanging.nativeCaret).toBe(hidden);
    expect(Math.abs(hanging.bar!.top - ((10 + 24) * 16 - 1))).toBeLessThan(4);
    expect(Math.abs(hanging.bar!.left - (columnLeft(1) + 8))).toBeLessThan(4);

    // Plain text: the engine's own caret.
    const plain = await caretAt(2, 3);
    expect(plain.host).toBe(false);
    expect(plain.nativeCaret).not.toBe(hidden);
    expect((await caretAt(2, 2, 5)).bar).toBeNull();

    await caretAt(0, 0);
    const blurred = await app.executeAsync<boolean>(
      `const done = arguments[arguments.length - 1];
       document.querySelector(".qrl-prose .ProseMirror").blur();
       requestAnimationFrame(() => requestAnimationFrame(() => {
         const bar = document.querySelector(".qrl-prose .pm-drawn-caret");
         done(!!bar && bar.style.display !== "none");
       }));`,
    );
    expect(blurred).toBe(false);
  });

  // A blink running while the bar moved, or started anew as it showed again, made the engine paint
  // the whole window again for a few frames after each key.
  it("stands still while it moves or shows again, and blinks again after a pause", async () => {
    await load([
      { type: "action", text: "" },
      { type: "action", text: "" },
    ]);
    const blink = () =>
      app.execute<string>(`return getComputedStyle(document.querySelector(".qrl-prose .pm-drawn-caret")).animationName`);
    await caretAt(0, 0);
    await new Promise((r) => setTimeout(r, 800));
    expect(await blink()).toBe("qrl-cover-caret-blink");
    const moved = await caretAt(1, 0);
    expect(moved.bar).not.toBeNull();
    expect(await blink()).toBe("none");
    await new Promise((r) => setTimeout(r, 800));
    expect(await blink()).toBe("qrl-cover-caret-blink");
    // Shown again where it stood (a speaker name emptied again, the editor focused again): a blink
    // started anew costs the same frames.
    const hidden = await app.executeAsync<boolean>(
      `const done = arguments[arguments.length - 1];
       document.querySelector(".qrl-prose .ProseMirror").blur();
       requestAnimationFrame(() => requestAnimationFrame(() => done(document.querySelector(".qrl-prose .pm-drawn-caret").style.display === "none")));`,
    );
    expect(hidden).toBe(true);
    const again = await caretAt(1, 0);
    expect(again.bar).toEqual(moved.bar);
    expect(await blink()).toBe("none");
  });
});

describe("the application stylesheet in WebKitGTK", () => {
  /** Puts markup into the page, runs a probe on it, removes it again. */
  const probe = <T>(html: string, script: string, theme = "light") =>
    app.execute<T>(
      `document.documentElement.setAttribute("data-theme", arguments[2]);
       const host = document.createElement("div");
       host.innerHTML = arguments[0];
       document.body.appendChild(host);
       try { ${script} } finally { host.remove(); document.documentElement.setAttribute("data-theme", "light"); }`,
      html,
      script,
      theme,
    );

  it("turns dialogs dark through the tokens alone", async () => {
    const html = `<div class="${overlayClass}" id="veil"><div class="${boxClass} w-96" id="box"><p class="text-slate-700" id="text">x</p><button class="${buttonClass("primary")}" id="ok">OK</button></div></div>`;
    const read = `const cs = (id, p) => getComputedStyle(document.getElementById(id))[p];
      return [cs("veil", "backgroundColor"), cs("box", "backgroundColor"), cs("text", "color"), cs("ok", "color"), cs("box", "width")];`;
    const [veil, box, text, , width] = await probe<string[]>(html, read, "dark");
    expect(box).toBe("rgb(22, 27, 34)");
    expect(width).toBe("384px");
    // The veil is the dark theme's slate-900, a near-white, at 40 %; text in slate-700 turns light.
    expect(veil).toMatch(/0\.4\)$/);
    const light = await probe<string[]>(html, read, "light");
    expect(light[1]).toBe("rgb(255, 255, 255)");
    expect(light[2]).not.toBe(text);
  });

  it("answers the pointer three pixels either side of a pane divider", async () => {
    const html = `<div style="position:fixed;left:0;top:200px;width:300px;z-index:9999;background:white"><div style="height:40px"></div><div class="qrl-pane-divider" id="div"></div><div style="height:40px"></div></div>`;
    const hits = await probe<boolean[]>(
      html,
      `const d = document.getElementById("div"); const r = d.getBoundingClientRect();
       const at = (y) => document.elementFromPoint(100, y) === d;
       return [r.height === 1, at(r.top - 2.5), at(r.bottom + 2.5), at(r.top - 5), at(r.bottom + 5)];`,
    );
    expect(hits).toEqual([true, true, true, false, false]);
  });

  it("blinks the carets in steps and keeps the tooltip within 320 px", async () => {
    const [timing, duration, width] = await probe<string[]>(
      `<span class="qrl-cover-caret" id="c"></span><div class="qrl-tooltip-bubble" id="t">${"長い説明".repeat(60)}</div>`,
      `const c = getComputedStyle(document.getElementById("c"));
       return [c.animationTimingFunction, c.animationDuration, String(document.getElementById("t").getBoundingClientRect().width)];`,
    );
    expect(timing).toMatch(/^(steps\(1(, (jump-)?end)?\)|step-end)$/);
    expect(duration).toBe("1.06s");
    expect(Number(width)).toBeLessThanOrEqual(320);
    expect(Number(width)).toBeGreaterThan(300);
  });
});
