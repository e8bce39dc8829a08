// Formatting of a title-page line, and what the toolbar shows about its selection.

import { toggleMark } from "prosemirror-commands";
import type { Mark, MarkType } from "prosemirror-model";
import type { Command, EditorState } from "prosemirror-state";
import type { FormatMark } from "../model/body";
import { isSafeColor } from "../manuscript/color";
import { CoverLineSchema as schema } from "../manuscript/coverLine";
import type { EditorContext } from "./editorContext";

/** Bold, italic, underline or strike-through on the range, or on what is typed next. */
export function toggleCoverMark(name: FormatMark): Command {
  return toggleMark(schema.marks[name]);
}

/** Tate-chu-yoko on a selection of ASCII text only. */
export const toggleCoverTcy: Command = (state, dispatch) => {
  const { from, to, empty } = state.selection;
  if (empty) return false;
  if (/[^\u0000-\u007F]/.test(state.doc.textBetween(from, to, ""))) return false;
  return toggleMark(schema.marks.tcy)(state, dispatch);
};

/** The colour of the range, or of what is typed next. */
export function setCoverColor(color: string): Command {
  return (state, dispatch) => {
    // An unsafe value would be dropped when drawn; storing it would only hide that.
    if (!isSafeColor(color)) return true;
    if (dispatch) {
      const mark = schema.marks.textColor.create({ color: color.trim() });
      const { from, to, empty } = state.selection;
      dispatch(empty ? state.tr.addStoredMark(mark) : state.tr.addMark(from, to, mark));
    }
    return true;
  };
}

/** Removes the colour from the range, or from what is typed next. */
export const clearCoverColor: Command = (state, dispatch) => {
  if (dispatch) {
    const { from, to, empty } = state.selection;
    const type = schema.marks.textColor;
    dispatch(empty ? state.tr.removeStoredMark(type) : state.tr.removeMark(from, to, type));
  }
  return true;
};

/** A ruby reading over the range. */
export function setCoverRuby(reading: string): Command {
  return (state, dispatch) => {
    const { from, to, empty } = state.selection;
    if (empty || reading === "") return false;
    dispatch?.(state.tr.removeMark(from, to, schema.marks.ruby).addMark(from, to, schema.marks.ruby.create({ text: reading })));
    return true;
  };
}

/** Removes ruby from the range. */
export const clearCoverRuby: Command = (state, dispatch) => {
  const { from, to, empty } = state.selection;
  if (empty) return false;
  dispatch?.(state.tr.removeMark(from, to, schema.marks.ruby));
  return true;
};

/** With a caret, whether the mark is stored (or, when none are, at the caret); with a range, whether any of it has it. */
export function coverMarkActive(state: EditorState, name: FormatMark | "tcy"): boolean {
  const mark = schema.marks[name];
  const { from, to, empty, $from } = state.selection;
  if (empty) return mark.isInSet(state.storedMarks ?? $from.marks()) !== undefined;
  return state.doc.rangeHasMark(from, to, mark);
}

function findMark(marks: readonly Mark[], type: MarkType): Mark | undefined {
  return marks.find((m) => m.type === type);
}

/** The toolbar's view of a line's selection. */
export function coverEditorContext(state: EditorState): EditorContext {
  const { from, to, empty, $from } = state.selection;
  const startMarks = empty ? (state.storedMarks ?? $from.marks()) : ($from.nodeAfter?.isText ? $from.nodeAfter.marks : $from.marks());
  const color = findMark(startMarks, schema.marks.textColor);
  const ruby = findMark(startMarks, schema.marks.ruby);
  return {
    marks: {
      bold: coverMarkActive(state, "bold"),
      italic: coverMarkActive(state, "italic"),
      underline: coverMarkActive(state, "underline"),
      strike: coverMarkActive(state, "strike"),
    },
    lineType: "action",
    color: color ? String(color.attrs.color) : null,
    ruby: ruby ? String(ruby.attrs.text) : null,
    hasSelection: !empty,
    selectedText: empty ? "" : state.doc.textBetween(from, to, ""),
  };
}

// Matched by physical key so that the shortcuts work with any keyboard layout.
const coverFormatKeys: Readonly<Record<string, { shift: boolean; command: Command }>> = {
  KeyB: { shift: false, command: toggleCoverMark("bold") },
  KeyI: { shift: false, command: toggleCoverMark("italic") },
  KeyU: { shift: false, command: toggleCoverMark("underline") },
  KeyX: { shift: true, command: toggleCoverMark("strike") },
  KeyH: { shift: true, command: toggleCoverTcy },
};

/** The formatting command a key-down asks for (Cmd or Ctrl held), or null; never during a composition. */
export function coverFormatKey(event: KeyboardEvent): Command | null {
  if (!(event.metaKey || event.ctrlKey) || event.altKey || event.isComposing || event.keyCode === 229) return null;
  const entry = coverFormatKeys[event.code];
  return entry && entry.shift === event.shiftKey ? entry.command : null;
}
