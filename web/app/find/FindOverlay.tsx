import type { RefObject } from "react";
import type { EditorHandle } from "../../editor/editorHandle";
import { appStore, useAppStore } from "../../store";
import { FindBar } from "./FindBar";

/** The find bar while the store says it is open, wired to the script editor. */
export function FindOverlay({ editor }: { editor: RefObject<EditorHandle | null> }) {
  const open = useAppStore((s) => s.openSearch);
  if (!open) return null;
  const replaceTerm = () => appStore.getState().replaceTerm;
  return (
    <FindBar
      onNext={() => editor.current?.searchStep(1)}
      onPrev={() => editor.current?.searchStep(-1)}
      onReplace={() => editor.current?.searchReplace(replaceTerm())}
      onReplaceAll={() => editor.current?.searchReplaceAll(replaceTerm())}
      onClose={() => {
        appStore.getState().setFind({ openSearch: false });
        editor.current?.focus();
      }}
    />
  );
}
