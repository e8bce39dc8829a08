// Measuring hooks for browser drivers: development builds, builds made with VITE_QRL_BENCH=1, and
// any page under WebDriver control (the end-to-end tests and benchmarks drive the real program).

import { type RefObject, useEffect } from "react";
import { createEditorBench } from "../../editor/editorBench";
import { createFindBench } from "../find/findBench";
import type { EditorHandle } from "../../editor/editorHandle";
import { appStore } from "../../store";

export function useEditorBenchHooks(editor: RefObject<EditorHandle | null>): void {
  useEffect(() => {
    const wanted = import.meta.env.DEV || import.meta.env.VITE_QRL_BENCH === "1" || navigator.webdriver === true;
    if (!wanted) return;
    window.__qrlEditorBench = createEditorBench(
      () => editor.current,
      () => appStore.getState().docDerived?.pageCount ?? 1,
    );
    window.__qrlFindBench = createFindBench(() => editor.current);
    return () => {
      delete window.__qrlFindBench;
      delete window.__qrlEditorBench;
    };
  }, [editor]);
}
