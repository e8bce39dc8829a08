// @vitest-environment jsdom
// Per-keystroke layout cost: a character typed into the middle of a long dialogue, and an Enter, on
// 20-, 200- and 400-page scripts, from transaction to updated decorations and derived document.
// Goals: p99 <= 4 ms at 200 pages; 400/20 ratio <= 1.3; <= 1.5 x the bare toolkit; full layout of
// 200 pages <= 150 ms. Prints the figures; does not fail on a slow machine. The same measurements
// run in a real browser engine through bench/layout-browser.runner.mjs.

import { expect, it } from "vitest";
import { runLayoutBenchmark } from "./layout-fixtures";

const runs = Number(process.env.QRL_BENCH_RUNS ?? 300);

// jsdom has no layout; the view asks for rectangles when it scrolls the selection into view.
function stubLayout() {
  const rect = { x: 0, y: 0, top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0, toJSON: () => ({}) };
  const list = Object.assign([], { item: () => null }) as unknown as DOMRectList;
  Element.prototype.getClientRects = () => list;
  Element.prototype.getBoundingClientRect = () => rect as DOMRect;
  Range.prototype.getClientRects = () => list;
  Range.prototype.getBoundingClientRect = () => rect as DOMRect;
  document.elementFromPoint = () => null;
}

it("measures layout per keystroke and from scratch", () => {
  stubLayout();
  const lines: string[] = [];
  runLayoutBenchmark((line) => {
    lines.push(line);
    console.log(line);
  }, runs, true);
  expect(lines.some((l) => l.includes("full layout"))).toBe(true);
});
