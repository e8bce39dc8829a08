// The script editor is driven through its handle: a new document, the find term and the highlighted
// characters go from the store to the editor.

import { type RefObject, useEffect } from "react";
import type { EditorHandle } from "../../editor/editorHandle";
import { assignHighlightColors } from "../../manuscript/derived";
import { appStore, useAppStore } from "../../store";

/** Whether a node is part of the script editor. */
function inScript(node: Node | null): boolean {
  const el = node instanceof Element ? node : (node?.parentElement ?? null);
  return !!el?.closest(".qrl-prose--live");
}

/** Whether the focused element takes typed text of its own (a field, another editor, a dialog). */
function holdsTyping(el: Element | null): boolean {
  if (!el || el === document.body || inScript(el)) return false;
  if (el.closest("[role='dialog'], dialog")) return true;
  return el.matches("input, textarea, select") || (el instanceof HTMLElement && el.isContentEditable);
}

export function useEditorFollowsStore(editor: RefObject<EditorHandle | null>): void {
  const docLoadId = useAppStore((s) => s.docLoadId);
  const activeView = useAppStore((s) => s.activeView);
  const openSearch = useAppStore((s) => s.openSearch);
  const searchTerm = useAppStore((s) => s.searchTerm);
  const highlightedCharacters = useAppStore((s) => s.highlightedCharacters);

  // A new document in the store goes to the editor, which starts a fresh history. The writer then
  // types at its start at once, unless the script is hidden behind another view or a field or a
  // dialog holds the keyboard.
  useEffect(() => {
    const handle = editor.current;
    if (!handle) return;
    handle.setText(appStore.getState().text);
    if (appStore.getState().activeView === "body" && !holdsTyping(document.activeElement)) handle.focus();
  }, [editor, docLoadId]);

  // Another view hides the script: keys must not edit it unseen. The engine types into the text
  // the selection is in, whatever has the focus, so the selection leaves the script too (the
  // editor keeps its own). Back on the manuscript, the keys go to the caret again.
  useEffect(() => {
    const held = document.activeElement;
    if (activeView === "body") {
      if (!holdsTyping(held)) editor.current?.focus();
      return;
    }
    const selection = document.getSelection();
    if (selection && inScript(selection.anchorNode)) selection.removeAllRanges();
    if (held instanceof HTMLElement && inScript(held)) held.blur();
  }, [editor, activeView]);

  useEffect(() => {
    if (openSearch) editor.current?.searchSetTerm(searchTerm);
    else editor.current?.searchClear();
  }, [editor, openSearch, searchTerm]);

  useEffect(() => {
    editor.current?.setCharacterHighlights(assignHighlightColors(highlightedCharacters));
  }, [editor, highlightedCharacters]);
}
