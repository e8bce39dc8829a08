// Which pages are on screen: the page layout draws speaker-name geometry only there.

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

/**
 * The visible span of the editor container inside the screen, in unzoomed px from the container's
 * left edge; null when the container has no width or nothing of it is visible.
 */
export function visibleSpan(container: HTMLElement, screen: HTMLElement): { width: number; left: number; right: number } | null {
  const width = container.offsetWidth;
  if (!width) return null;
  const c = container.getBoundingClientRect();
  const s = screen.getBoundingClientRect();
  if (c.width <= 0 || c.right <= s.left || c.left >= s.right || c.bottom <= s.top || c.top >= s.bottom) return null;
  const z = c.width / width;
  return {
    width,
    left: (Math.max(s.left, c.left) - c.left) / z,
    right: (Math.min(s.right, c.right) - c.left) / z,
  };
}
