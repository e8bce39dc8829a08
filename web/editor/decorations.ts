// The live page layout: draws column breaks, page spacers, mid-page breaks, ruby anchors, empty-line
// classes and the speaker-name geometry as decorations, and keeps them up to date line by line.

import type { Node as PMNode } from "prosemirror-model";
import { Plugin, PluginKey, type Selection, type Transaction } from "prosemirror-state";
import { AddMarkStep, RemoveMarkStep, ReplaceAroundStep, ReplaceStep } from "prosemirror-transform";
import { Decoration, DecorationSet } from "prosemirror-view";
import { compositionState } from "./composition";
import { selectionLineDecorations } from "./lineViews";
import { addLines, filterTopLevel, type LineGroup, lineViewSet, mapAroundLines, mapTopLevel, withoutInLines, withoutMarked } from "./decorationSetInternals";
import { carryDerived } from "../manuscript/derived";
import { codePoints, defaultMetrics, nameCells, pageWidth, sheetPitch } from "../manuscript/grid";
import {
  blockColumns,
  carryStructure,
  codePointOffset,
  layoutSignature,
  type LinePlacement,
  pageBlockRange,
  linePlacement,
  nameSpacing,
  type PageStructure,
  structureAfterEdit,
  structureOf,
} from "../manuscript/layout";

/** A range of line indices, both ends included. */
export interface LineRange {
  lo: number;
  hi: number;
}

/** State of the "decorations" plugin. */
export interface LayoutState {
  set: DecorationSet;
  /** Layout signature of the document the set was built for. */
  readonly sig: string;
  /** Lines inside the viewport, or null while unknown (every dialogue then has its name geometry). */
  vp: LineRange | null;
  /** Widget elements by key, kept for the life of the state. */
  dom: Map<string, HTMLElement>;
  /**
   * Lines after the viewport range whose page placement changed and whose decorations still show
   * the old one, ascending. They are brought up to date by "flush" (a few at a time, while the writer
   * pauses) and before the viewport moves, so an edit costs what the screen shows.
   */
  readonly stale: readonly number[];
  /**
   * The first line that is not laid out at all: lines after the viewport range and after the
   * selection take no room, so an edit on screen moves nothing beyond it. Infinity while the range
   * is unknown.
   */
  readonly hideFrom: number;
  /** A line being scrolled to (find), kept from hiding until the viewport range moves; -1 for none. */
  readonly reveal: number;
  /**
   * The first line drawn on its own: the lines before the viewport range and before the selection
   * carry no decorations and take no room, and one box per run of them keeps their width (lines
   * with a reading, whose width is unknown, are drawn between the runs). 0 while the range is unknown.
   */
  readonly drawFrom: number;
}

/**
 * The first hidden line for a viewport range, a selection and a line being revealed (see
 * `LayoutState.hideFrom`).
 */
export function hiddenFrom(vp: LineRange | null, selection: Selection, reveal = -1): number {
  if (vp === null) return Infinity;
  return Math.max(vp.hi, selection.$anchor.index(0), selection.$head.index(0), reveal) + 1;
}

/** The first line drawn on its own for a viewport range, a selection and a line being revealed (see `LayoutState.drawFrom`). */
export function drawnFrom(vp: LineRange | null, selection: Selection, reveal = -1): number {
  if (vp === null) return 0;
  const from = Math.min(vp.lo, selection.$anchor.index(0), selection.$head.index(0));
  return reveal >= 0 ? Math.min(from, reveal) : from;
}

/** Meta of the "decorations" plugin: line `reveal` is about to be scrolled to and must take its room. */
export interface RevealMeta {
  reveal: number;
}

/** Sheets a new script opens at, both ends included. */
export interface OpeningPages {
  first: number;
  last: number;
}

/** What the editor state's configuration tells the page layout. */
export interface LayoutConfig {
  /** The sheets to place as the viewport range from the start; null places every line in full. */
  openingPages?: OpeningPages | null;
}

/** Meta of the "decorations" plugin: brings up to `count` stale lines up to date, nearest first. */
export interface FlushMeta {
  flush: number;
}

export const decorationsKey = new PluginKey<LayoutState>("decorations");

const widgetClass = "ProseMirror-widget";
const cacheLimit = 2000;

/** What a widget shows; kept in its spec so that tests can compare sets without the DOM. */
export type WidgetKind =
  | { kind: "spacer"; fill: number }
  | { kind: "colBreak" }
  | { kind: "midBreak" }
  | { kind: "anchor" }
  | { kind: "nameSpace"; cells: number }
  | { kind: "run"; px: number; fills: number; sheets: number };

function makeElement(w: WidgetKind): HTMLElement {
  const span = (cls: string) => {
    const el = document.createElement("span");
    el.className = cls;
    return el;
  };
  switch (w.kind) {
    case "spacer":
      return spacerElement(w.fill, span("pm-page-break"));
    case "colBreak": {
      const el = span("pm-col-break");
      el.textContent = "\n";
      return el;
    }
    case "midBreak": {
      const el = span("pm-col-break");
      const gap = spacerElement(0, span("pm-page-break pm-page-break--mid"));
      gap.appendChild(span("pm-page-break-gapband"));
      el.append("\n", gap, "\n");
      return el;
    }
    case "anchor": {
      const el = span("pm-mark-anchor");
      el.textContent = "\u200B";
      return el;
    }
    case "nameSpace": {
      const el = span("pm-name-space");
      el.textContent = "\u3000".repeat(w.cells);
      return el;
    }
    case "run": {
      // As wide as the lines and page gaps it stands for, in the units each of them is drawn in.
      const el = span("pm-page-run");
      el.style.width = `calc(${w.px}px + ${w.fills} * var(--qrl-lh) * var(--qrl-font) + ${w.sheets} * (2 * var(--qrl-pad) + var(--qrl-sheet-gap)))`;
      return el;
    }
  }
}

function spacerElement(fill: number, el: HTMLElement): HTMLElement {
  el.style.width = `calc(${fill} * var(--qrl-lh) * var(--qrl-font) + 2 * var(--qrl-pad) + var(--qrl-sheet-gap))`;
  return el;
}

// Elements handed out during the current synchronous view update. A mapped widget keeps the key it
// was made with while new widgets take keys from current positions, so two widgets shown together
// can share a key; an element is therefore never handed to a second widget while it is on the page
// or was just handed out.
const handedOut = new Set<HTMLElement>();
let clearScheduled = false;

function cachedWidget(dom: Map<string, HTMLElement>, key: string, w: WidgetKind): () => HTMLElement {
  return () => {
    let el = dom.get(key);
    if (el && !el.parentNode && !handedOut.has(el)) {
      markHanded(el);
      return el;
    }
    if (dom.size > cacheLimit && !compositionState.composing) dom.clear();
    el = makeElement(w);
    el.setAttribute("contenteditable", "false");
    el.classList.add(widgetClass);
    dom.set(key, el);
    markHanded(el);
    return el;
  };
}

function markHanded(el: HTMLElement) {
  handedOut.add(el);
  if (!clearScheduled) {
    clearScheduled = true;
    queueMicrotask(() => {
      handedOut.clear();
      clearScheduled = false;
    });
  }
}

// One shared list: the toolkit compares widget specs by identity of their values, and a new list
// each time would redraw every break of a typed line.
const noMarks: readonly never[] = Object.freeze([]);

function widget(dom: Map<string, HTMLElement>, pos: number, side: number, key: string, w: WidgetKind, cosmetic = false) {
  // A break placed before its position would otherwise stay inside the marks of the text before it
  // (an upright run or a reading), whose box does not break the column.
  const outside = w.kind === "colBreak" || w.kind === "midBreak" ? { marks: noMarks } : {};
  return Decoration.widget(pos, cachedWidget(dom, key, w), { key, side, raw: true, cosmetic, ...outside, ...w });
}

function lastTextHasRuby(block: PMNode): boolean {
  const last = block.lastChild;
  return !!last && last.isText && last.marks.some((m) => m.type.name === "ruby");
}

const columnPx = defaultMetrics.lineHeight * defaultMetrics.fontPx;
/** A sheet boundary inside a line: the margins of two sheets and the gap between them. */
const midBreakPx = sheetPitch - pageWidth;

/**
 * The width a line takes on screen: its columns and the sheet boundaries inside it. A line far from
 * the screen is drawn as an empty box of this width, so it must be exact or the pages after it
 * would shift.
 */
export function lineWidthPx(columns: number, midBreaks: number): number {
  return columns * columnPx + midBreaks * midBreakPx;
}

function hasRuby(node: PMNode): boolean {
  let found = false;
  node.descendants((child) => {
    if (found) return false;
    if (child.isText && child.marks.some((m) => m.type.name === "ruby")) found = true;
    return !found;
  });
  return found;
}

/** What a line's size decoration holds in its spec. */
interface SizeSpec {
  width: number;
  far: boolean;
}

function sizeNode(offset: number, node: PMNode, width: number, far: boolean): Decoration {
  const spec: SizeSpec = { width, far };
  const cls = far ? "pm-line--sized pm-line--far" : "pm-line--sized";
  return Decoration.node(offset, offset + node.nodeSize, { class: cls, style: `--qrl-line-w:${width}px` }, spec);
}

// A line with a reading has no width the layout knows, so it is always drawn in full.
const noAttrs = Object.freeze({});
const fullSpec = Object.freeze({ full: true });

/**
 * The line's width, and whether it lies outside the viewport range, for the editor, which draws such
 * lines as empty boxes of that width; a line with a reading is marked to be drawn in full.
 */
function sizeDecoration(p: LinePlacement, vp: LineRange | null): Decoration {
  if (hasRuby(p.node)) return Decoration.node(p.offset, p.offset + p.node.nodeSize, noAttrs, fullSpec);
  return sizeNode(p.offset, p.node, lineWidthPx(p.breaks.length + 1, p.mids.length), !inRange(vp, p.index));
}

/** The set with the size decorations of the lines at the given offsets replaced. */
function withSizes(set: DecorationSet, replace: Map<number, Decoration>): DecorationSet {
  if (!replace.size) return set;
  // A line's size decoration spans the whole line, so it is always held at the top level.
  return mapTopLevel(set, (d) => ((d.spec as Partial<SizeSpec>).width !== undefined ? (replace.get(d.from) ?? d) : d));
}

/** Decorations present for every line: size, spacer, page and column breaks, ruby anchors, empty-line classes. */
function structuralDecorations(p: LinePlacement, vp: LineRange | null, dom: Map<string, HTMLElement>, out: Decoration[]) {
  const { node, offset, contentStart } = p;
  out.push(sizeDecoration(p, vp));
  if (p.spacer) out.push(widget(dom, offset, 1, p.spacer.key, { kind: "spacer", fill: p.spacer.fill }));
  const splits = new Set<number>();
  for (const m of p.mids) {
    out.push(widget(dom, m.at, -1, m.key, { kind: "midBreak" }));
    splits.add(m.at);
  }
  // Keyed by their order in the line, not their offset: typing moves a line's breaks along its text,
  // and a key that changed with them would make the toolkit replace every break element after the
  // caret, which costs WebKit a layout of the whole script.
  p.breaks.forEach((b, k) => {
    const at = contentStart + b;
    if (!splits.has(at)) out.push(widget(dom, at, -1, `cb-${contentStart}-${k}`, { kind: "colBreak" }));
  });
  if (node.type.name === "dialog") {
    const name = node.child(0);
    const speech = node.child(1);
    const nameEnd = offset + 2 + name.content.size;
    if (lastTextHasRuby(name)) out.push(widget(dom, nameEnd, 1, `manchor-${nameEnd}`, { kind: "anchor" }));
    const speechStart = nameEnd + 2;
    const speechEnd = speechStart + speech.content.size;
    if (lastTextHasRuby(speech)) out.push(widget(dom, speechEnd, 1, `manchor-${speechEnd}`, { kind: "anchor" }));
    if (speech.content.size === 0) {
      out.push(Decoration.node(speechStart - 1, speechEnd + 1, { class: "pm-dialog-body--empty" }));
    }
  } else {
    const end = offset + 1 + node.content.size;
    if (lastTextHasRuby(node)) out.push(widget(dom, end, 1, `manchor-${end}`, { kind: "anchor" }));
    if (node.content.size === 0) {
      const cls = node.type.name === "scene" ? "pm-scene-empty" : "pm-empty";
      out.push(Decoration.node(offset, offset + node.nodeSize, { class: cls }));
    }
  }
}

/** The speaker-name geometry of a dialogue line, marked `cosmetic`. */
function nameDecorations(p: LinePlacement, dom: Map<string, HTMLElement>, out: Decoration[]) {
  const { node, offset, index } = p;
  if (node.type.name !== "dialog") return;
  const nameNode = node.child(0);
  const current = nameNode.textContent;
  const held = compositionState.heldBlockIndex === index && compositionState.heldName !== null;
  const shown = held ? (compositionState.heldName as string) : current;
  const n = codePoints(shown);
  const c = nameCells(shown);
  const nameFrom = offset + 1;
  const nameTo = nameFrom + nameNode.nodeSize;
  if (c !== 3) {
    const style = `--name-cells:${c}`;
    out.push(Decoration.node(nameFrom, nameTo, { style }, { cosmetic: true }));
    out.push(Decoration.node(nameTo, nameTo + node.child(1).nodeSize, { style }, { cosmetic: true }));
  }
  const limit = codePoints(current);
  for (const gap of nameSpacing(n, c)) {
    if (gap.at > limit) continue;
    // Gaps count code points; positions count UTF-16 units, so a name outside the BMP is not cut
    // between the halves of a surrogate pair.
    const pos = nameFrom + 1 + codePointOffset(current, gap.at);
    out.push(widget(dom, pos, -1, `nsp-${offset}-${gap.at}`, { kind: "nameSpace", cells: gap.cells }, true));
  }
}

function inRange(vp: LineRange | null, i: number): boolean {
  return vp === null || (i >= vp.lo && i <= vp.hi);
}

function lineDecorations(
  doc: PMNode,
  index: number,
  offset: number,
  vp: LineRange | null,
  dom: Map<string, HTMLElement>,
  out: Decoration[],
  hideFrom = Infinity,
  drawFrom = 0,
) {
  if (index >= hideFrom) {
    // A line that takes no room carries no decorations at all: every key maps and compares each
    // decoration of the script, and most lines of a long one are hidden. The last line still takes
    // a column, empty: with nothing laid out after the caret, WebKit's editing looks back from the
    // end of the script for a place the caret could stand, through every hidden line, on each key.
    const node = doc.child(index);
    if (index === doc.childCount - 1) out.push(sizeNode(offset, node, lineWidthPx(1, 0), true));
    return;
  }
  if (collapsed(doc, index, drawFrom)) return;
  const p = linePlacement(doc, index, offset);
  structuralDecorations(p, vp, dom, out);
  if (inRange(vp, index)) nameDecorations(p, dom, out);
}

function linesDecorations(
  doc: PMNode,
  from: number,
  to: number,
  vp: LineRange | null,
  dom: Map<string, HTMLElement>,
  hideFrom: number,
  drawFrom: number,
): Decoration[] {
  const out: Decoration[] = [];
  let offset = lineOffset(doc, from);
  for (let i = from; i <= to && i < doc.childCount; i++) {
    lineDecorations(doc, i, offset, vp, dom, out, hideFrom, drawFrom);
    offset += doc.child(i).nodeSize;
  }
  return out;
}

function lineOffset(doc: PMNode, index: number): number {
  let pos = 0;
  for (let i = 0; i < index; i++) pos += doc.child(i).nodeSize;
  return pos;
}

/** Every decoration of a document, built from scratch. */
export function buildDecorations(doc: PMNode, vp: LineRange | null, dom: Map<string, HTMLElement>, hideFrom = Infinity, drawFrom = 0): DecorationSet {
  const decos = linesDecorations(doc, 0, doc.childCount - 1, vp, dom, hideFrom, drawFrom);
  for (const g of runWidgets(doc, drawFrom, dom)) decos.push(...g.decos);
  return DecorationSet.create(doc, decos);
}

/**
 * Whether a line before the screen and the caret takes no room of its own, a run's box standing for
 * it (see `runWidgets`). The first line never does: it stays an empty box of its width, since with
 * nothing laid out before the caret WebKit's editing searches forward from the start of the script
 * through every hidden line for a place the caret could stand, on each key.
 */
function collapsed(doc: PMNode, index: number, drawFrom: number): boolean {
  return index > 0 && index < drawFrom && !hasRuby(doc.child(index));
}

/**
 * One box for each run of lines before `drawFrom` that take no room of their own, as wide as those
 * lines and their page gaps would be drawn; grouped by the line each stands before.
 */
function runWidgets(doc: PMNode, drawFrom: number, dom: Map<string, HTMLElement>): LineGroup[] {
  const out: LineGroup[] = [];
  if (drawFrom <= 0) return out;
  const s = structureOf(doc);
  let offset = 0;
  let start = -1;
  let startOffset = 0;
  let px = 0;
  let fills = 0;
  let sheets = 0;
  const close = () => {
    if (start < 0) return;
    const key = `run-${px}-${fills}-${sheets}`;
    out.push({ node: doc.child(start), offset: startOffset, decos: [widget(dom, startOffset, -1, key, { kind: "run", px, fills, sheets })] });
    start = -1;
  };
  for (let i = 0; i < drawFrom && i < doc.childCount; i++) {
    const node = doc.child(i);
    if (!collapsed(doc, i, drawFrom)) close();
    else {
      if (start < 0) {
        start = i;
        startOffset = offset;
        px = fills = sheets = 0;
      }
      px += lineWidthPx(blockColumns(node).need, s.mids.get(i)?.length ?? 0);
      const sp = s.spacers.get(i);
      if (sp) {
        fills += sp.fill;
        sheets++;
      }
    }
    offset += node.nodeSize;
  }
  close();
  return out;
}

/** The set with its run boxes made again for `drawFrom`. */
function withRuns(set: DecorationSet, doc: PMNode, drawFrom: number, dom: Map<string, HTMLElement>): DecorationSet {
  const without = filterTopLevel(set, (d) => (d.spec as { kind?: string }).kind !== "run");
  return addLines(without, doc, runWidgets(doc, drawFrom, dom));
}

// Decorations that belong to the lines between `from` and `to`: a widget at `to` is the next line's.
function firstDiffLine(a: PMNode, b: PMNode, start = 0): number {
  const n = Math.min(a.childCount, b.childCount);
  for (let i = start; i < n; i++) if (a.child(i) !== b.child(i)) return i;
  return n;
}

// `same`: how many last lines of `a` are known to be the last lines of `b` already.
function lastDiffLine(a: PMNode, b: PMNode, floor: number, same = 0): number {
  const skip = Math.max(0, Math.min(same, a.childCount - floor, b.childCount - floor));
  let i = a.childCount - 1 - skip;
  let j = b.childCount - 1 - skip;
  while (i >= floor && j >= floor && a.child(i) === b.child(j)) {
    i--;
    j--;
  }
  return j;
}

/**
 * The first and last changed lines (`c` in both documents, `lastNew` in the new one) and the old
 * offset of line `c`. A one-step change leaves the lines before and after its range as the same
 * nodes, so only the lines it spans are compared; a walk over every line costs a long script's
 * keystroke more than the rest of the layout's update.
 */
function changedLines(tr: Transaction): { c: number; lastNew: number; from: number } {
  const oldDoc = tr.before;
  const doc = tr.doc;
  const step = tr.steps.length === 1 ? tr.steps[0] : null;
  if (
    step instanceof ReplaceStep ||
    step instanceof ReplaceAroundStep ||
    step instanceof AddMarkStep ||
    step instanceof RemoveMarkStep
  ) {
    const $f = oldDoc.resolve(step.from);
    let k = $f.index(0);
    let at = $f.depth > 0 ? $f.before(1) : step.from;
    const startLine = k;
    const startAt = at;
    // The first line starting at or after the step's end, and every line after it, are kept.
    while (k < oldDoc.childCount && at < step.to) at += oldDoc.child(k++).nodeSize;
    const c = firstDiffLine(oldDoc, doc, startLine);
    let from = startAt;
    for (let i = startLine; i < c; i++) from += oldDoc.child(i).nodeSize;
    return { c, lastNew: lastDiffLine(oldDoc, doc, c, oldDoc.childCount - k), from };
  }
  const c = firstDiffLine(oldDoc, doc);
  return { c, lastNew: lastDiffLine(oldDoc, doc, c), from: lineOffset(oldDoc, c) };
}

function sameRange(a: LineRange | null, b: LineRange | null): boolean {
  return a === b || (!!a && !!b && a.lo === b.lo && a.hi === b.hi);
}

function applyViewport(prev: LayoutState, doc: PMNode, range: LineRange): LayoutState {
  // Lines about to be shown, and those before them, must be placed as they are now.
  if (prev.stale.length) prev = flushStale(prev, doc, prev.stale.filter((i) => i <= range.hi).length);
  const old = prev.vp;
  const leaving: number[] = [];
  const add: Decoration[] = [];
  const sizes = new Map<number, Decoration>();
  let offset = 0;
  for (let i = 0; i < doc.childCount; i++) {
    const node = doc.child(i);
    const wasIn = inRange(old, i);
    const isIn = inRange(range, i);
    if (wasIn !== isIn) {
      const width = hasRuby(node) ? null : lineWidthPx(blockColumns(node).need, structureOf(doc).mids.get(i)?.length ?? 0);
      if (width !== null) sizes.set(offset, sizeNode(offset, node, width, !isIn));
      if (node.type.name === "dialog") {
        if (!isIn) leaving.push(offset);
        else nameDecorations(linePlacement(doc, i, offset), prev.dom, add);
      }
    }
    offset += node.nodeSize;
  }
  let set = withoutMarked(withSizes(prev.set, sizes), doc, leaving, "cosmetic");
  if (add.length) set = set.add(doc, add);
  return new LayoutStateImpl(set, doc, range, prev.dom, prev.stale, prev.hideFrom, prev.reveal, prev.drawFrom);
}

// Whether line `i` of structure `a` and line `j` of structure `b` (the same node) are placed alike:
// same spacer fill, page breaks at the same column starts, same scene number.
function samePlacement(a: PageStructure, i: number, b: PageStructure, j: number): boolean {
  if ((a.spacers.get(i)?.fill ?? -1) !== (b.spacers.get(j)?.fill ?? -1)) return false;
  const ma = a.mids.get(i) ?? [];
  const mb = b.mids.get(j) ?? [];
  if (ma.length !== mb.length || ma.some((m, k) => m.brk !== mb[k].brk)) return false;
  return (a.sceneNo.get(i) ?? "") === (b.sceneNo.get(j) ?? "");
}

/**
 * The lines whose decorations a document change can have altered, in the new document: those whose
 * nodes changed, and, when the page structure changed, every later line that now has another spacer,
 * other page breaks or another scene number. Lines without any of these in both documents, and
 * lines before the first change, are placed as before.
 */
function linesToRebuild(
  oldDoc: PMNode,
  doc: PMNode,
  c: number,
  lastNew: number,
  withNext: boolean,
  oldVp: LineRange | null,
  vp: LineRange | null,
): number[] {
  const delta = doc.childCount - oldDoc.childCount;
  const lastOld = lastNew - delta;
  const lines: number[] = [];
  for (let i = c; i <= lastNew; i++) lines.push(i);
  const later = new Set<number>();
  // Its decorations were dropped before mapping (see applyDocChange).
  if (withNext && lastNew + 1 < doc.childCount) later.add(lastNew + 1);
  if (delta === 0 && lastNew >= c && carryStructure(oldDoc, doc, c, lastNew)) {
    carryDerived(oldDoc, doc, c, lastNew);
  } else {
    const a = structureOf(oldDoc);
    const b = structureAfterEdit(oldDoc, doc, c);
    const candidates = new Set<number>();
    for (const map of [b.spacers, b.mids, b.sceneNo]) for (const i of map.keys()) if (i > lastNew) candidates.add(i);
    for (const map of [a.spacers, a.mids, a.sceneNo]) for (const i of map.keys()) if (i > lastOld) candidates.add(i + delta);
    for (const i of candidates) if (!samePlacement(a, i - delta, b, i)) later.add(i);
  }
  // Shifted lines that moved into or out of the viewport range gain or lose their name geometry and
  // their skipping.
  if (delta !== 0 || !sameRange(oldVp, vp)) {
    const windows = [vp, oldVp && { lo: oldVp.lo + delta, hi: oldVp.hi + delta }];
    const all = windows.some((w) => w === null);
    const from = all ? lastNew + 1 : Math.max(lastNew + 1, Math.min(...windows.map((w) => w!.lo)));
    const to = all ? doc.childCount - 1 : Math.min(doc.childCount - 1, Math.max(...windows.map((w) => w!.hi)));
    for (let i = from; i <= to; i++) {
      if (inRange(vp, i) !== inRange(oldVp, i - delta)) later.add(i);
    }
  }
  return lines.concat([...later].sort((x, y) => x - y));
}

function applyDocChange(tr: Transaction, prev: LayoutState, vp: LineRange | null, hideFrom: number, drawFrom: number): LayoutState {
  const oldDoc = tr.before;
  const doc = tr.doc;
  const dom = prev.dom;
  const { c, lastNew, from } = changedLines(tr);
  const delta = doc.childCount - oldDoc.childCount;
  const lastOld = lastNew - delta;
  // A change that reaches a decorated line's boundary makes the toolkit rebuild the decoration tree
  // of the whole document while mapping. The changed lines are rebuilt anyway, so their decorations
  // go before the mapping; so do those of the line after them when lines were added, removed or
  // replaced (an inserted line begins at its boundary). Typing inside one line touches no boundary.
  const withNext = delta !== 0 || lastNew > c;
  let to = from;
  for (let i = c; i <= lastOld + (withNext ? 1 : 0) && i < oldDoc.childCount; i++) to += oldDoc.child(i).nodeSize;
  let set = prev.set;
  if (to > from) set = withoutInLines(set, [[from, to]]);
  set = mapAroundLines(set, tr.mapping, doc, from, to + doc.content.size - oldDoc.content.size);
  const lines = linesToRebuild(oldDoc, doc, c, lastNew, withNext, prev.vp, vp);
  // Lines up to the end of the viewport range decide where the screen's lines stand and are rebuilt
  // now, as are the changed lines and the line after them when its decorations were dropped; lines
  // placed anew beyond the range wait (see `stale`).
  const limit = Math.max(vp ? vp.hi : Infinity, withNext ? lastNew + 1 : lastNew);
  const now = new Set<number>();
  const later: number[] = [];
  for (const i of lines) {
    if (i <= limit) now.add(i);
    else later.push(i);
  }
  for (const i of prev.stale) {
    const j = i < c ? i : i > lastOld ? i + delta : -1;
    if (j < 0) continue;
    if (j <= limit) now.add(j);
    else later.push(j);
  }
  // Lines that the shift carried across the first hidden line show or hide now.
  // So do lines before the change when the first hidden line moved past them.
  for (let i = Math.min(prev.hideFrom, hideFrom); i < Math.min(c, Math.max(prev.hideFrom, hideFrom)); i++) now.add(i);
  const wasHidden = prev.hideFrom + delta;
  for (let i = Math.max(lastNew + 1, Math.min(wasHidden, hideFrom)); i < Math.min(doc.childCount, Math.max(wasHidden, hideFrom)); i++) now.add(i);
  // A line that became the last, or stopped being it, shows or hides.
  if (delta !== 0 && Math.min(hideFrom, prev.hideFrom) < Infinity) {
    now.add(doc.childCount - 1);
    const oldLast = oldDoc.childCount - 1;
    const j = oldLast < c ? oldLast : oldLast > lastOld ? oldLast + delta : -1;
    if (j >= 0 && j < doc.childCount) now.add(j);
  }
  // Lines that joined a run before the screen or left one.
  const wasDrawn = prev.drawFrom <= c ? prev.drawFrom : prev.drawFrom > lastOld ? prev.drawFrom + delta : c;
  for (let i = Math.min(wasDrawn, drawFrom); i < Math.max(wasDrawn, drawFrom); i++) now.add(i);
  set = rebuildLines(set, doc, [...now].sort((a, b) => a - b), vp, dom, hideFrom, drawFrom);
  // A run's box changes when it covers other lines now or covered a changed line before or after.
  if (wasDrawn !== drawFrom || c < Math.max(prev.drawFrom, drawFrom)) set = withRuns(set, doc, drawFrom, dom);
  const stale = [...new Set(later)].filter((i) => !now.has(i)).sort((a, b) => a - b);
  return new LayoutStateImpl(set, doc, vp, dom, stale, hideFrom, prev.reveal, drawFrom);
}

const wholeRebuildLines = 400;

/**
 * Shows or hides the lines between the first hidden line of `prev` and `hideFrom`, and those
 * between its first drawn line and `drawFrom`.
 */
function applyHidden(prev: LayoutState, doc: PMNode, hideFrom: number, drawFrom: number): LayoutState {
  if (hideFrom === prev.hideFrom && drawFrom === prev.drawFrom) return prev;
  const band = new Set<number>();
  for (let i = Math.min(prev.hideFrom, hideFrom); i < Math.min(doc.childCount, Math.max(prev.hideFrom, hideFrom)); i++) band.add(i);
  for (let i = Math.min(prev.drawFrom, drawFrom); i < Math.max(prev.drawFrom, drawFrom); i++) band.add(i);
  // Most of the script at once (a script opened, the caret sent to its end): building every line
  // afresh costs less than putting each in place.
  if (band.size > wholeRebuildLines) {
    return new LayoutStateImpl(buildDecorations(doc, prev.vp, prev.dom, hideFrom, drawFrom), doc, prev.vp, prev.dom, [], hideFrom, prev.reveal, drawFrom);
  }
  const lines = [...band].sort((a, b) => a - b);
  let set = rebuildLines(prev.set, doc, lines, prev.vp, prev.dom, hideFrom, drawFrom);
  if (drawFrom !== prev.drawFrom) set = withRuns(set, doc, drawFrom, prev.dom);
  return new LayoutStateImpl(set, doc, prev.vp, prev.dom, prev.stale.filter((i) => !band.has(i)), hideFrom, prev.reveal, drawFrom);
}

/** The set with the decorations of `lines` (ascending line indices) built anew. */
function rebuildLines(
  set: DecorationSet,
  doc: PMNode,
  lines: readonly number[],
  vp: LineRange | null,
  dom: Map<string, HTMLElement>,
  hideFrom: number,
  drawFrom: number,
): DecorationSet {
  if (!lines.length) return set;
  const ranges: [number, number][] = [];
  const groups: LineGroup[] = [];
  // `lines` is ascending: walk the offsets forward once.
  let index = 0;
  let offset = 0;
  for (const i of lines) {
    for (; index < i; index++) offset += doc.child(index).nodeSize;
    const node = doc.child(i);
    ranges.push([offset, offset + node.nodeSize]);
    const decos: Decoration[] = [];
    lineDecorations(doc, i, offset, vp, dom, decos, hideFrom, drawFrom);
    groups.push({ node, offset, decos });
  }
  return addLines(withoutInLines(set, ranges), doc, groups);
}

/** Brings the first `count` stale lines up to date. */
function flushStale(prev: LayoutState, doc: PMNode, count: number): LayoutState {
  const take = prev.stale.slice(0, count);
  const set = rebuildLines(prev.set, doc, take, prev.vp, prev.dom, prev.hideFrom, prev.drawFrom);
  return new LayoutStateImpl(set, doc, prev.vp, prev.dom, prev.stale.slice(take.length), prev.hideFrom, prev.reveal, prev.drawFrom);
}

// The signature is made only when asked for: the update itself compares page structures.
class LayoutStateImpl implements LayoutState {
  constructor(
    public set: DecorationSet,
    private doc: PMNode,
    public vp: LineRange | null,
    public dom: Map<string, HTMLElement>,
    public readonly stale: readonly number[] = [],
    public readonly hideFrom: number = Infinity,
    public readonly reveal: number = -1,
    public readonly drawFrom: number = 0,
  ) {}
  get sig(): string {
    return layoutSignature(this.doc);
  }
}

function applyLayout(tr: Transaction, prev: LayoutState, meta: LineRange | FlushMeta | RevealMeta | "rebuild" | undefined): LayoutState {
  const range = meta && typeof meta === "object" && "lo" in meta ? { lo: meta.lo, hi: meta.hi } : null;
  const moved = range !== null && !sameRange(range, prev.vp);
  // A line being revealed stays shown until the screen has moved; its index follows the edits.
  let reveal = meta && typeof meta === "object" && "reveal" in meta ? meta.reveal : moved ? -1 : prev.reveal;
  if (reveal >= 0 && tr.docChanged) {
    const start = reveal < tr.before.childCount ? lineOffset(tr.before, reveal) : tr.before.content.size;
    reveal = tr.doc.resolve(Math.min(tr.mapping.map(start, 1), tr.doc.content.size)).index(0);
  }
  const withReveal = (s: LayoutState): LayoutState =>
    s.reveal === reveal ? s : new LayoutStateImpl(s.set, tr.doc, s.vp, s.dom, s.stale, s.hideFrom, reveal, s.drawFrom);
  if (meta === "rebuild") {
    const hideFrom = hiddenFrom(prev.vp, tr.selection, reveal);
    const drawFrom = drawnFrom(prev.vp, tr.selection, reveal);
    return new LayoutStateImpl(buildDecorations(tr.doc, prev.vp, prev.dom, hideFrom, drawFrom), tr.doc, prev.vp, prev.dom, [], hideFrom, reveal, drawFrom);
  }
  if (meta && typeof meta === "object" && "flush" in meta) {
    const hideFrom = hiddenFrom(prev.vp, tr.selection, reveal);
    const drawFrom = drawnFrom(prev.vp, tr.selection, reveal);
    const flushed = tr.docChanged ? applyDocChange(tr, prev, prev.vp, hideFrom, drawFrom) : applyHidden(prev, tr.doc, hideFrom, drawFrom);
    return withReveal(flushed.stale.length ? flushStale(flushed, tr.doc, meta.flush) : flushed);
  }
  const vp = range ?? prev.vp;
  const hideFrom = hiddenFrom(vp, tr.selection, reveal);
  const drawFrom = drawnFrom(vp, tr.selection, reveal);
  if (!tr.docChanged) {
    const next = applyHidden(moved ? applyViewport(prev, tr.doc, range!) : prev, tr.doc, hideFrom, drawFrom);
    return withReveal(next);
  }
  return withReveal(applyDocChange(tr, prev, vp, hideFrom, drawFrom));
}

/** The page layout plugin, key "decorations". */
export function decorationsPlugin(): Plugin<LayoutState> {
  return new Plugin<LayoutState>({
    key: decorationsKey,
    state: {
      init: (config, state) => {
        const dom = new Map<string, HTMLElement>();
        const pages = (config as LayoutConfig).openingPages;
        const vp = pages ? pageBlockRange(state.doc, pages.first, pages.last) : null;
        if (!vp) return new LayoutStateImpl(buildDecorations(state.doc, null, dom), state.doc, null, dom);
        const hideFrom = hiddenFrom(vp, state.selection);
        const drawFrom = drawnFrom(vp, state.selection);
        return new LayoutStateImpl(buildDecorations(state.doc, vp, dom, hideFrom, drawFrom), state.doc, vp, dom, [], hideFrom, -1, drawFrom);
      },
      apply: (tr, prev) => {
        const meta = tr.getMeta(decorationsKey) as LineRange | FlushMeta | RevealMeta | "rebuild" | undefined;
        return applyLayout(tr, prev, meta);
      },
    },
    props: {
      decorations: (state) => {
        const set = decorationsKey.getState(state)?.set ?? DecorationSet.empty;
        return lineViewSet(set, selectionLineDecorations(state));
      },
    },
  });
}
