// Random edit sequences against a full rebuild: after every step the incrementally kept decorations
// and derived document must equal those built from scratch for an identical document, and every
// drawn break must sit where the column breaker puts it. QRL_ORACLE_SEEDS raises the seed count.

import { joinBackward, joinForward } from "prosemirror-commands";
import { redo, undo } from "prosemirror-history";
import type { Node as PMNode } from "prosemirror-model";
import { type Command, type EditorState, TextSelection } from "prosemirror-state";
import { type Decoration, DecorationSet } from "prosemirror-view";
import { describe, expect, it } from "vitest";
import { type BlockType, numberScenes, type SceneVariant } from "../model/body";
import {
  cycleSceneVariant,
  enterCommand,
  insertSnippetCommand,
  removeEmptyDialog,
  setLineTypeCommand,
  toggleNameSpeech,
  toggleTcyCommand,
} from "./commands";
import { currentLineType, sliceFromPlainText } from "../manuscript/convert";
import { buildDecorations, decorationsKey, drawnFrom, hiddenFrom } from "./decorations";
import { deriveDocument } from "../manuscript/derived";
import { breakColumns, columnCapacity, packPages } from "../manuscript/grid";
import { blockColumns, contentStartOffset, docPages, layoutBlock, lineType, tcyRanges } from "../manuscript/layout";
import { ScreenplaySchema as schema } from "../manuscript/schema";
import { createEditorState } from "./state";
import { dumpDecorations } from "../testing/pmBuilders";
import { seededRandom } from "../testing/seededRandom";

const alphabet = ["あ", "い", "漢", "字", "。", "、", "」", "』", "「", "っ", "ー", "a", "1", "!", " ", "…", "𠮷", "\u3099", "々", "ャ"];

function makeRandom(seed: number) {
  const rnd = seededRandom(seed);
  const int = (n: number) => Math.floor(rnd() * n);
  const pick = <T,>(list: readonly T[]): T => list[int(list.length)];
  const text = (max: number) => {
    let s = "";
    const n = int(max + 1);
    for (let i = 0; i < n; i++) s += rnd() < 0.6 ? "あ" : pick(alphabet);
    return s;
  };
  return { rnd, int, pick, text };
}
type Random = ReturnType<typeof makeRandom>;

function randomBody(r: Random, lines: number): string {
  const out: string[] = [];
  for (let i = 0; i < lines; i++) {
    const kind = r.int(10);
    if (kind < 2) {
      const v = r.pick(["normal", "normal", "alpha", "skip", "normal-cross"]);
      out.push(JSON.stringify({ type: "scene", text: r.text(40), ...(v === "normal" ? {} : { variant: v }) }));
    } else if (kind < 6) {
      const name = r.pick(["太郎", "花", "山田太郎吉", "𠮷", "", "ア"]);
      if (r.rnd() < 0.2) {
        out.push(JSON.stringify({ type: "dialog", content: [{ text: r.text(20) }, { text: "12", marks: ["tcy"] }, { text: r.text(40) }], character: name }));
      } else out.push(JSON.stringify({ type: "dialog", text: r.text(90), character: name }));
    } else out.push(JSON.stringify({ type: "action", text: r.text(120) }));
  }
  return out.join("\n");
}

/** A position inside a random textblock, and that textblock's bounds. */
function randomTextPos(r: Random, doc: PMNode): number {
  const blocks: [number, number][] = [];
  doc.descendants((node, pos) => {
    if (node.isTextblock) blocks.push([pos + 1, pos + 1 + node.content.size]);
    return !node.isTextblock;
  });
  const [from, to] = r.pick(blocks);
  return from + r.int(to - from + 1);
}

function randomSelection(r: Random, state: EditorState): EditorState {
  const a = randomTextPos(r, state.doc);
  let b = a;
  const roll = r.rnd();
  if (roll < 0.2) b = randomTextPos(r, state.doc);
  else if (roll < 0.4) b = Math.min(state.doc.content.size - 1, a + r.int(6));
  const sel = TextSelection.between(state.doc.resolve(Math.min(a, b)), state.doc.resolve(Math.max(a, b)));
  return state.apply(state.tr.setSelection(sel));
}

function runCommand(state: EditorState, command: Command): EditorState {
  let next = state;
  command(state, (tr) => {
    next = next.apply(tr);
  });
  return next;
}

function step(r: Random, state: EditorState): EditorState {
  const op = r.int(100);
  if (op < 5) {
    const lo = r.int(state.doc.childCount);
    return state.apply(state.tr.setMeta(decorationsKey, { lo, hi: lo + r.int(60) }));
  }
  if (op < 8) return state.apply(state.tr.setMeta(decorationsKey, { flush: 1 + r.int(200) }));
  if (op < 9) return state.apply(state.tr.setMeta(decorationsKey, { reveal: r.int(state.doc.childCount) }));
  if (op < 10) return runCommand(state, r.rnd() < 0.7 ? undo : redo);
  state = randomSelection(r, state);
  if (op < 45) return state.apply(state.tr.insertText(r.text(6) || "あ"));
  if (op < 58) return state.apply(state.tr.deleteSelection());
  if (op < 68) return runCommand(state, enterCommand);
  if (op < 76) {
    const lines = Array.from({ length: 1 + r.int(4) }, () => r.pick(["", "◯" + r.text(8), "花子「" + r.text(10) + "」", r.text(30)]));
    const type = currentLineType(state.selection.$from.parent.type.name) as BlockType;
    return state.apply(state.tr.replaceSelection(sliceFromPlainText(lines.join(r.rnd() < 0.5 ? "\n" : "\r\n"), type, r.rnd() < 0.7)));
  }
  if (op < 82) return runCommand(state, setLineTypeCommand(r.pick(["action", "dialog", "scene"] as const)));
  if (op < 85) return runCommand(state, cycleSceneVariant);
  if (op < 88) return runCommand(state, r.pick([removeEmptyDialog, joinBackward, joinForward]));
  if (op < 91) return runCommand(state, toggleNameSpeech);
  if (op < 94) return runCommand(state, insertSnippetCommand(r.pick(["action", "dialog"] as const), "x\n" + r.text(5)));
  if (op < 97) {
    const at = randomTextPos(r, state.doc);
    const ascii = state.apply(state.tr.insertText("ab", at));
    return runCommand(ascii.apply(ascii.tr.setSelection(TextSelection.create(ascii.doc, at, at + 2))), toggleTcyCommand);
  }
  return runCommand(state, removeEmptyDialog);
}

// The set's own structure, as the view reads it: top-level decorations sorted by position, and one
// child set per decorated line, in order, each spanning exactly that line.
function checkStructure(set: DecorationSet, doc: PMNode) {
  const inner = set as unknown as { local: Decoration[]; children: (number | DecorationSet)[] };
  for (let i = 1; i < inner.local.length; i++) {
    const a = inner.local[i - 1];
    const b = inner.local[i];
    expect(a.from < b.from || (a.from === b.from && a.to <= b.to)).toBe(true);
  }
  let last = -1;
  for (let i = 0; i < inner.children.length; i += 3) {
    const start = inner.children[i] as number;
    const end = inner.children[i + 1] as number;
    expect(start).toBeGreaterThan(last);
    const node = doc.nodeAt(start);
    expect(node && start + node.nodeSize).toBe(end);
    last = start;
  }
}

// The derived document computed step by step from a plain packing, as a second opinion.
function referenceDerived(doc: PMNode, pages: ReturnType<typeof packPages>) {
  const sceneLines: number[] = [];
  doc.forEach((line, _o, i) => {
    if (line.type.name === "scene") sceneLines.push(i);
  });
  const labels = numberScenes(sceneLines.map((i) => doc.child(i).attrs.variant as SceneVariant));
  const numberOf = new Map(sceneLines.map((i, k) => [i, labels[k]]));
  const where = new Map<number, [number, number]>();
  const pageSceneLabels: string[] = [];
  let carried = "";
  pages.forEach((page, p) => {
    let col = 0;
    const found: string[] = carried ? [carried] : [];
    for (const piece of page) {
      const n = numberOf.get(piece.index);
      if (n !== undefined) {
        where.set(piece.index, [p, col]);
        if (n) {
          if (!found.includes(n)) found.push(n);
          carried = n;
        }
      }
      col += piece.cols;
    }
    pageSceneLabels.push(found.join("、"));
  });
  return {
    pageCount: pages.length,
    pageSceneLabels,
    scenes: sceneLines.map((i) => ({
      blockIndex: i,
      number: numberOf.get(i),
      text: doc.child(i).textContent,
      variant: doc.child(i).attrs.variant,
      page: where.get(i)![0],
      column: where.get(i)![1],
    })),
  };
}

/** The decorations of lines `lo` to `hi`: a widget where the next line starts is the next line's. */
function linesDump(set: DecorationSet, doc: PMNode, lo: number, hi: number): string[] {
  let from = 0;
  for (let i = 0; i < lo; i++) from += doc.child(i).nodeSize;
  let to = from;
  for (let i = lo; i <= hi; i++) to += doc.child(i).nodeSize;
  const inside = set.find(from, to).filter((d) => d.from >= from && d.to <= to && !(d.from === to && d.to === to));
  return dumpDecorations(DecorationSet.create(doc, inside));
}

function hasReading(line: PMNode): boolean {
  let found = false;
  line.descendants((n) => {
    if (n.marks.some((m) => m.type.name === "ruby")) found = true;
    return !found;
  });
  return found;
}

function checkAgainstRebuild(unflushed: EditorState) {
  const fresh = schema.nodeFromJSON(unflushed.doc.toJSON());
  const pending = decorationsKey.getState(unflushed)!;
  // What the screen shows is exact at once; lines after it may wait to be placed anew.
  if (pending.vp && pending.vp.lo < unflushed.doc.childCount) {
    const hi = Math.min(pending.vp.hi, unflushed.doc.childCount - 1);
    const full = buildDecorations(
      fresh,
      pending.vp,
      new Map(),
      hiddenFrom(pending.vp, unflushed.selection, pending.reveal),
      drawnFrom(pending.vp, unflushed.selection, pending.reveal),
    );
    // Lines before the screen decide where its lines stand, so they too are exact.
    expect(linesDump(pending.set, unflushed.doc, 0, hi)).toEqual(linesDump(full, fresh, 0, hi));
    for (const i of pending.stale) expect(i > hi, `stale line ${i} at or before the screen`).toBe(true);
  }
  const state = pending.stale.length ? unflushed.apply(unflushed.tr.setMeta(decorationsKey, { flush: Infinity })) : unflushed;
  const layout = decorationsKey.getState(state)!;
  expect(layout.stale).toEqual([]);
  checkStructure(layout.set, state.doc);
  expect(layout.hideFrom).toBe(hiddenFrom(layout.vp, state.selection, layout.reveal));
  expect(layout.drawFrom).toBe(drawnFrom(layout.vp, state.selection, layout.reveal));
  expect(dumpDecorations(layout.set)).toEqual(dumpDecorations(buildDecorations(fresh, layout.vp, new Map(), layout.hideFrom, layout.drawFrom)));
  expect(deriveDocument(state.doc)).toEqual(deriveDocument(fresh));
  // Pages packed again only after the edit equal a packing of every line.
  const items: { cols: number; splittable: boolean }[] = [];
  fresh.forEach((line) => {
    const need = blockColumns(line).need;
    items.push({ cols: need, splittable: line.type.name !== "scene" && need > 1 });
  });
  const pages = packPages(items);
  expect(docPages(state.doc)).toEqual(pages);
  expect(deriveDocument(state.doc)).toEqual(referenceDerived(fresh, pages));
  // Every drawn break (column or page) sits where the breaker puts it; lines that take no room draw none.
  const drawn = new Set(
    layout.set
      .find(undefined, undefined, (spec: { kind?: string }) => spec.kind === "colBreak" || spec.kind === "midBreak")
      .map((d) => d.from),
  );
  const expected = new Set<number>();
  state.doc.forEach((line, offset, index) => {
    if (index >= layout.hideFrom || (index > 0 && index < layout.drawFrom && !hasReading(line))) return;
    const type = lineType(line);
    const reduce = type === "dialog" ? blockColumns(line).reduce : 0;
    const start = offset + contentStartOffset(line);
    for (const b of breakColumns(layoutBlock(line).textContent, columnCapacity(type, undefined, reduce), tcyRanges(line))) {
      expected.add(start + b);
    }
  });
  expect([...drawn].sort((a, b) => a - b)).toEqual([...expected].sort((a, b) => a - b));
}

const seeds = Number(process.env.QRL_ORACLE_SEEDS ?? 300);
const stepsPerSeed = 40;

describe("incremental layout oracle", () => {
  it(`matches a full rebuild over ${seeds} random edit sequences`, () => {
    let steps = 0;
    for (let seed = 1; seed <= seeds; seed++) {
      const r = makeRandom(seed);
      // Up to about 40 pages.
      let state = createEditorState(randomBody(r, 1 + r.int(seed % 3 === 0 ? 420 : 80)));
      checkAgainstRebuild(state);
      for (let i = 0; i < stepsPerSeed; i++) {
        state = step(r, state);
        state.doc.check();
        try {
          checkAgainstRebuild(state);
        } catch (e) {
          throw new Error(`seed ${seed}, step ${i}: ${(e as Error).message}`);
        }
        steps++;
      }
    }
    expect(steps).toBe(seeds * stepsPerSeed);
  }, 300_000);
});
