// Find and replace: the find term, its matches in the script and the current one, shown as marks
// that never change the document. Replace edits go through ordinary transactions.

import { Fragment, type Node as PMNode, Slice } from "prosemirror-model";
import { closeHistory } from "prosemirror-history";
import { type EditorState, Plugin, PluginKey, Selection, TextSelection, type Transaction } from "prosemirror-state";
import { Mapping, ReplaceStep, StepMap } from "prosemirror-transform";
import { decorationsKey } from "./decorations";
import { Decoration, DecorationSet } from "prosemirror-view";

/** One match, in document positions (`to` exclusive). */
export interface Match {
  from: number;
  to: number;
}

/** State of the "search" plugin. */
export interface SearchState {
  term: string;
  matches: Match[];
  /** Index into `matches`, −1 when there is none. */
  current: number;
}

export type SearchMessage =
  | { kind: "set"; term: string }
  | { kind: "step"; dir: 1 | -1 }
  | { kind: "clear" }
  /** A replacement ended at `after` (in the new document): the next match from there is current. */
  | { kind: "replaced"; after: number };

export const searchKey = new PluginKey<SearchState>("search");

const emptyState: SearchState = { term: "", matches: [], current: -1 };

/**
 * Lower case that keeps every code unit in place. Only U+0130 changes length when lower-cased
 * (to "i" and a combining dot); it folds to "i", so the positions of later matches stay true.
 */
export function foldCase(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  return text.replace(/\u0130/g, "i").toLowerCase();
}

// Lines are persistent: a line untouched since the last search keeps its folded text.
const foldedText = new WeakMap<PMNode, string>();

function folded(node: PMNode): string {
  let text = foldedText.get(node);
  if (text === undefined) {
    text = foldCase(node.textContent);
    foldedText.set(node, text);
  }
  return text;
}

/** Case-insensitive, non-overlapping matches of `term` inside each textblock, in document order. */
export function findMatches(doc: PMNode, term: string): Match[] {
  const out: Match[] = [];
  if (!term) return out;
  const needle = foldCase(term);
  const n = needle.length;
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    if (node.content.size < n) return false;
    const hay = folded(node);
    const start = pos + 1;
    for (let i = hay.indexOf(needle); i >= 0; i = hay.indexOf(needle, i + n)) out.push({ from: start + i, to: start + i + n });
    return false;
  });
  return out;
}

function withMatches(doc: PMNode, term: string, current: number | "keep", prevCurrent: number): SearchState {
  const matches = findMatches(doc, term);
  const count = matches.length;
  const cur = count === 0 ? -1 : current === "keep" ? Math.min(Math.max(prevCurrent, 0), count - 1) : current;
  return { term, matches, current: cur };
}

/** The document positions that lines lo to hi (both included) span. */
function lineSpan(doc: PMNode, lo: number, hi: number): { from: number; to: number } {
  let pos = 0;
  let from = 0;
  const last = Math.min(hi, doc.childCount - 1);
  for (let i = 0; i <= last; i++) {
    if (i === lo) from = pos;
    pos += doc.child(i).nodeSize;
  }
  return { from, to: pos };
}

/**
 * The marks shown: only those in the lines the page layout draws in full (the others are empty
 * boxes that would not show them), and the current match wherever it is. A long script with
 * thousands of matches then costs the view a few dozen marks per keystroke.
 */
function matchMarks(state: EditorState, s: SearchState): DecorationSet {
  const vp = decorationsKey.getState(state)?.vp ?? null;
  const span = vp ? lineSpan(state.doc, vp.lo, vp.hi) : { from: 0, to: state.doc.content.size };
  const decos: Decoration[] = [];
  for (let i = nextMatchFrom(s.matches, span.from); i >= 0 && i < s.matches.length; i++) {
    const m = s.matches[i];
    if (m.from >= span.to || (i === 0 && m.from < span.from)) break;
    decos.push(Decoration.inline(m.from, m.to, { class: i === s.current ? "qrl-search-match qrl-search-current" : "qrl-search-match" }));
  }
  if (s.current >= 0) {
    const m = s.matches[s.current];
    if (m.from < span.from || m.from >= span.to) decos.push(Decoration.inline(m.from, m.to, { class: "qrl-search-match qrl-search-current" }));
  }
  return DecorationSet.create(state.doc, decos);
}

/** The index of the first match starting at or after `pos`, wrapping to the first; −1 without matches. */
export function nextMatchFrom(matches: readonly Match[], pos: number): number {
  if (matches.length === 0) return -1;
  let lo = 0;
  let hi = matches.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (matches[mid].from < pos) lo = mid + 1;
    else hi = mid;
  }
  return lo < matches.length ? lo : 0;
}

const shown = new WeakMap<SearchState, { doc: PMNode; lo?: number; hi?: number; set: DecorationSet }>();

/** The "search" plugin. */
export function searchPlugin(): Plugin<SearchState> {
  return new Plugin<SearchState>({
    key: searchKey,
    state: {
      init: () => emptyState,
      apply(tr, prev, _old, state) {
        const msg = tr.getMeta(searchKey) as SearchMessage | undefined;
        if (msg?.kind === "clear") return emptyState;
        if (msg?.kind === "set") return withMatches(state.doc, msg.term, 0, 0);
        if (msg?.kind === "step") {
          const count = prev.matches.length;
          if (count === 0) return prev;
          return { ...prev, current: (prev.current + msg.dir + count) % count };
        }
        if (!tr.docChanged || prev.term === "") return prev;
        const next = withMatches(state.doc, prev.term, "keep", prev.current);
        if (msg?.kind === "replaced") next.current = nextMatchFrom(next.matches, msg.after);
        return next;
      },
    },
    props: {
      decorations(state) {
        const s = searchKey.getState(state);
        if (!s || s.matches.length === 0) return DecorationSet.empty;
        // Asked on every update: the marks are built again only when the find or the drawn lines changed.
        const vp = decorationsKey.getState(state)?.vp ?? null;
        const hit = shown.get(s);
        if (hit && hit.doc === state.doc && hit.lo === vp?.lo && hit.hi === vp?.hi) return hit.set;
        const set = matchMarks(state, s);
        shown.set(s, { doc: state.doc, lo: vp?.lo, hi: vp?.hi, set });
        return set;
      },
    },
  });
}

/** {count, current} of a state's find, or null when the state has no find plugin. */
export function searchReport(state: EditorState): { count: number; current: number } | null {
  const s = searchKey.getState(state);
  return s ? { count: s.matches.length, current: s.current } : null;
}

/** The transaction that replaces the current match, or null when there is none. */
export function replaceCurrentTr(state: EditorState, text: string): Transaction | null {
  const s = searchKey.getState(state);
  if (!s || s.current < 0) return null;
  const { from, to } = s.matches[s.current];
  const tr = state.tr;
  const $from = state.doc.resolve(from);
  // The toolkit's rule: the new text carries the marks that run across the whole replaced range.
  const marks = $from.marksAcross(state.doc.resolve(to)) ?? [];
  if (text) tr.replaceWith(from, to, state.schema.text(text, marks));
  else tr.delete(from, to);
  const end = from + text.length;
  tr.setSelection(TextSelection.create(tr.doc, end));
  tr.setMeta(searchKey, { kind: "replaced", after: end } satisfies SearchMessage);
  return tr;
}

/** Meta of a replace-all: the mapping of its matches alone, for marks inside the lines it replaced. */
export const fineMappingKey = "qrl-fine-mapping";

/** The mapping a mark set follows through a transaction. */
export function markMapping(tr: Transaction): Mapping {
  const fine = tr.getMeta(fineMappingKey) as Mapping | undefined;
  return fine && tr.steps.length === 1 ? fine : tr.mapping;
}

/** Replaces ranges inside one node, last first; `start` is where the node's content starts. */
function rebuilt(node: PMNode, start: number, ranges: readonly Match[], text: string): PMNode {
  if (node.isTextblock) {
    let out = node;
    for (let i = ranges.length - 1; i >= 0; i--) {
      const from = ranges[i].from - start;
      const to = ranges[i].to - start;
      // The toolkit's rule: the new text carries the marks that run across the whole replaced range.
      const marks = out.resolve(from).marksAcross(out.resolve(to)) ?? [];
      out = out.replace(from, to, text ? new Slice(Fragment.from(node.type.schema.text(text, marks)), 0, 0) : Slice.empty);
    }
    return out;
  }
  const children: PMNode[] = [];
  let k = 0;
  node.forEach((child, offset) => {
    const childStart = start + offset + 1;
    const end = childStart + child.content.size;
    const mine: Match[] = [];
    while (k < ranges.length && ranges[k].from <= end) mine.push(ranges[k++]);
    children.push(mine.length ? rebuilt(child, childStart, mine, text) : child);
  });
  return node.copy(Fragment.fromArray(children));
}

/**
 * Replaces `ranges` (in document order, each inside one textblock) by `text` in one transaction
 * that is one undo step. The lines from the first range to the last are replaced in a single step:
 * a step per match would cost a walk over the whole script for each of them. The selection keeps
 * its place in the text; `starts` are where each new text begins.
 */
export function replaceRangesTr(
  state: EditorState,
  ranges: readonly Match[],
  text: string,
): { tr: Transaction; starts: number[] } | null {
  if (ranges.length === 0) return null;
  const doc = state.doc;
  const nodes: PMNode[] = [];
  let from = -1;
  let to = -1;
  let k = 0;
  doc.forEach((line, offset) => {
    const end = offset + line.nodeSize;
    if (k >= ranges.length || ranges[k].from >= end) {
      if (from >= 0 && k < ranges.length) nodes.push(line);
      return;
    }
    if (from < 0) from = offset;
    const mine: Match[] = [];
    while (k < ranges.length && ranges[k].from < end) mine.push(ranges[k++]);
    nodes.push(rebuilt(line, offset + 1, mine, text));
    to = end;
  });
  const tr = state.tr.step(new ReplaceStep(from, to, new Slice(Fragment.fromArray(nodes), 0, 0)));
  const starts: number[] = [];
  let shift = 0;
  for (const r of ranges) {
    starts.push(r.from + shift);
    shift += text.length - (r.to - r.from);
  }
  // Where a position of the old text stands in the new one.
  const place = (p: number) => {
    let d = 0;
    for (let i = 0; i < ranges.length; i++) {
      const r = ranges[i];
      if (p <= r.from) break;
      if (p < r.to) return starts[i] + Math.min(p - r.from, text.length);
      d += text.length - (r.to - r.from);
    }
    return p + d;
  };
  // The step replaces whole lines; marks that follow edits map through this instead, as they would
  // through a step per match.
  tr.setMeta(fineMappingKey, new Mapping([new StepMap(ranges.flatMap((r) => [r.from, r.to - r.from, text.length]))]));
  const sel = state.selection;
  tr.setSelection(
    sel instanceof TextSelection
      ? TextSelection.create(tr.doc, place(sel.anchor), place(sel.head))
      : Selection.near(tr.doc.resolve(place(sel.from))),
  );
  // Its own undo step, never merged with typing just before or after.
  return { tr: closeHistory(tr), starts };
}

/** The transaction that replaces every match, or null without matches. */
export function replaceAllTr(state: EditorState, text: string): Transaction | null {
  const s = searchKey.getState(state);
  if (!s) return null;
  return replaceRangesTr(state, s.matches, text)?.tr ?? null;
}
