// The script editor's handle while it is mounted, for code outside the component tree that drives it.

import type { EditorHandle } from "./editorHandle";

let current: EditorHandle | null = null;

/** Records the mounted editor's handle; null when it goes. */
export function setCurrentEditor(handle: EditorHandle | null): void {
  current = handle;
}

/** The mounted editor's handle, or null. */
export function currentEditor(): EditorHandle | null {
  return current;
}
