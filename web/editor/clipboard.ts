// Copying whole lines, pasting from other applications and pasting as plain text.

import { Fragment, Slice } from "prosemirror-model";
import { TextSelection, type EditorState } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { currentLineType, sliceFromPlainText } from "../manuscript/convert";

/**
 * The copied slice: a whole action or scene line, or a whole dialogue, travels closed, so pasting
 * it inserts a line of the same type and variant instead of bare text.
 */
export function copyWholeLine(state: EditorState, slice: Slice): Slice {
  const { selection } = state;
  if (selection.empty || !(selection instanceof TextSelection)) return slice;
  const { $from, $to } = selection;
  if ($from.depth < 1 || $to.depth < 1) return slice;
  const line = $from.node(1);
  if ($from.before(1) !== $to.before(1)) return slice;

  if (line.type.name === "action" || line.type.name === "scene") {
    if ($from.parentOffset === 0 && $to.parentOffset === $to.parent.content.size) {
      return new Slice(Fragment.from(line), 0, 0);
    }
    return slice;
  }
  if (line.type.name === "dialog" && $from.depth === 2 && $to.depth === 2) {
    const toEndOfSpeech = $to.parent.type.name === "dialogBody" && $to.parentOffset === $to.parent.content.size;
    const fromSpeechStart = $from.parent.type.name === "dialogBody" && $from.parentOffset === 0;
    const fromNameStart = $from.parent.type.name === "dialogCharacter" && $from.parentOffset === 0;
    if (toEndOfSpeech && (fromSpeechStart || fromNameStart)) return new Slice(Fragment.from(line), 0, 0);
  }
  return slice;
}

/** Line type of the textblock holding the selection's start. */
function caretLineType(state: EditorState) {
  return currentLineType(state.selection.$from.parent.type.name);
}

/** Pastes text as it is, every line a line of the caret's type; markers are not read. */
export function pastePlainText(view: EditorView, text: string): void {
  if (!text) return;
  view.focus();
  const slice = sliceFromPlainText(text, caretLineType(view.state), false);
  view.dispatch(view.state.tr.replaceSelection(slice).scrollIntoView());
}

/**
 * The editor's paste: its own content (this editor or the comparison pane) keeps lines and
 * formatting through the toolkit; text from elsewhere has its scene marks and dialogue read.
 */
export function handlePaste(view: EditorView, event: ClipboardEvent): boolean {
  const data = event.clipboardData;
  if (!data) return false;
  if (data.getData("text/html").includes("data-pm-slice")) return false;
  const text = data.getData("text/plain");
  if (!text) return false;
  const slice = sliceFromPlainText(text, caretLineType(view.state), true);
  view.dispatch(view.state.tr.replaceSelection(slice).scrollIntoView());
  return true;
}
