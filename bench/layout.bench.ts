// @vitest-environment jsdom
// Per-keystroke layout cost: a character typed into the middle of a long dialogue, and an Enter, on
// 20-, 200- and 400-page scripts, from transaction to updated decorations and derived document.
// Goals: p99 <= 4 ms at 200 pages; 400/20 ratio <= 1.3; <= 1.5 x the bare toolkit; full layout of
// 200 pages <= 150 ms. Prints the figures; does not fail on a slow machine.

import { EditorState } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { expect, it } from "vitest";
import { deriveDocument, derivedSignature } from "../web/editor/derived";
import { ScreenplaySchema } from "../web/editor/schema";
import {
  type EditKind,
  editTransaction,
  measureEdits,
  measureFullLayout,
  measureTypingRun,
  preparedState,
  scriptOfPages,
  type Stats,
  stats,
} from "./layout-fixtures";

const fmt = (s: Stats) => `median ${s.median.toFixed(3)} ms, p99 ${s.p99.toFixed(3)} ms`;
const runs = Number(process.env.QRL_BENCH_RUNS ?? 300);

function stubLayout() {
  const rect = { x: 0, y: 0, top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0, toJSON: () => ({}) };
  const list = Object.assign([], { item: () => null });
  Element.prototype.getClientRects = () => list as unknown as DOMRectList;
  Element.prototype.getBoundingClientRect = () => rect as DOMRect;
  Range.prototype.getClientRects = () => list as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = () => rect as DOMRect;
  document.elementFromPoint = () => null;
}

// The same edit through an editor view: ours with every plugin, bare with none.
function measureView(body: string, kind: EditKind, n: number): { ours: Stats; bare: Stats } {
  const { state: prepared, pos } = preparedState(body);
  const barePrepared = EditorState.create({ schema: ScreenplaySchema, doc: prepared.doc, selection: prepared.selection });
  const run = (start: EditorState, withDerive: boolean) => {
    const host = document.createElement("div");
    document.body.appendChild(host);
    const view = new EditorView(host, { state: start });
    const samples: number[] = [];
    for (let i = 0; i < n + 10; i++) {
      const tr = editTransaction(start, kind, pos);
      const t0 = performance.now();
      view.dispatch(tr);
      if (withDerive) derivedSignature(deriveDocument(view.state.doc));
      const t1 = performance.now();
      if (i >= 10) samples.push(t1 - t0);
      view.updateState(start);
    }
    view.destroy();
    host.remove();
    return stats(samples);
  };
  return { ours: run(prepared, true), bare: run(barePrepared, false) };
}

it("measures layout per keystroke and from scratch", () => {
  stubLayout();
  const sizes = [20, 200, 400].map((p) => ({ target: p, ...scriptOfPages(p) }));
  const results: Record<string, Record<number, { ours: Stats; bare: Stats }>> = { type: {}, enter: {} };
  for (const kind of ["type", "enter"] as const) {
    for (const s of sizes) {
      const r = measureEdits(s.body, kind, runs);
      results[kind][s.target] = r;
      console.log(`[layout] ${kind} @ ${s.pages} pages: ours ${fmt(r.ours)}; bare state ${fmt(r.bare)}; ratio ${(r.ours.median / r.bare.median).toFixed(2)}`);
    }
    const r20 = results[kind][20].ours.median;
    const r400 = results[kind][400].ours.median;
    console.log(`[layout] ${kind}: 400/20 ratio of medians ${(r400 / r20).toFixed(2)} (goal <= 1.3)`);
  }
  for (const s of sizes) {
    console.log(`[layout] typing run of 200 characters @ ${s.pages} pages: ${fmt(measureTypingRun(s.body, 200))}`);
  }
  const full = measureFullLayout(sizes[1].body, 15);
  console.log(`[layout] full layout @ ${sizes[1].pages} pages: ${fmt(full)} (goal <= 150 ms)`);
  const viewRuns = Math.max(20, runs >> 2);
  for (const s of sizes.slice(0, 2)) {
    for (const kind of ["type", "enter"] as const) {
      const v = measureView(s.body, kind, viewRuns);
      console.log(
        `[layout] view ${kind} @ ${s.pages} pages (jsdom): ours ${fmt(v.ours)}; bare view ${fmt(v.bare)}; ratio ${(v.ours.median / v.bare.median).toFixed(2)}`,
      );
    }
  }
  expect(results.type[200].ours.n).toBe(runs);
});
