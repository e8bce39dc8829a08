// Line and page layout of the script document: column breaks per line, the page packing of all
// lines and where pages begin. Pure functions over documents, cached by node identity so that the
// lines a transaction leaves untouched are never measured again.

import type { Node as PMNode } from "prosemirror-model";
import { type BlockType, numberScenes, type SceneVariant } from "../model/body";
import {
  breakColumns,
  columnCapacity,
  defaultMetrics,
  nameExtraCells,
  type PagePiece,
} from "./grid";

/** Column layout of one line. */
export interface BlockLayout {
  /** Cells by which a long speaker name shortens the first column; 0 for other lines. */
  reduce: number;
  /** Offsets in the layout text where continuation columns start. */
  breaks: number[];
  /** Columns the line needs. */
  need: number;
}

/** The line type of a top-level node. */
export function lineType(line: PMNode): BlockType {
  const name = line.type.name;
  return name === "scene" ? "scene" : name === "dialog" ? "dialog" : "action";
}

/** The textblock whose text is laid out in columns: the speech of a dialogue, else the line. */
export function layoutBlock(line: PMNode): PMNode {
  return line.type.name === "dialog" ? line.child(1) : line;
}

/** Distance from a line's position to the start of its layout text. */
export function contentStartOffset(line: PMNode): number {
  return line.type.name === "dialog" ? line.child(0).content.size + 4 : 1;
}

/** [start, end) offsets in the layout text of every text node that carries tate-chu-yoko. */
export function tcyRanges(line: PMNode): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  let pos = 0;
  layoutBlock(line).forEach((child) => {
    const len = child.text?.length ?? 0;
    if (child.marks.some((m) => m.type.name === "tcy")) ranges.push([pos, pos + len]);
    pos += len;
  });
  return ranges;
}

const blockCache = new WeakMap<PMNode, BlockLayout>();

/** Column layout of a line, measured once per node. */
export function blockColumns(line: PMNode): BlockLayout {
  let layout = blockCache.get(line);
  if (!layout) {
    const type = lineType(line);
    const reduce = type === "dialog" ? nameExtraCells(line.child(0).textContent) : 0;
    const breaks = breakColumns(
      layoutBlock(line).textContent,
      columnCapacity(type, defaultMetrics, reduce),
      tcyRanges(line),
    );
    layout = { reduce, breaks, need: breaks.length + 1 };
    blockCache.set(line, layout);
  }
  return layout;
}

/** A line's part of the layout signature: its type, its column count and a scene's variant. */
export function lineSignature(line: PMNode): string {
  const need = blockColumns(line).need;
  const name = line.type.name;
  if (name === "scene") return `s${need}:${line.attrs.variant}`;
  return (name === "dialog" ? "d" : "a") + need;
}

/**
 * What pages and scene numbers make of the lines. It depends only on the lines' types, column counts
 * and scene variants, so documents with equal layout signatures share it.
 */
export interface PageStructure {
  pages: PagePiece[][];
  /** Line index → the page it opens at its first column (not the first page) and the unused columns before it. */
  spacers: Map<number, { page: number; fill: number }>;
  /** Line index → pages that begin inside it: the page and the index of the break at which it begins. */
  mids: Map<number, { page: number; brk: number }[]>;
  /** Line index → scene number label. */
  sceneNo: Map<number, string>;
  /** The scene lines in order, each with its variant, page and column on that page. */
  scenes: { line: number; variant: SceneVariant; page: number; column: number }[];
  /** The signature the structure was built for, made on first request. */
  sig: string | null;
  /** The document it was built for. */
  doc: PMNode;
}

const structureCache = new WeakMap<PMNode, PageStructure>();

// Packs the lines into pages exactly as `packPages` does, reusing the pages of `seed` that lie wholly
// before line `from` (lines before it are unchanged): only the rest is packed again.
function buildStructure(doc: PMNode, seed?: PageStructure, from = 0): PageStructure {
  const per = defaultMetrics.cols;
  const pages: PagePiece[][] = [];
  let page: PagePiece[] = [];
  let u = 0;
  let start = 0;
  const scenes: PageStructure["scenes"] = [];
  if (seed && from > 0) {
    // The page holding the last piece of line from − 1 is the one being filled when line `from` comes;
    // the pages before it were closed by earlier lines and stay as they are.
    let lo = 0;
    let hi = seed.pages.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      const first = seed.pages[mid][0];
      if (first && first.index < from) lo = mid;
      else hi = mid - 1;
    }
    const q = lo;
    for (let p = 0; p < q; p++) pages.push(seed.pages[p]);
    for (const piece of seed.pages[q]) {
      if (piece.index >= from) break;
      page.push(piece);
      u += piece.cols;
    }
    for (const sc of seed.scenes) {
      if (sc.line >= from) break;
      scenes.push(sc);
    }
    start = from;
  }
  pages.push(page);
  for (let index = start; index < doc.childCount; index++) {
    const line = doc.child(index);
    const cols = blockColumns(line).need;
    const scene = line.type.name === "scene";
    if (u >= per) {
      page = [];
      pages.push(page);
      u = 0;
    }
    if (u + cols > per && (scene || cols <= 1)) {
      if (page.length > 0) {
        page = [];
        pages.push(page);
      }
      if (scene) scenes.push({ line: index, variant: line.attrs.variant as SceneVariant, page: pages.length - 1, column: 0 });
      page.push({ index, startCol: 0, cols });
      u = cols;
      continue;
    }
    // A scene heading never splits, so it lands here whole.
    if (scene) scenes.push({ line: index, variant: line.attrs.variant as SceneVariant, page: pages.length - 1, column: u });
    let startCol = 0;
    let rest = cols;
    while (u + rest > per) {
      const take = per - u;
      page.push({ index, startCol, cols: take });
      startCol += take;
      rest -= take;
      page = [];
      pages.push(page);
      u = 0;
    }
    page.push({ index, startCol, cols: rest });
    u += rest;
  }
  const spacers = new Map<number, { page: number; fill: number }>();
  const mids = new Map<number, { page: number; brk: number }[]>();
  let used = 0;
  pages.forEach((pg, s) => {
    const first = pg[0];
    if (first) {
      if (first.startCol === 0) {
        if (s > 0) spacers.set(first.index, { page: s, fill: Math.max(0, per - used) });
      } else {
        let list = mids.get(first.index);
        if (!list) mids.set(first.index, (list = []));
        list.push({ page: s, brk: first.startCol - 1 });
      }
    }
    used = 0;
    for (const piece of pg) used += piece.cols;
  });
  const labels = numberScenes(scenes.map((sc) => sc.variant));
  const sceneNo = new Map<number, string>();
  scenes.forEach((sc, k) => sceneNo.set(sc.line, labels[k]));
  return { pages, spacers, mids, sceneNo, scenes, sig: null, doc };
}

/**
 * The page structure of `next`, packed again only from line `from` on, where `prev` is a document whose
 * lines before `from` are the same nodes.
 */
export function structureAfterEdit(prev: PMNode, next: PMNode, from: number): PageStructure {
  let s = structureCache.get(next);
  if (!s) {
    s = buildStructure(next, structureCache.get(prev), from);
    structureCache.set(next, s);
  }
  return s;
}

/** The page structure of a document, computed once per document (or shared, see `carryStructure`). */
export function structureOf(doc: PMNode): PageStructure {
  let s = structureCache.get(doc);
  if (!s) {
    s = buildStructure(doc);
    structureCache.set(doc, s);
  }
  return s;
}

/**
 * Lets `next` share the page structure of `prev` when the lines `from` … `to` (the only ones whose
 * nodes differ, same line count) keep their signatures. Answers whether it could.
 */
export function carryStructure(prev: PMNode, next: PMNode, from: number, to: number): boolean {
  const s = structureCache.get(prev);
  if (!s || prev.childCount !== next.childCount) return false;
  for (let i = from; i <= to; i++) {
    if (lineSignature(prev.child(i)) !== lineSignature(next.child(i))) return false;
  }
  if (!structureCache.has(next)) structureCache.set(next, s);
  return true;
}

/** The page packing of a document's lines; never empty. */
export function docPages(doc: PMNode): PagePiece[][] {
  return structureOf(doc).pages;
}

/** Per line: its type and column count, a scene's variant, joined with ",". */
export function layoutSignature(doc: PMNode): string {
  const s = structureOf(doc);
  if (s.sig === null) {
    const parts: string[] = [];
    s.doc.forEach((line) => parts.push(lineSignature(line)));
    s.sig = parts.join(",");
  }
  return s.sig;
}

/** Scene number labels by line index. */
export function sceneNumbers(doc: PMNode): Map<number, string> {
  return structureOf(doc).sceneNo;
}

/** The scene lines in order, with variant, page and column, as packed. */
export function scenePlacements(doc: PMNode): readonly { line: number; variant: SceneVariant; page: number; column: number }[] {
  return structureOf(doc).scenes;
}

/** One line of a page layout. */
export interface LineInfo {
  node: PMNode;
  /** Position of the line. */
  offset: number;
  type: BlockType;
  breaks: number[];
  need: number;
}

/** Lines with their positions and where pages and scene numbers fall. */
export interface PageLayout {
  infos: LineInfo[];
  spacerBefore: Map<number, { fill: number; key: string }>;
  midBreaks: Map<number, { at: number; key: string }[]>;
  splitPositions: Set<number>;
  sceneNo: Map<number, string>;
  dom: Map<string, HTMLElement>;
}

/** The key of a page spacer: a spacer whose fill changes is a different widget. */
export function spacerKey(page: number, fill: number): string {
  return `pb-${page}-${fill}`;
}

/** The full layout of a document. */
export function computePageLayout(doc: PMNode, dom: Map<string, HTMLElement> = new Map()): PageLayout {
  const s = structureOf(doc);
  const infos: LineInfo[] = [];
  doc.forEach((node, offset) => {
    const b = blockColumns(node);
    infos.push({ node, offset, type: lineType(node), breaks: b.breaks, need: b.need });
  });
  const spacerBefore = new Map<number, { fill: number; key: string }>();
  for (const [i, sp] of s.spacers) spacerBefore.set(i, { fill: sp.fill, key: spacerKey(sp.page, sp.fill) });
  const midBreaks = new Map<number, { at: number; key: string }[]>();
  const splitPositions = new Set<number>();
  for (const [i, list] of s.mids) {
    const info = infos[i];
    const start = info.offset + contentStartOffset(info.node);
    const out = list.map(({ page, brk }) => ({ at: start + info.breaks[brk], key: `pbm-${page}` }));
    for (const m of out) splitPositions.add(m.at);
    midBreaks.set(i, out);
  }
  return { infos, spacerBefore, midBreaks, splitPositions, sceneNo: s.sceneNo, dom };
}

/** Whether line i is laid out alike in two layouts (same node, spacer, page breaks and scene number). */
export function sameBlockLayout(a: PageLayout, b: PageLayout, i: number): boolean {
  const x = a.infos[i];
  const y = b.infos[i];
  if (!x || !y || x.node !== y.node) return false;
  if ((a.spacerBefore.get(i)?.fill ?? -1) !== (b.spacerBefore.get(i)?.fill ?? -1)) return false;
  const mx = a.midBreaks.get(i) ?? [];
  const my = b.midBreaks.get(i) ?? [];
  if (mx.length !== my.length) return false;
  for (let k = 0; k < mx.length; k++) {
    if (mx[k].at - x.offset !== my[k].at - y.offset) return false;
  }
  return (a.sceneNo.get(i) ?? "") === (b.sceneNo.get(i) ?? "");
}

/** What the layout needs to draw one line. */
export interface LinePlacement {
  index: number;
  node: PMNode;
  offset: number;
  contentStart: number;
  breaks: number[];
  spacer: { fill: number; key: string } | null;
  mids: { at: number; key: string }[];
  sceneNo: string;
}

/** The placement of line `index` at position `offset`, from the document's page structure. */
export function linePlacement(doc: PMNode, index: number, offset: number): LinePlacement {
  const s = structureOf(doc);
  const node = doc.child(index);
  const breaks = blockColumns(node).breaks;
  const contentStart = offset + contentStartOffset(node);
  const sp = s.spacers.get(index);
  const mids = (s.mids.get(index) ?? []).map(({ page, brk }) => ({ at: contentStart + breaks[brk], key: `pbm-${page}` }));
  return {
    index,
    node,
    offset,
    contentStart,
    breaks,
    spacer: sp ? { fill: sp.fill, key: spacerKey(sp.page, sp.fill) } : null,
    mids,
    sceneNo: s.sceneNo.get(index) ?? "",
  };
}

/** Column starts of the line holding `pos`, for caret movement; null outside a line. */
export function columnStarts(
  doc: PMNode,
  pos: number,
): { colStarts: number[]; contentEnd: number; splitAt: number[]; reduce: number } | null {
  if (pos < 0 || pos > doc.content.size) return null;
  const $pos = doc.resolve(pos);
  if ($pos.depth < 1) return null;
  const index = $pos.index(0);
  const offset = $pos.before(1);
  const node = doc.child(index);
  const b = blockColumns(node);
  const start = offset + contentStartOffset(node);
  const splitAt: number[] = [];
  for (const page of docPages(doc)) {
    const first = page[0];
    if (first && first.index === index && first.startCol > 0) splitAt.push(start + b.breaks[first.startCol - 1]);
  }
  return {
    colStarts: [start, ...b.breaks.map((x) => start + x)],
    contentEnd: start + layoutBlock(node).content.size,
    splitAt,
    reduce: b.reduce,
  };
}

/** The lines shown on pages `firstPage` … `lastPage` (clamped), or null for an empty document. */
export function pageBlockRange(doc: PMNode, firstPage: number, lastPage: number): { lo: number; hi: number } | null {
  if (doc.childCount === 0) return null;
  const pages = docPages(doc);
  if (pages.length === 0) return null;
  const f = Math.min(Math.max(0, firstPage), pages.length - 1);
  const l = Math.min(Math.max(f, lastPage), pages.length - 1);
  const first = pages[f][0];
  const last = pages[l][pages[l].length - 1];
  if (!first || !last) return null;
  return { lo: first.index, hi: last.index };
}

/** Gaps that spread a short speaker name over its cells: {at (code point offset), cells}. */
export function nameSpacing(length: number, cells: number): { at: number; cells: number }[] {
  if (length <= 0) return [];
  if (length === 1) {
    const before = Math.floor((cells - 1) / 2);
    const after = cells - 1 - before;
    const gaps: { at: number; cells: number }[] = [];
    if (before > 0) gaps.push({ at: 0, cells: before });
    if (after > 0) gaps.push({ at: 1, cells: after });
    return gaps;
  }
  const extra = cells - length;
  if (extra <= 0) return [];
  const g = length - 1;
  const q = Math.floor(extra / g);
  const r = extra % g;
  const gaps: { at: number; cells: number }[] = [];
  for (let k = 1; k <= g; k++) {
    const c = k <= r ? q + 1 : q;
    if (c > 0) gaps.push({ at: k, cells: c });
  }
  return gaps;
}

/** The UTF-16 offset of the code point at index `cp` of a text (its length past the end). */
export function codePointOffset(text: string, cp: number): number {
  let i = 0;
  for (let n = 0; n < cp && i < text.length; n++) {
    const c = text.charCodeAt(i);
    const d = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
    i += c >= 0xd800 && c <= 0xdbff && d >= 0xdc00 && d <= 0xdfff ? 2 : 1;
  }
  return i;
}
