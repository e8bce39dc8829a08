// The editor's width from its page count, for the live editor and the comparison pane alike: lines
// beyond the pages drawn take no room, so a width read back from the DOM would be too small.

import { editorWidthForPages } from "../manuscript/grid";

/**
 * Sets the container to the width of `pageCount` pages and the editable root to fill it; writes only
 * a change. The root's own style is written once: any change to it makes the engine restyle every
 * line of the script (20-35 ms at 200 pages), which a page gained while typing would pay.
 */
export function sizeEditorToPages(container: HTMLElement, root: HTMLElement, pageCount: number): void {
  const width = `${editorWidthForPages(pageCount)}px`;
  if (container.style.width !== width) container.style.width = width;
  if (root.style.width !== "100%") root.style.width = "100%";
}
