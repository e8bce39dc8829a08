// Where the caret is on screen, and scrolling the editor screen to keep it in view.

import { Selection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";

/** Distance kept between the caret and the edges of the editor screen when scrolling to it. */
export const SCROLL_MARGIN = 24;
/** Scrolling waits this long after a composition ends: the input method may still be moving the caret. */
export const COMPOSITION_SCROLL_QUIET_MS = 200;

/**
 * The rectangle of the one code unit after (`side` 1) or before (`side` -1) a document position,
 * when that unit is text in the same text node and has a width; null otherwise.
 */
export function charRect(view: EditorView, pos: number, side: 1 | -1, needWidth = true): DOMRect | null {
  let node: Node;
  let offset: number;
  try {
    ({ node, offset } = view.domAtPos(pos));
  } catch {
    return null;
  }
  if (node.nodeType !== Node.TEXT_NODE) {
    // Between two children: look at the text node on the asked side.
    const child = side > 0 ? node.childNodes[offset] : node.childNodes[offset - 1];
    if (!child || child.nodeType !== Node.TEXT_NODE) return null;
    node = child;
    offset = side > 0 ? 0 : (child.nodeValue ?? "").length;
  }
  const length = (node.nodeValue ?? "").length;
  const start = side > 0 ? offset : offset - 1;
  if (start < 0 || start + 1 > length) return null;
  const range = document.createRange();
  range.setStart(node, start);
  range.setEnd(node, start + 1);
  const rect = range.getBoundingClientRect();
  if (needWidth ? rect.width > 0 : rect.width > 0 || rect.height > 0) return rect;
  return null;
}

/** The element of the top-level line that holds `pos`, if it is drawn. */
export function lineElementAt(view: EditorView, pos: number): HTMLElement | null {
  const $pos = view.state.doc.resolve(pos);
  if ($pos.depth < 1) return null;
  const dom = view.nodeDOM($pos.before(1));
  return dom instanceof HTMLElement ? dom : null;
}

/** The amounts to scroll by so that `rect` stands at least `margin` inside `box`. */
export function scrollDelta(
  rect: { left: number; right: number; top: number; bottom: number },
  box: { left: number; right: number; top: number; bottom: number },
  margin = SCROLL_MARGIN,
): { dx: number; dy: number } {
  let dx = 0;
  let dy = 0;
  if (rect.left < box.left + margin) dx = rect.left - (box.left + margin);
  else if (rect.right > box.right - margin) dx = rect.right - (box.right - margin);
  if (rect.top < box.top + margin) dy = rect.top - (box.top + margin);
  else if (rect.bottom > box.bottom - margin) dy = rect.bottom - (box.bottom - margin);
  return { dx, dy };
}

/**
 * The toolkit's scroll-to-selection hook. It scrolls the editor screen (not the window) so the caret
 * stays 24 px inside it, and holds still during and just after a composition, when the caret's
 * place is not yet final. Answers false (the toolkit scrolls by itself) when there is no screen.
 */
export function scrollCaretIntoView(
  view: EditorView,
  screen: HTMLElement | null,
  lastCompositionEnd: number,
  now: number = Date.now(),
): boolean {
  if (!screen) return false;
  if (view.composing || now - lastCompositionEnd < COMPOSITION_SCROLL_QUIET_MS) return true;
  const head = view.state.selection.head;
  // At either end of the script the screen goes all the way there, margins of the sheet included.
  const doc = view.state.doc;
  if (head === Selection.atStart(doc).head || head === Selection.atEnd(doc).head) {
    screen.scrollLeft = head === Selection.atStart(doc).head ? screen.scrollWidth : 0;
    return true;
  }
  let rect: DOMRect | null = charRect(view, head, 1, false) ?? charRect(view, head, -1, false);
  if (!rect) rect = lineElementAt(view, head)?.getBoundingClientRect() ?? null;
  if (!rect) return true;
  const { dx, dy } = scrollDelta(rect, screen.getBoundingClientRect());
  if (dx) screen.scrollLeft += dx;
  if (dy) screen.scrollTop += dy;
  return true;
}
