// The methods through which the frame drives the script editor, and the speaker renames they run.

import type { EditorState, Transaction } from "prosemirror-state";
import type { BlockType, FormatMark } from "../model/body";
import { splitSpeakerSuffix } from "../model/records";

/** What the frame may ask of the script editor. Every method does nothing before the editor is mounted. */
export interface EditorHandle {
  setText(text: string): void;
  focus(): void;
  toggleDecoration(mark: FormatMark): void;
  setColor(color: string): void;
  clearColor(): void;
  toggleTcy(): void;
  setRuby(reading: string): void;
  clearRuby(): void;
  setLineType(type: BlockType): void;
  insertSnippet(type: BlockType, text: string): void;
  pastePlain(text: string): void;
  goToBlock(index: number): void;
  renameCharacter(oldName: string, newName: string): void;
  refreshAutocomplete(): void;
  countSuffixUsage(suffix: string): number;
  renameSuffix(oldSuffix: string, newSuffix: string): void;
  countNameInNarrative(name: string): number;
  replaceNameInNarrative(name: string, newName: string): void;
  clearRenameHighlight(): void;
  setCharacterHighlights(list: ReadonlyArray<{ name: string; color: string }>): void;
  searchSetTerm(term: string): void;
  searchStep(dir: 1 | -1): void;
  searchReplace(replacement: string): void;
  searchReplaceAll(replacement: string): void;
  searchClear(): void;
}

/** Calls `f` for every speaker name of the document: its text and the range it occupies. */
function eachSpeaker(state: EditorState, f: (name: string, from: number, to: number) => void): void {
  state.doc.forEach((line, offset) => {
    if (line.type.name !== "dialog") return;
    const name = line.child(0);
    const from = offset + 2;
    f(name.textContent, from, from + name.content.size);
  });
}

/** Replaces speaker names in one transaction; null when no name changes. */
function renameSpeakers(state: EditorState, rename: (name: string) => string | null): Transaction | null {
  const edits: Array<{ from: number; to: number; text: string }> = [];
  eachSpeaker(state, (name, from, to) => {
    const next = rename(name);
    if (next !== null && next !== name) edits.push({ from, to, text: next });
  });
  if (edits.length === 0) return null;
  const tr = state.tr;
  // From the end backwards, so earlier positions stay valid.
  for (let i = edits.length - 1; i >= 0; i--) {
    const { from, to, text } = edits[i];
    if (text) tr.replaceWith(from, to, state.schema.text(text));
    else tr.delete(from, to);
  }
  return tr;
}

/**
 * Renames every speaker whose base name (suffix taken off) is `oldName` to `newName`, keeping the
 * suffix; null when the rename does not apply or matches nothing.
 */
export function renameCharacterTr(
  state: EditorState,
  oldName: string,
  newName: string,
  suffixes: readonly string[],
): Transaction | null {
  if (!newName || newName === oldName) return null;
  return renameSpeakers(state, (name) => {
    const { base, suffix } = splitSpeakerSuffix(name, suffixes);
    return base === oldName ? newName + suffix : null;
  });
}

/** Speaker names longer than the suffix that end with it; 0 for an empty suffix. */
export function countSuffixUsage(state: EditorState, suffix: string): number {
  if (!suffix) return 0;
  let n = 0;
  eachSpeaker(state, (name) => {
    if (name.length > suffix.length && name.endsWith(suffix)) n++;
  });
  return n;
}

/**
 * Replaces the ending `oldSuffix` by `newSuffix` (empty: removed) in every speaker name longer than
 * it; null when the rename does not apply or matches nothing.
 */
export function renameSuffixTr(state: EditorState, oldSuffix: string, newSuffix: string): Transaction | null {
  if (!oldSuffix || oldSuffix === newSuffix) return null;
  return renameSpeakers(state, (name) =>
    name.length > oldSuffix.length && name.endsWith(oldSuffix) ? name.slice(0, -oldSuffix.length) + newSuffix : null,
  );
}
