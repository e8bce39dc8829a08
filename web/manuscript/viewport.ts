// Which pages are near the screen: the page layout draws speaker-name geometry only there.

import { sheetPitch } from "./grid";

/** Pages drawn in full on either side of the visible ones. */
const MARGIN_PAGES = 2;

/**
 * The pages to lay out in full for a visible span [left, right] of the editor, in unzoomed px from
 * its left edge, with `width` its layout width: the visible pages and two more on each side. Pages
 * run from the right edge, so the first page is the one nearest `right`.
 */
export function viewportPages(width: number, left: number, right: number): { first: number; last: number } {
  return {
    first: Math.max(0, Math.floor((width - right) / sheetPitch) - MARGIN_PAGES),
    last: Math.floor((width - left) / sheetPitch) + MARGIN_PAGES,
  };
}
