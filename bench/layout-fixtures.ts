// Scripts of a given page count and the per-keystroke layout measurements, shared by the Node
// benchmark and the in-browser run. No test framework here: plain functions that return figures.

import { EditorState, TextSelection, type Transaction } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { encodeBody } from "../web/model/body";
import { enterCommand } from "../web/editor/commands";
import { docFromText } from "../web/manuscript/convert";
import { buildDecorations, decorationsKey } from "../web/editor/decorations";
import { docPages, pageBlockRange } from "../web/manuscript/layout";
import { deriveDocument, derivedSignature } from "../web/manuscript/derived";
import { ScreenplaySchema } from "../web/manuscript/schema";
import { createEditorState } from "../web/editor/state";
import { syntheticScript } from "./fixtures";

/** A synthetic body of about `pages` manuscript pages (never fewer). */
export function scriptOfPages(pages: number, seed = 7): { body: string; pages: number } {
  const all = syntheticScript(seed, Math.max(200, pages * 40));
  let lo = 1;
  let hi = all.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (deriveDocument(docFromText(encodeBody(all.slice(0, mid)))).pageCount >= pages) hi = mid;
    else lo = mid + 1;
  }
  const body = encodeBody(all.slice(0, lo));
  return { body, pages: deriveDocument(docFromText(body)).pageCount };
}

/** Median, 99th percentile and mean of samples in ms. */
export interface Stats {
  median: number;
  p99: number;
  mean: number;
  n: number;
}

export function stats(samples: number[]): Stats {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p99: at(0.99), mean: s.reduce((a, b) => a + b, 0) / s.length, n: s.length };
}

/** Position in the middle of the longest speech near the middle of the document. */
export function middleOfLongDialogue(state: EditorState): number {
  const doc = state.doc;
  const mid = doc.childCount >> 1;
  let best = -1;
  let bestLen = -1;
  let pos = 0;
  for (let i = 0; i < doc.childCount; i++) {
    const line = doc.child(i);
    if (line.type.name === "dialog" && Math.abs(i - mid) < 200 && line.child(1).content.size > bestLen) {
      bestLen = line.child(1).content.size;
      best = pos + 1 + line.child(0).nodeSize + 1 + (bestLen >> 1);
    }
    pos += line.nodeSize;
  }
  return best;
}

/**
 * The state the editor would hold with the caret at `pos`: the viewport range reported for the
 * visible page and two pages either side, so speaker names are laid out only there.
 */
export function preparedState(body: string): { state: EditorState; pos: number } {
  const base = createEditorState(body);
  const pos = middleOfLongDialogue(base);
  const line = base.doc.resolve(pos).index(0);
  const page = Math.max(0, docPages(base.doc).findIndex((p) => p.some((piece) => piece.index === line)));
  const range = pageBlockRange(base.doc, page - 2, page + 2);
  const tr = base.tr.setSelection(TextSelection.create(base.doc, pos));
  if (range) tr.setMeta(decorationsKey, range);
  return { state: base.apply(tr), pos };
}

export type EditKind = "type" | "enter";

/** The transaction of one edit at `pos`: a character typed, or Enter. */
export function editTransaction(state: EditorState, kind: EditKind, pos: number): Transaction {
  const at = state.apply(state.tr.setSelection(TextSelection.create(state.doc, pos)));
  if (kind === "type") return at.tr.insertText("あ");
  let tr: Transaction | null = null;
  enterCommand(at, (t) => (tr = t));
  if (!tr) throw new Error("Enter refused");
  return tr;
}

/**
 * Time from transaction to updated decorations and derived document (with its signature), each edit
 * applied to the same prepared state with the caret in place.
 */
export function measureEdits(body: string, kind: EditKind, runs: number): { ours: Stats; bare: Stats } {
  const { state: ours, pos } = preparedState(body);
  const bare = EditorState.create({ schema: ScreenplaySchema, doc: ours.doc, selection: ours.selection });
  deriveDocument(ours.doc);
  const o: number[] = [];
  const b: number[] = [];
  for (let i = 0; i < runs + 20; i++) {
    const tr1 = editTransaction(ours, kind, pos);
    const t0 = performance.now();
    const next = ours.apply(tr1);
    derivedSignature(deriveDocument(next.doc));
    const t1 = performance.now();
    const tr2 = editTransaction(bare, kind, pos);
    const t2 = performance.now();
    bare.apply(tr2);
    const t3 = performance.now();
    if (i >= 20) {
      o.push(t1 - t0);
      b.push(t3 - t2);
    }
  }
  return { ours: stats(o), bare: stats(b) };
}

/** A run of `count` characters typed one after another into the same speech. */
export function measureTypingRun(body: string, count: number): Stats {
  let { state } = preparedState(body);
  deriveDocument(state.doc);
  const samples: number[] = [];
  for (let i = 0; i < count; i++) {
    const tr = state.tr.insertText(i % 7 === 6 ? "。" : "あ");
    const t0 = performance.now();
    state = state.apply(tr);
    derivedSignature(deriveDocument(state.doc));
    samples.push(performance.now() - t0);
  }
  return stats(samples);
}

/** Full layout from scratch: every line measured, decorations built, pages and scenes derived. */
export function measureFullLayout(body: string, runs: number): Stats {
  const samples: number[] = [];
  for (let i = 0; i < runs + 2; i++) {
    // A fresh document each time, so that no per-node measurement is cached.
    const doc = docFromText(body);
    const t0 = performance.now();
    buildDecorations(doc, null, new Map());
    derivedSignature(deriveDocument(doc));
    const t1 = performance.now();
    if (i >= 2) samples.push(t1 - t0);
  }
  return stats(samples);
}

/** The same edit through an editor view (needs a DOM): ours with every plugin, bare with none. */
export function measureView(body: string, kind: EditKind, n: number): { ours: Stats; bare: Stats } {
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

const fmt = (s: Stats) => `median ${s.median.toFixed(3)} ms, p99 ${s.p99.toFixed(3)} ms`;

/**
 * Every measurement of the layout benchmark, reported line by line through `log`. `withView` adds the
 * editor-view comparison (needs a DOM).
 */
export function runLayoutBenchmark(log: (line: string) => void, runs: number, withView: boolean): void {
  const sizes = [20, 200, 400].map((p) => ({ target: p, ...scriptOfPages(p) }));
  // Warm the engine's compiler first, so the first size measured is not the slowest.
  for (const kind of ["type", "enter"] as const) measureEdits(sizes[1].body, kind, runs);
  const ratio = (a: Stats, b: Stats) => (b.median > 0 ? (a.median / b.median).toFixed(2) : "n/a (bare below the timer's resolution)");
  for (const kind of ["type", "enter"] as const) {
    const medians: Record<number, number> = {};
    for (const s of sizes) {
      const r = measureEdits(s.body, kind, runs);
      medians[s.target] = r.ours.median;
      log(`[layout] ${kind} @ ${s.pages} pages: ours ${fmt(r.ours)}; bare state ${fmt(r.bare)}; ratio ${ratio(r.ours, r.bare)}`);
    }
    log(`[layout] ${kind}: 400/20 ratio of medians ${(medians[400] / medians[20]).toFixed(2)} (goal <= 1.3)`);
  }
  for (const s of sizes) log(`[layout] typing run of 200 characters @ ${s.pages} pages: ${fmt(measureTypingRun(s.body, 200))}`);
  log(`[layout] full layout @ ${sizes[1].pages} pages: ${fmt(measureFullLayout(sizes[1].body, 15))} (goal <= 150 ms)`);
  if (!withView) return;
  const viewRuns = Math.max(20, runs >> 2);
  measureView(sizes[0].body, "type", viewRuns);
  for (const s of sizes) {
    for (const kind of ["type", "enter"] as const) {
      const v = measureView(s.body, kind, viewRuns);
      log(`[layout] view ${kind} @ ${s.pages} pages: ours ${fmt(v.ours)}; bare view ${fmt(v.bare)}; ratio ${ratio(v.ours, v.bare)} (goal <= 1.5)`);
    }
  }
}
