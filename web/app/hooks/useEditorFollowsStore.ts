// The script editor is driven through its handle: a new document, the find term and the highlighted
// characters go from the store to the editor.

import { type RefObject, useEffect } from "react";
import type { EditorHandle } from "../../editor/editorHandle";
import { assignHighlightColors } from "../../manuscript/derived";
import { appStore, useAppStore } from "../../store";

export function useEditorFollowsStore(editor: RefObject<EditorHandle | null>): void {
  const docLoadId = useAppStore((s) => s.docLoadId);
  const openSearch = useAppStore((s) => s.openSearch);
  const searchTerm = useAppStore((s) => s.searchTerm);
  const highlightedCharacters = useAppStore((s) => s.highlightedCharacters);

  // A new document in the store goes to the editor, which starts a fresh history.
  useEffect(() => {
    editor.current?.setText(appStore.getState().text);
  }, [editor, docLoadId]);

  useEffect(() => {
    if (openSearch) editor.current?.searchSetTerm(searchTerm);
    else editor.current?.searchClear();
  }, [editor, openSearch, searchTerm]);

  useEffect(() => {
    editor.current?.setCharacterHighlights(assignHighlightColors(highlightedCharacters));
  }, [editor, highlightedCharacters]);
}
