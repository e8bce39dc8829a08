// The editor's width from its page count, for the live editor and the comparison pane alike: lines
// beyond the pages drawn take no room, so a width read back from the DOM would be too small.

import { editorWidthForPages } from "../manuscript/grid";

/** Sets the container and the editable root to the width of `pageCount` pages; writes only a change. */
export function sizeEditorToPages(container: HTMLElement, root: HTMLElement, pageCount: number): void {
  const width = `${editorWidthForPages(pageCount)}px`;
  if (container.style.width !== width) container.style.width = width;
  if (root.style.width !== width) root.style.width = width;
}
