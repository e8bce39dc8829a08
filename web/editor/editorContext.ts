// What the toolbar shows about the selection: marks, line type, colour, ruby.

import type { Mark, MarkType } from "prosemirror-model";
import type { EditorState } from "prosemirror-state";
import type { BlockType } from "../model/body";
import { currentLineType } from "../manuscript/convert";

/** The toolbar's snapshot of the selection, reported by the script editor and the title-page lines. */
export interface EditorContext {
  marks: { bold: boolean; italic: boolean; underline: boolean; strike: boolean };
  lineType: BlockType;
  color: string | null;
  ruby: string | null;
  hasSelection: boolean;
  selectedText: string;
}

/** The context before any editor has reported. */
export const defaultEditorContext: EditorContext = Object.freeze({
  marks: Object.freeze({ bold: false, italic: false, underline: false, strike: false }),
  lineType: "action",
  color: null,
  ruby: null,
  hasSelection: false,
  selectedText: "",
}) as EditorContext;

const toggleMarks = ["bold", "italic", "underline", "strike"] as const;

/** Two contexts are equal when every field is. */
export function contextsEqual(a: EditorContext, b: EditorContext): boolean {
  return (
    a.lineType === b.lineType &&
    a.color === b.color &&
    a.ruby === b.ruby &&
    a.hasSelection === b.hasSelection &&
    a.selectedText === b.selectedText &&
    toggleMarks.every((m) => a.marks[m] === b.marks[m])
  );
}

function findMark(marks: readonly Mark[], type: MarkType | undefined): Mark | undefined {
  return type ? marks.find((m) => m.type === type) : undefined;
}

/** The context of a state's selection. */
export function readEditorContext(state: EditorState): EditorContext {
  const { selection, doc, schema } = state;
  const { from, to, empty, $from } = selection;
  // With a caret the stored marks, when set, are what the next keystroke types.
  const caretMarks = empty ? (state.storedMarks ?? $from.marks()) : null;
  // A range reads its first character: a ruby or colour that starts exactly there counts.
  const startMarks = empty
    ? (state.storedMarks ?? $from.marks())
    : ($from.nodeAfter?.isText ? $from.nodeAfter.marks : $from.marks());

  const has = (name: (typeof toggleMarks)[number]): boolean => {
    const type = schema.marks[name];
    if (!type) return false;
    if (caretMarks) return type.isInSet(caretMarks) !== undefined;
    return doc.rangeHasMark(from, to, type);
  };

  const colorMark = findMark(startMarks, schema.marks.textColor);
  const rubyMark = findMark(startMarks, schema.marks.ruby);
  return {
    marks: { bold: has("bold"), italic: has("italic"), underline: has("underline"), strike: has("strike") },
    lineType: $from.depth >= 1 ? currentLineType($from.node(1).type.name) : "action",
    color: colorMark ? String(colorMark.attrs.color) : null,
    ruby: rubyMark ? String(rubyMark.attrs.text) : null,
    hasSelection: !empty,
    selectedText: empty ? "" : doc.textBetween(from, to, ""),
  };
}

/** With a caret: whether the text just before or just after it carries the mark. False with a range. */
export function markAtCaret(state: EditorState, mark: string): boolean {
  const { selection, schema } = state;
  const type = schema.marks[mark];
  if (!selection.empty || !type) return false;
  const { nodeBefore, nodeAfter } = selection.$from;
  return (
    (nodeBefore?.isText === true && type.isInSet(nodeBefore.marks) !== undefined) ||
    (nodeAfter?.isText === true && type.isInSet(nodeAfter.marks) !== undefined)
  );
}
