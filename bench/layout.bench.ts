// @vitest-environment jsdom
// Per-keystroke layout cost: a character typed into the middle of a long dialogue, and an Enter, on
// 20-, 200- and 400-page scripts, from transaction to updated decorations and derived document.
// Goals: p99 <= 4 ms at 200 pages; 400/20 ratio <= 1.3; <= 1.5 x the bare toolkit; full layout of
// 200 pages <= 150 ms. Prints the figures; does not fail on a slow machine. The same measurements
// run in a real browser engine through bench/layout-browser.runner.mjs.

import { expect, it } from "vitest";
import { stubLayout } from "../web/testing/stubLayout";
import { runLayoutBenchmark } from "./layout-fixtures";

const runs = Number(process.env.QRL_BENCH_RUNS ?? 300);

it("measures layout per keystroke and from scratch", () => {
  stubLayout();
  const lines: string[] = [];
  runLayoutBenchmark((line) => {
    lines.push(line);
    console.log(line);
  }, runs, true);
  expect(lines.some((l) => l.includes("full layout"))).toBe(true);
});
