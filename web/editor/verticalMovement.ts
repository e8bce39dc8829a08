// Arrow keys for vertical writing from right to left: Up and Down move along the column, Left to the
// next column and Right to the previous one. The toolkit's own arrows assume horizontal lines.

import { keymap } from "prosemirror-keymap";
import type { ResolvedPos } from "prosemirror-model";
import { type Command, type EditorState, type Plugin, Selection, TextSelection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";

export type MoveMode = "move" | "extend";
export type ColumnDirection = "forward" | "backward";

/** Where a column move goes when the web view's own movement would go wrong (a page break inside a line). */
export type ColumnJump = (state: EditorState, direction: ColumnDirection, mode: MoveMode) => Selection | null;

/** The bounds of the caret's column for selecting to its edges. */
export type ColumnBounds = (state: EditorState) => { start: number; end: number } | null;

export interface VerticalKeymapOptions {
  jump?: ColumnJump;
  columnBounds?: ColumnBounds;
}

/** The closest caret position from `pos` going in direction `dir`, or the other way when there is none. */
export function nearestCaret($pos: ResolvedPos, dir: 1 | -1): Selection {
  return Selection.findFrom($pos, dir, true) ?? Selection.findFrom($pos, -dir as 1 | -1, true) ?? Selection.near($pos, dir);
}

function clamp(n: number, lo: number, hi: number): number {
  return Math.max(lo, Math.min(hi, n));
}

/** One character along the column; always handled. */
export function moveByChar(d: 1 | -1, mode: MoveMode): Command {
  return (state, dispatch) => {
    const sel = state.selection;
    let next: Selection;
    if (mode === "move" && !sel.empty) {
      next = nearestCaret(state.doc.resolve(d < 0 ? sel.from : sel.to), d);
    } else {
      const q = clamp(sel.head + d, 0, state.doc.content.size);
      const target = nearestCaret(state.doc.resolve(q), d);
      next = mode === "extend" ? TextSelection.create(state.doc, sel.anchor, target.head) : target;
    }
    dispatch?.(state.tr.setSelection(next).scrollIntoView());
    return true;
  };
}

/** The page selection's focus as a document position, or null when it lies outside the editor. */
function domHead(view: EditorView): number | null {
  const s = view.dom.ownerDocument.getSelection();
  if (!s?.focusNode || !view.dom.contains(s.focusNode)) return null;
  try {
    return view.posAtDOM(s.focusNode, s.focusOffset);
  } catch {
    return null;
  }
}

/** One column forward (to the left) or backward, through the web view's own line movement. */
export function moveByColumn(direction: ColumnDirection, mode: MoveMode, jump?: ColumnJump): Command {
  return (state, dispatch, view) => {
    const jumped = jump?.(state, direction, mode);
    if (jumped) {
      dispatch?.(state.tr.setSelection(jumped).scrollIntoView());
      return true;
    }
    if (!view) return false;
    const page = view.dom.ownerDocument.getSelection();
    if (!page?.focusNode || typeof page.modify !== "function") return false;
    const h = state.selection.head;
    page.modify(mode, direction, "line");
    const head = domHead(view);
    let next: Selection | null = null;
    if (head !== null && head !== h) {
      next = mode === "extend" ? TextSelection.create(state.doc, state.selection.anchor, head) : TextSelection.create(state.doc, head);
    } else {
      // The web view could not move (the last column): one position instead.
      const d = direction === "forward" ? 1 : -1;
      const target = nearestCaret(state.doc.resolve(clamp(h + d, 0, state.doc.content.size)), d);
      next = mode === "extend" ? TextSelection.create(state.doc, state.selection.anchor, target.head) : target;
    }
    view.dispatch(view.state.tr.setSelection(next).scrollIntoView());
    return true;
  };
}

/** The caret's textblock as the column, where no layout says otherwise. */
function textblockBounds(state: EditorState): { start: number; end: number } | null {
  const $head = state.selection.$head;
  if (!$head.parent.isTextblock) return null;
  return { start: $head.start(), end: $head.end() };
}

/** Selects from the anchor to the start or end of the caret's column. */
export function selectToColumnEdge(edge: "start" | "end", bounds: ColumnBounds = textblockBounds): Command {
  return (state, dispatch) => {
    if (!state.selection.$head.parent.isTextblock) return false;
    const b = bounds(state) ?? textblockBounds(state);
    if (!b) return false;
    dispatch?.(state.tr.setSelection(TextSelection.create(state.doc, state.selection.anchor, edge === "start" ? b.start : b.end)).scrollIntoView());
    return true;
  };
}

/** The vertical arrow keys. */
export function verticalKeymap(options: VerticalKeymapOptions = {}): Plugin {
  return keymap({
    ArrowUp: moveByChar(-1, "move"),
    ArrowDown: moveByChar(1, "move"),
    "Shift-ArrowUp": moveByChar(-1, "extend"),
    "Shift-ArrowDown": moveByChar(1, "extend"),
    ArrowLeft: moveByColumn("forward", "move", options.jump),
    ArrowRight: moveByColumn("backward", "move", options.jump),
    "Shift-ArrowLeft": moveByColumn("forward", "extend", options.jump),
    "Shift-ArrowRight": moveByColumn("backward", "extend", options.jump),
    "Shift-Mod-ArrowUp": selectToColumnEdge("start", options.columnBounds),
    "Shift-Mod-ArrowDown": selectToColumnEdge("end", options.columnBounds),
  });
}

