// The editing vocabulary of the manuscript: line types, formatting, tate-chu-yoko, ruby, snippets,
// and the screenplay's own Enter, Backspace and Tab. Commands follow the toolkit's convention:
// (state, dispatch?) → whether they apply; a refused command changes nothing.

import { toggleMark } from "prosemirror-commands";
import type { MarkType, Node as PMNode } from "prosemirror-model";
import { type Command, type EditorState, Selection, TextSelection, type Transaction } from "prosemirror-state";
import { type BlockType, type FormatMark, nextSceneVariant, type SceneVariant } from "../model/body";
import { isSafeColor } from "../manuscript/color";
import { currentLineType } from "../manuscript/convert";
import { ScreenplaySchema as schema } from "../manuscript/schema";


/** Toggles a format mark: in the stored marks with a caret, over the range otherwise. */
export function toggleFormatCommand(mark: FormatMark): Command {
  return toggleMark(schema.marks[mark]);
}

/** Sets the text colour of the range, or of what is typed next. Refuses a value that is not a colour. */
export function setColorCommand(color: string): Command {
  return (state, dispatch) => {
    if (!isSafeColor(color)) return false;
    if (dispatch) {
      const mark = schema.marks.textColor.create({ color: color.trim() });
      const { from, to, empty } = state.selection;
      const tr = state.tr;
      if (empty) tr.addStoredMark(mark);
      else tr.addMark(from, to, mark);
      dispatch(tr);
    }
    return true;
  };
}

/** Removes the text colour from the range, or from what is typed next. */
export const clearColorCommand: Command = (state, dispatch) => {
  if (dispatch) {
    const { from, to, empty } = state.selection;
    const tr = state.tr;
    if (empty) tr.removeStoredMark(schema.marks.textColor);
    else tr.removeMark(from, to, schema.marks.textColor);
    dispatch(tr);
  }
  return true;
};

function withCaretAtEnd(dispatch: ((tr: Transaction) => void) | undefined, to: number) {
  return dispatch && ((tr: Transaction) => dispatch(tr.setSelection(TextSelection.create(tr.doc, to))));
}

/** Sets or clears tate-chu-yoko on a selection of ASCII text; the caret goes to the range's end. */
export const toggleTcyCommand: Command = (state, dispatch) => {
  const { from, to, empty } = state.selection;
  if (empty) return false;
  const text = state.doc.textBetween(from, to, "");
  if (!/^[\u0000-\u007F]+$/.test(text)) return false;
  return toggleMark(schema.marks.tcy)(state, withCaretAtEnd(dispatch, to));
};

function markRange(state: EditorState, type: MarkType, attrs: Record<string, unknown> | null, dispatch?: (tr: Transaction) => void) {
  const { from, to } = state.selection;
  if (dispatch) {
    const tr = state.tr;
    if (attrs) tr.addMark(from, to, type.create(attrs));
    else tr.removeMark(from, to, type);
    dispatch(tr.setSelection(TextSelection.create(tr.doc, to)));
  }
  return true;
}

/** Gives the selected text a ruby reading, replacing any earlier one. */
export function setRubyCommand(reading: string): Command {
  return (state, dispatch) => {
    if (state.selection.empty || !reading) return false;
    return markRange(state, schema.marks.ruby, { text: reading }, dispatch);
  };
}

/** Removes ruby from the selected text. */
export const clearRubyCommand: Command = (state, dispatch) => {
  if (state.selection.empty) return false;
  return markRange(state, schema.marks.ruby, null, dispatch);
};

// ---- Lines ----

/** The plain text of a line: a dialogue's speaker name directly followed by its speech. */
export function blockPlainText(line: PMNode): string {
  if (line.type.name === "dialog") return line.child(0).textContent + line.child(1).textContent;
  return line.textContent;
}

/** A new unformatted line; a dialogue gets an empty speaker name and `text` as its speech. */
export function makeBlock(type: BlockType, text: string): PMNode {
  const content = text ? schema.text(text) : null;
  if (type === "dialog") {
    return schema.nodes.dialog.create(null, [schema.nodes.dialogCharacter.create(), schema.nodes.dialogBody.create(null, content)]);
  }
  return schema.nodes[type].create(null, content);
}

// Where the caret goes in a freshly made line at `pos`: a dialogue's name start, else the line's end.
function caretInNewLine(line: PMNode, pos: number): number {
  return line.type.name === "dialog" ? pos + 2 : pos + line.nodeSize - 1;
}

/** Changes the line's type, keeping only its plain text. */
export function setLineTypeCommand(type: BlockType): Command {
  return (state, dispatch) => {
    const { $from } = state.selection;
    if ($from.depth < 1) return false;
    const line = $from.node(1);
    if (currentLineType(line.type.name) === type) return true;
    if (dispatch) {
      const pos = $from.before(1);
      const made = makeBlock(type, blockPlainText(line));
      const tr = state.tr.replaceWith(pos, pos + line.nodeSize, made);
      tr.setSelection(TextSelection.create(tr.doc, caretInNewLine(made, pos)));
      dispatch(tr.scrollIntoView());
    }
    return true;
  };
}

/** Sets the variant of the scene heading at `pos`. */
export function setSceneVariant(pos: number, variant: SceneVariant): Command {
  return (state, dispatch) => {
    const node = state.doc.nodeAt(pos);
    if (!node || node.type !== schema.nodes.scene) return false;
    if (dispatch) dispatch(state.tr.setNodeMarkup(pos, null, { ...node.attrs, variant }));
    return true;
  };
}

/** Makes the line a scene heading, or steps a heading to its next variant. */
export const cycleSceneVariant: Command = (state, dispatch) => {
  const { $from } = state.selection;
  if ($from.depth < 1) return false;
  const line = $from.node(1);
  if (line.type !== schema.nodes.scene) return setLineTypeCommand("scene")(state, dispatch);
  return setSceneVariant($from.before(1), nextSceneVariant(line.attrs.variant as SceneVariant))(state, dispatch);
};

/** Inserts one line of `type` per line of `text` after the current line. */
export function insertSnippetCommand(type: BlockType, text: string): Command {
  return (state, dispatch) => {
    const { $from } = state.selection;
    if ($from.depth < 1) return false;
    if (dispatch) {
      const lines = text.split("\n").map((piece) => makeBlock(type, piece));
      const at = $from.after(1);
      const tr = state.tr.insert(at, lines);
      let caret: number;
      if (type === "dialog") caret = at + 2;
      else {
        const lastPos = at + lines.slice(0, -1).reduce((n, l) => n + l.nodeSize, 0);
        caret = caretInNewLine(lines[lines.length - 1], lastPos);
      }
      tr.setSelection(TextSelection.create(tr.doc, caret));
      dispatch(tr.scrollIntoView());
    }
    return true;
  };
}

// ---- Screenplay keys ----

function lineIsEmpty(line: PMNode): boolean {
  return line.content.size === 0 || (line.type.name === "dialog" && line.child(0).content.size + line.child(1).content.size === 0);
}

/** Enter: never splits a dialogue; always continues with an action line. */
export const enterCommand: Command = (state, dispatch) => {
  const sel = state.selection;
  if (!sel.empty || !(sel instanceof TextSelection)) return false;
  const $pos = sel.$from;
  if ($pos.depth < 1) return false;
  const line = $pos.node(1);
  const lineStart = $pos.before(1);
  const atLineStart =
    $pos.parentOffset === 0 &&
    (($pos.depth === 1 && line.type.name !== "dialog") || ($pos.depth === 2 && $pos.parent.type.name === "dialogCharacter"));
  if (atLineStart && !lineIsEmpty(line)) {
    if (dispatch) {
      const tr = state.tr.insert(lineStart, schema.nodes.action.create());
      tr.setSelection(TextSelection.create(tr.doc, tr.mapping.map($pos.pos, 1)));
      dispatch(tr.scrollIntoView());
    }
    return true;
  }
  if (dispatch) {
    const rest = $pos.parent.textBetween($pos.parentOffset, $pos.parent.content.size, "");
    const tr = state.tr.delete($pos.pos, $pos.end());
    const at = tr.mapping.map($pos.after(1));
    tr.insert(at, schema.nodes.action.create(null, rest ? schema.text(rest) : null));
    tr.setSelection(TextSelection.create(tr.doc, at + 1));
    dispatch(tr.scrollIntoView());
  }
  return true;
};

/** Backspace and Delete in a dialogue whose name and speech are both empty remove the whole line. */
export const removeEmptyDialog: Command = (state, dispatch) => {
  const sel = state.selection;
  if (!sel.empty) return false;
  const $pos = sel.$from;
  if ($pos.depth < 1) return false;
  const line = $pos.node(1);
  if (line.type !== schema.nodes.dialog || !lineIsEmpty(line)) return false;
  if (dispatch) {
    const start = $pos.before(1);
    const end = start + line.nodeSize;
    const tr = state.tr;
    if (state.doc.childCount === 1) {
      tr.replaceWith(start, end, schema.nodes.action.create());
      tr.setSelection(TextSelection.create(tr.doc, 1));
    } else {
      tr.delete(start, end);
      if (start > 0) {
        const prev = state.doc.child($pos.index(0) - 1);
        const caret = prev.type.name === "dialog" ? start - 2 : start - 1;
        tr.setSelection(TextSelection.create(tr.doc, caret));
      } else {
        tr.setSelection(Selection.findFrom(tr.doc.resolve(0), 1, true) ?? Selection.atStart(tr.doc));
      }
    }
    dispatch(tr.scrollIntoView());
  }
  return true;
};

/** Tab in a dialogue: from the name to the start of the speech, from anywhere else to the name. */
export const toggleNameSpeech: Command = (state, dispatch) => {
  const { $from } = state.selection;
  if ($from.depth < 1) return false;
  const line = $from.node(1);
  if (line.type !== schema.nodes.dialog) return false;
  if (dispatch) {
    const start = $from.before(1);
    const inName = $from.depth >= 2 && $from.parent.type.name === "dialogCharacter";
    const caret = inName ? start + 1 + line.child(0).nodeSize + 1 : start + 2;
    dispatch(state.tr.setSelection(TextSelection.create(state.doc, caret)).scrollIntoView());
  }
  return true;
};

/** Puts the caret at the start (`side` -1) or the end (`side` 1) of the script and scrolls there. */
export function caretToScriptEnd(side: -1 | 1): Command {
  return (state, dispatch) => {
    const sel = side < 0 ? Selection.atStart(state.doc) : Selection.atEnd(state.doc);
    dispatch?.(state.tr.setSelection(sel).scrollIntoView());
    return true;
  };
}
