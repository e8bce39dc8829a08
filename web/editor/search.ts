// Find and replace: the find term, its matches in the script and the current one, shown as marks
// that never change the document. Replace edits go through ordinary transactions.

import type { Node as PMNode } from "prosemirror-model";
import { closeHistory } from "prosemirror-history";
import { type EditorState, Plugin, PluginKey, TextSelection, type Transaction } from "prosemirror-state";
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
  /** The marks of the matches, without the current one's extra class. */
  marks: DecorationSet;
}

export type SearchMessage =
  | { kind: "set"; term: string }
  | { kind: "step"; dir: 1 | -1 }
  | { kind: "clear" }
  /** A replacement ended at `after` (in the new document): the next match from there is current. */
  | { kind: "replaced"; after: number };

export const searchKey = new PluginKey<SearchState>("search");

const emptyState: SearchState = { term: "", matches: [], current: -1, marks: DecorationSet.empty };

/**
 * Lower case that keeps every code unit in place. Only U+0130 changes length when lower-cased
 * (to "i" and a combining dot); it folds to "i", so the positions of later matches stay true.
 */
export function foldCase(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  return text.replace(/\u0130/g, "i").toLowerCase();
}

/** Calls `f` for every textblock with its text and the position where its content starts. */
function eachTextblock(doc: PMNode, f: (node: PMNode, text: string, start: number) => void): void {
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    f(node, node.textContent, pos + 1);
    return false;
  });
}

/** Case-insensitive, non-overlapping matches of `term` inside each textblock, in document order. */
export function findMatches(doc: PMNode, term: string): Match[] {
  const out: Match[] = [];
  if (!term) return out;
  const needle = foldCase(term);
  const n = needle.length;
  eachTextblock(doc, (_node, text, start) => {
    if (text.length < n) return;
    const hay = foldCase(text);
    for (let i = hay.indexOf(needle); i >= 0; i = hay.indexOf(needle, i + n)) out.push({ from: start + i, to: start + i + n });
  });
  return out;
}

const matchDeco = (m: Match) => Decoration.inline(m.from, m.to, { class: "qrl-search-match" });

function withMatches(doc: PMNode, term: string, current: number | "keep", prevCurrent: number): SearchState {
  const matches = findMatches(doc, term);
  const count = matches.length;
  const cur = count === 0 ? -1 : current === "keep" ? Math.min(Math.max(prevCurrent, 0), count - 1) : current;
  return { term, matches, current: cur, marks: DecorationSet.create(doc, matches.map(matchDeco)) };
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
        if (!s || s.current < 0) return s?.marks;
        const m = s.matches[s.current];
        // The current match is drawn twice over: once as a match, once more with its own class.
        return s.marks.add(state.doc, [Decoration.inline(m.from, m.to, { class: "qrl-search-match qrl-search-current" })]);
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

/** Replaces `ranges` (in document order) by `text` in one transaction, last first; one undo step. */
export function replaceRangesTr(state: EditorState, ranges: readonly Match[], text: string): Transaction | null {
  if (ranges.length === 0) return null;
  const tr = state.tr;
  for (let i = ranges.length - 1; i >= 0; i--) {
    const { from, to } = ranges[i];
    const marks = state.doc.resolve(from).marksAcross(state.doc.resolve(to)) ?? [];
    if (text) tr.replaceWith(from, to, state.schema.text(text, marks));
    else tr.delete(from, to);
  }
  // Its own undo step, never merged with typing just before or after.
  return closeHistory(tr);
}

/** The transaction that replaces every match, or null without matches. */
export function replaceAllTr(state: EditorState, text: string): Transaction | null {
  const s = searchKey.getState(state);
  if (!s) return null;
  return replaceRangesTr(state, s.matches, text);
}
