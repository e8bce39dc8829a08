// Renaming a character: the speakers change at once, and the narrative only when the writer agrees;
// the places changed there stay marked until the writer clears them.

import { type RefObject, useCallback, useState } from "react";
import type { EditorHandle } from "../../editor/editorHandle";

export interface RenameQuestion {
  oldName: string;
  newName: string;
  count: number;
}

export interface RenameFlow {
  onRenameCharacter(oldName: string, next: string): void;
  question: RenameQuestion | null;
  confirm(): void;
  cancel(): void;
  /** Whether the button that clears the change marks shows. */
  changesShown: boolean;
  clearChanges(): void;
}

export function useRenameFlow(editor: RefObject<EditorHandle | null>): RenameFlow {
  const [question, setQuestion] = useState<RenameQuestion | null>(null);
  const [changesShown, setChangesShown] = useState(false);

  const onRenameCharacter = useCallback(
    (oldName: string, next: string) => {
      const ed = editor.current;
      if (!ed) return;
      ed.renameCharacter(oldName, next);
      const count = ed.countNameInNarrative(oldName);
      if (count > 0) setQuestion({ oldName, newName: next, count });
    },
    [editor],
  );

  const confirm = useCallback(() => {
    setQuestion((q) => {
      if (q) {
        editor.current?.replaceNameInNarrative(q.oldName, q.newName);
        setChangesShown(true);
      }
      return null;
    });
  }, [editor]);

  const cancel = useCallback(() => setQuestion(null), []);

  const clearChanges = useCallback(() => {
    editor.current?.clearRenameHighlight();
    setChangesShown(false);
  }, [editor]);

  return { onRenameCharacter, question, confirm, cancel, changesShown, clearChanges };
}
