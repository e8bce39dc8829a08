// Entry of "/bench-hooks.js": a browser driver imports it into the running page to measure the
// editor. It shares the page's modules (the build splits them into a common chunk), so it reaches the
// page's own store and editor; the product never loads it.

import { currentEditor } from "../editor/currentEditor";
import { appStore } from "../store";
import { createDraftBench } from "./draftBench";
import { createEditorBench } from "./editorBench";
import { createFindBench } from "./findBench";
import { installImeProbe } from "./imeProbe";
import { createProgramKeyTarget } from "./programKeyBench";

// Installed once the editor is mounted, so a driver that sees the hooks may use them at once.
function install(): void {
  if (currentEditor() === null) {
    setTimeout(install, 20);
    return;
  }
  window.__qrlFindBench = createFindBench(currentEditor);
  window.__qrlDraftBench = createDraftBench();
  window.__qrlEditorBench = createEditorBench(currentEditor, () => appStore.getState().docDerived?.pageCount ?? 1);
  window.__qrlKeyBench = createProgramKeyTarget(currentEditor, () => appStore.getState().text);
  installImeProbe();
}

install();
