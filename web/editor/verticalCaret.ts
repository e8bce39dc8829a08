// Arrow keys for vertical writing from right to left: Up and Down step along the column (one
// character), Left goes to the next column and Right to the previous one. Column moves use the web
// view's own line movement, except where a line continues on the next manuscript page: there the
// engine would jump across the sheet gap, so the target is computed from the page layout.

import { keymap } from "prosemirror-keymap";
import { Selection, TextSelection, type Command, type EditorState, type Plugin } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { columnStarts } from "../manuscript/layout";

type Dir = 1 | -1;

function clamp(pos: number, state: EditorState): number {
  return Math.max(0, Math.min(state.doc.content.size, pos));
}

/** Moves one code unit, or two across a surrogate pair, so the caret never splits a character. */
function stepFrom(state: EditorState, pos: number, d: Dir): number {
  let q = clamp(pos + d, state);
  const $q = state.doc.resolve(q);
  if ($q.parent.isTextblock && $q.parentOffset > 0 && $q.parentOffset < $q.parent.content.size) {
    const text = $q.parent.textBetween($q.parentOffset - 1, $q.parentOffset + 1);
    const hi = text.charCodeAt(0);
    const lo = text.charCodeAt(1);
    if (hi >= 0xd800 && hi <= 0xdbff && lo >= 0xdc00 && lo <= 0xdfff) q = clamp(q + d, state);
  }
  return q;
}

/** The nearest caret position from `pos` towards `d`. */
function nearest(state: EditorState, pos: number, d: Dir): Selection {
  return Selection.near(state.doc.resolve(pos), d);
}

function select(state: EditorState, anchor: number, target: Selection, extend: boolean): Selection {
  if (!extend) return target;
  return TextSelection.between(state.doc.resolve(anchor), target.$head);
}

/** Up (−1) and Down (+1): one character along the column; always handled. */
export function moveByChar(d: Dir, extend: boolean): Command {
  return (state, dispatch) => {
    const sel = state.selection;
    let target: Selection;
    if (!extend && !sel.empty) target = nearest(state, d < 0 ? sel.from : sel.to, d);
    else target = select(state, sel.anchor, nearest(state, stepFrom(state, sel.head, d), d), extend);
    dispatch?.(state.tr.setSelection(target).scrollIntoView());
    return true;
  };
}

/**
 * The target of a column move that crosses a page break inside the head's line, or null when the
 * move does not cross one (the web view's own movement is right there).
 */
export function jumpAcrossPageBreak(state: EditorState, forward: boolean, extend: boolean): Selection | null {
  const head = state.selection.head;
  const cols = columnStarts(state.doc, head);
  if (!cols || cols.splitAt.length === 0) return null;
  const starts = cols.colStarts;
  let p = -1;
  for (let i = 0; i < starts.length; i++) if (starts[i] <= head) p = i;
  if (p < 0) return null;
  const boundary = forward ? starts[p + 1] : p === 0 ? undefined : starts[p];
  if (boundary === undefined || !cols.splitAt.includes(boundary)) return null;
  let x = head - starts[p];
  if (forward && p === 0) x += cols.reduce;
  if (!forward && p === 1) x = Math.max(0, x - cols.reduce);
  const t = forward ? p + 1 : p - 1;
  const end = starts[t + 1] ?? cols.contentEnd;
  const target = Math.min(starts[t] + x, end);
  const d: Dir = forward ? 1 : -1;
  if (extend) return TextSelection.create(state.doc, state.selection.anchor, target);
  return nearest(state, target, d);
}

/** Reads the page's selection into the editor state at once (the toolkit would wait for an event). */
function readPageSelection(view: EditorView, sel: globalThis.Selection): boolean {
  if (!sel.anchorNode || !sel.focusNode) return false;
  let anchor: number;
  let head: number;
  try {
    anchor = view.posAtDOM(sel.anchorNode, sel.anchorOffset);
    head = view.posAtDOM(sel.focusNode, sel.focusOffset);
  } catch {
    return false;
  }
  const state = view.state;
  const $head = state.doc.resolve(clamp(head, state));
  const next = sel.isCollapsed ? Selection.near($head) : TextSelection.between(state.doc.resolve(clamp(anchor, state)), $head);
  if (!next.eq(state.selection)) view.dispatch(state.tr.setSelection(next).scrollIntoView());
  return true;
}

/** Whether two positions lie in the same column of the same line's layout text. */
function sameColumn(state: EditorState, a: number, b: number): boolean {
  const cols = columnStarts(state.doc, a);
  if (!cols || a < cols.colStarts[0] || b < cols.colStarts[0] || b > cols.contentEnd) return false;
  const index = (pos: number) => {
    let c = 0;
    for (let i = 0; i < cols.colStarts.length; i++) if (cols.colStarts[i] <= pos) c = i;
    return c;
  };
  const $a = state.doc.resolve(a);
  const $b = state.doc.resolve(b);
  return $a.parent === $b.parent && index(a) === index(b);
}

/** Left (forward: next column) and Right (backward: previous column). */
export function moveByColumn(forward: boolean, extend: boolean): Command {
  return (state, dispatch, view) => {
    const jump = jumpAcrossPageBreak(state, forward, extend);
    if (jump) {
      dispatch?.(state.tr.setSelection(jump).scrollIntoView());
      return true;
    }
    if (!view) return false;
    const sel = view.dom.ownerDocument.getSelection();
    if (!sel || !sel.focusNode) return false;
    if (!dispatch) return true;
    const h = state.selection.head;
    sel.modify(extend ? "extend" : "move", forward ? "forward" : "backward", "line");
    readPageSelection(view, sel);
    const now = view.state;
    // In the script's last column WebKit runs to the column's end instead of refusing the move.
    if (now.selection.head === h || sameColumn(now, h, now.selection.head)) {
      const d: Dir = forward ? 1 : -1;
      const target = select(now, now.selection.anchor, nearest(now, stepFrom(now, h, d), d), extend);
      view.dispatch(now.tr.setSelection(target).scrollIntoView());
    }
    return true;
  };
}

/**
 * The bounds of the caret's column. A caret exactly on a column boundary belongs to the earlier
 * column; at the very start of the line there is none before it, and the first column is taken.
 */
export function columnBounds(state: EditorState): { from: number; to: number } | null {
  const $head = state.selection.$head;
  if (!$head.parent.isTextblock) return null;
  const head = $head.pos;
  const cols = columnStarts(state.doc, head);
  if (!cols || $head.start() !== cols.colStarts[0]) return { from: $head.start(), to: $head.end() };
  const starts = cols.colStarts;
  let c = 0;
  for (let i = 0; i < starts.length; i++) if (starts[i] < head) c = i;
  return { from: starts[c], to: starts[c + 1] ?? cols.contentEnd };
}

/** Shift-Mod-Up / Shift-Mod-Down: select to the start or end of the caret's column. */
export function selectToColumnEdge(edge: "start" | "end"): Command {
  return (state, dispatch) => {
    const bounds = columnBounds(state);
    if (!bounds) return false;
    const target = edge === "start" ? bounds.from : bounds.to;
    dispatch?.(state.tr.setSelection(TextSelection.create(state.doc, state.selection.anchor, target)).scrollIntoView());
    return true;
  };
}

/** The arrow keys of vertical writing. */
export function verticalKeymap(): Plugin {
  return keymap({
    ArrowUp: moveByChar(-1, false),
    ArrowDown: moveByChar(1, false),
    "Shift-ArrowUp": moveByChar(-1, true),
    "Shift-ArrowDown": moveByChar(1, true),
    ArrowLeft: moveByColumn(true, false),
    ArrowRight: moveByColumn(false, false),
    "Shift-ArrowLeft": moveByColumn(true, true),
    "Shift-ArrowRight": moveByColumn(false, true),
    "Shift-Mod-ArrowUp": selectToColumnEdge("start"),
    "Shift-Mod-ArrowDown": selectToColumnEdge("end"),
  });
}
