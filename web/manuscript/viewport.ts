// Which pages are near the screen: the page layout draws speaker-name geometry only there.

import { sheetPitch } from "./grid";

/** Pages drawn in full on either side of the visible ones. */
const MARGIN_PAGES = 2;
/** Pages drawn in full beyond the margin the way the screen is moving. */
const AHEAD_PAGES = 4;

/** A run of pages, both ends included, counted from the first page. */
export interface PageSpan {
  first: number;
  last: number;
}

/**
 * The pages a visible span [left, right] of the editor shows, in unzoomed px from its left edge,
 * with `width` its layout width. Pages run from the right edge, so the first page is the one
 * nearest `right`.
 */
export function visiblePages(width: number, left: number, right: number): PageSpan {
  return {
    first: Math.max(0, Math.floor((width - right) / sheetPitch)),
    last: Math.floor((width - left) / sheetPitch),
  };
}

/** The pages to lay out in full for a visible span: the visible pages and two more on each side. */
export function viewportPages(width: number, left: number, right: number): PageSpan {
  const v = visiblePages(width, left, right);
  return { first: Math.max(0, v.first - MARGIN_PAGES), last: v.last + MARGIN_PAGES };
}

/**
 * The pages to draw in full as the screen moves from the pages drawn so far. They stay as they are
 * while a page of them is left on either side of the visible ones (or the script's start is in
 * them); otherwise the visible pages with the margin on each side and more pages ahead the way the
 * screen went. Redrawing the range costs a pass over every line of the script, so a steady scroll
 * redraws it every few pages rather than every frame.
 */
export function pagesToDraw(visible: PageSpan, drawn: PageSpan | null): PageSpan {
  if (drawn && (visible.first > drawn.first || drawn.first === 0) && visible.last < drawn.last) return drawn;
  const first = visible.first - MARGIN_PAGES;
  const last = visible.last + MARGIN_PAGES;
  if (!drawn) return { first: Math.max(0, first), last };
  // A jump (the caret sent far away, a resize) is no movement with a direction.
  const moved = visible.first <= drawn.last && visible.last >= drawn.first;
  const later = moved && visible.first > drawn.first && visible.last >= drawn.last;
  const earlier = moved && visible.last < drawn.last && visible.first <= drawn.first;
  return {
    first: Math.max(0, earlier ? first - AHEAD_PAGES : first),
    last: later ? last + AHEAD_PAGES : last,
  };
}
