// Page-side measuring of the editor: opening a long script and typing into it. A browser driver loads
// it into the running page through its own entry (benchHooks.ts, built as "/bench-hooks.js").

import { encodeBody, type Block } from "../model/body";
import type { EditorHandle } from "../editor/editorHandle";
import { columnsNeeded, nameExtraCells, packPages, type PackItem } from "../manuscript/grid";

const speakers = ["太郎", "花子", "ジョン・スミス", "老人", "看護師（ＯＳ）"];
const actionText =
  "雨の降る夜、駅前のロータリーにタクシーが一台だけ停まっている。運転手は新聞を広げたまま、ときどき時計を見上げる。";
const speeches = [
  "ずっと待っていたのよ。あなたが来ないんじゃないかって、ほんとうに心配した。",
  "すまない。電車が止まってね。",
  "ＯＫ、じゃあ3時に。",
  "……そうか。",
];

function packItem(b: Block): PackItem {
  const reduce = b.type === "dialog" ? nameExtraCells(b.character ?? "") : 0;
  const cols = columnsNeeded(b.text, b.type, undefined, reduce);
  return { cols, splittable: b.type !== "scene" && cols > 1 };
}

/** A script of exactly `pages` manuscript pages: scene headings, action and dialogue in turn. */
export function sampleScript(pages: number): string {
  const blocks: Block[] = [];
  const items: PackItem[] = [];
  for (let i = 0; ; i++) {
    const round: Block[] = [];
    round.push({ type: "scene", text: `駅前ロータリー（夜）その${i + 1}` });
    round.push({ type: "action", text: actionText });
    for (let k = 0; k < 4; k++) {
      round.push({ type: "dialog", character: speakers[(i + k) % speakers.length], text: speeches[(i + k) % speeches.length] });
    }
    round.push({ type: "action", text: actionText.slice(0, 40 + (i % 20)) });
    const more = round.map(packItem);
    if (blocks.length > 0 && packPages([...items, ...more]).length > pages) break;
    blocks.push(...round);
    items.push(...more);
  }
  return encodeBody(blocks);
}

/** Resolves after the next frame has been rendered: a message posted from a frame callback. */
export function afterNextPaint(): Promise<number> {
  return new Promise((resolve) => {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(0);
    });
  });
}

function quantile(sorted: number[], q: number): number {
  if (sorted.length === 0) return NaN;
  const i = Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1));
  return sorted[i];
}

/** Median, 99th percentile and maximum of a list of durations in ms. */
export function summarize(samples: number[]): { median: number; p99: number; max: number; n: number } {
  const sorted = samples.slice().sort((a, b) => a - b);
  return { median: quantile(sorted, 0.5), p99: quantile(sorted, 0.99), max: sorted[sorted.length - 1] ?? NaN, n: sorted.length };
}

/** Keystroke timings: input event to painted frame, and the part spent before the engine returns. */
export interface TypingSummary {
  median: number;
  p99: number;
  max: number;
  n: number;
  /** Median and 99th percentile of the script part (input event until the editor has handled it). */
  syncMedian: number;
  syncP99: number;
  /** Every sample, input event to painted frame, in order. */
  samples: number[];
  /** Every script part, in order. */
  sync: number[];
}

export interface EditorBench {
  /**
   * Loads a script of `pages` pages and answers ms until the frame after it is painted (`total`) and
   * until the editor has taken it (`script`, before the engine lays it out).
   */
  open(pages: number): Promise<{ total: number; script: number }>;
  /**
   * Types `count` characters one by one at the caret (after putting it in line `line`; -1 keeps it
   * where it is), each through the engine's own text insertion, and answers the time from each input
   * event to the painted frame.
   */
  typing(count: number, line?: number): Promise<TypingSummary>;
  /** Loads a body text into the editor and resolves after the next painted frame. */
  load(text: string): Promise<void>;
  /** Page count the editor last derived. */
  pageCount(): number;
  /**
   * Puts the caret in line `line` (when given), lets the screen follow, then lays out every line
   * drawn in full and compares its width with the width the layout gives it for skipping: the
   * lines checked and those whose widths differ. Lines far from the screen are drawn empty and
   * have no text to measure.
   */
  lineSizes(line?: number): Promise<LineSizeCheck>;
}

/** The outcome of `lineSizes`. */
export interface LineSizeCheck {
  checked: number;
  mismatches: Array<{ line: number; given: number; actual: number }>;
}

/**
 * Reads the width each line drawn in full would be given when drawn empty, and compares it with the
 * width the engine lays the line out at.
 */
export function checkLineSizes(root: HTMLElement): LineSizeCheck {
  const lines = Array.from(root.querySelectorAll<HTMLElement>(":scope > .pm-line"));
  const mismatches: LineSizeCheck["mismatches"] = [];
  let checked = 0;
  // A drawn line is contained to its given width whatever it holds; lifted, it takes what its text
  // needs. A sheet of our own, so the editor sees no change to its lines.
  const natural = document.createElement("style");
  natural.textContent = ".qrl-prose .ProseMirror > .pm-line:not(.pm-line--placeholder) { contain: none !important; width: auto !important; }";
  document.head.appendChild(natural);
  lines.forEach((el, i) => {
    if (!el.classList.contains("pm-line--sized") || el.classList.contains("pm-line--placeholder")) return;
    const given = parseFloat(el.style.getPropertyValue("--qrl-line-w"));
    checked++;
    // The given width is the content box's, in unzoomed layout px; padding in millimetres reads
    // unrounded while the layout keeps 1/64 px.
    const style = getComputedStyle(el);
    const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const actual = Math.round((parseFloat(style.width) - (style.boxSizing === "border-box" ? padding : 0)) * 100) / 100;
    if (Math.abs(actual - given) > 0.1) mismatches.push({ line: i, given, actual });
  });
  natural.remove();
  return { checked, mismatches };
}

/** Builds the measuring object over an editor handle and the store's page count. */
export function createEditorBench(handle: () => EditorHandle | null, pageCount: () => number): EditorBench {
  return {
    async open(pages) {
      const text = sampleScript(pages);
      const editor = handle();
      if (!editor) throw new Error("editor not mounted");
      await afterNextPaint();
      const t0 = performance.now();
      editor.setText(text);
      const script = performance.now() - t0;
      const t1 = await afterNextPaint();
      return { total: t1 - t0, script };
    },
    async typing(count, line = 3) {
      const editor = handle();
      if (!editor) throw new Error("editor not mounted");
      if (line >= 0) editor.goToBlock(line);
      await afterNextPaint();
      const samples: number[] = [];
      const sync: number[] = [];
      const chars = "あいうえおかきくけこ";
      for (let i = 0; i < count; i++) {
        let t0 = 0;
        const onInput = () => {
          t0 = performance.now();
        };
        document.addEventListener("input", onInput, { capture: true, once: true });
        const before = performance.now();
        document.execCommand("insertText", false, chars[i % chars.length]);
        if (!t0) t0 = before;
        // The editor reads the engine's change in a task of its own; wait for it before timing.
        await new Promise((resolve) => setTimeout(resolve, 0));
        sync.push(performance.now() - t0);
        const t1 = await afterNextPaint();
        samples.push(t1 - t0);
      }
      const s = summarize(sync);
      return { ...summarize(samples), syncMedian: s.median, syncP99: s.p99, samples, sync };
    },
    async load(text) {
      const editor = handle();
      if (!editor) throw new Error("editor not mounted");
      editor.setText(text);
      await afterNextPaint();
    },
    pageCount,
    async lineSizes(line) {
      const editor = handle();
      const root = document.querySelector<HTMLElement>(".qrl-prose .ProseMirror");
      if (!editor || !root) throw new Error("editor not mounted");
      if (line !== undefined) {
        editor.goToBlock(line);
        // The caret scrolls in one frame; the lines reached are drawn in the next.
        await afterNextPaint();
        await afterNextPaint();
      }
      return checkLineSizes(root);
    },
  };
}

declare global {
  interface Window {
    __qrlEditorBench?: EditorBench;
  }
}
