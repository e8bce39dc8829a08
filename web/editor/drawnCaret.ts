// The editor's own caret bar. The engine's caret goes astray in vertical text after a ruby, at the
// layout's column breaks, after hanging punctuation and in empty lines; there the editor hides it
// and draws a bar of its own.

import { TextSelection, type EditorState } from "prosemirror-state";
import type { DecorationSet, EditorView } from "prosemirror-view";
import { isLineStartProhibited } from "../manuscript/grid";
import { charRect } from "./caretGeometry";

/** How the bar is placed: not at all, in an empty line, after a break, or beside a character. */
export type CaretCase = "hidden" | "empty" | "afterBreak" | "char";

const isBreakKey = (spec: { key?: unknown }) =>
  typeof spec.key === "string" && (spec.key.startsWith("cb-") || spec.key.startsWith("pbm-"));

function hasBreakWidget(set: DecorationSet | null | undefined, from: number, to: number): boolean {
  if (!set) return false;
  return set.find(from, to, isBreakKey).some((d) => d.from === d.to && d.from >= from && d.from <= to);
}

/** Which case of the drawn caret the state is in. */
export function drawnCaretCase(
  state: EditorState,
  focused: boolean,
  composing: boolean,
  layout: DecorationSet | null | undefined,
): CaretCase {
  const sel = state.selection;
  if (!(sel instanceof TextSelection) || !sel.empty || !focused || composing) return "hidden";
  const $head = sel.$head;
  const block = $head.parent;
  if (!block.isTextblock) return "hidden";
  if (block.content.size === 0) return "empty";

  const head = $head.pos;
  const { nodeBefore, nodeAfter } = $head;
  if (nodeBefore?.isText) {
    if (hasBreakWidget(layout, head, head)) return "afterBreak";
    const atEnd = $head.parentOffset === block.content.size;
    if (atEnd && block.type.name !== "dialogCharacter") {
      const text = block.textContent;
      if (isLineStartProhibited(text[text.length - 1])) return "afterBreak";
    }
    const ruby = state.schema.marks.ruby;
    if (ruby && ruby.isInSet(nodeBefore.marks) && nodeAfter?.isText) return "char";
  }
  const blockStart = $head.start();
  if (hasBreakWidget(layout, blockStart, head)) return "char";
  return "hidden";
}

/** Offset of an element from an ancestor, summed up the chain of offset parents. */
function offsetWithin(el: HTMLElement, ancestor: HTMLElement): { left: number; top: number } {
  let left = 0;
  let top = 0;
  let node: HTMLElement | null = el;
  while (node && node !== ancestor) {
    left += node.offsetLeft;
    top += node.offsetTop;
    node = node.offsetParent as HTMLElement | null;
  }
  return { left, top };
}

/** The bar's place in the container's unzoomed coordinates, or null when there is none to find. */
export function drawnCaretPlace(
  view: EditorView,
  container: HTMLElement,
  kind: Exclude<CaretCase, "hidden">,
): { left: number; top: number; width: number } | null {
  const cRect = container.getBoundingClientRect();
  const z = container.offsetWidth ? cRect.width / container.offsetWidth : 1;
  const head = view.state.selection.head;

  if (kind === "empty") {
    let node: Node | null;
    try {
      node = view.domAtPos(head).node;
    } catch {
      return null;
    }
    const el = node instanceof HTMLElement ? node : (node?.parentElement ?? null);
    if (!el) return null;
    const typeName = view.state.selection.$head.parent.type.name;
    if (typeName === "dialogCharacter") {
      const r = el.getBoundingClientRect();
      return { left: (r.right - cRect.left) / z - 24, top: (r.top - cRect.top) / z - 1, width: 16 };
    }
    const style = getComputedStyle(el);
    const textIndent = parseFloat(style.textIndent) || 0;
    const indent = typeName === "dialogBody" ? textIndent + 16 : typeName === "scene" ? textIndent : 0;
    const off = offsetWithin(el, container);
    const left = off.left + el.offsetWidth - (parseFloat(style.paddingRight) || 0) - 24;
    const top = off.top + (parseFloat(style.paddingTop) || 0) + indent;
    return { left, top: top - 1, width: 16 };
  }

  let rect: DOMRect | null;
  let useTop = false;
  if (kind === "afterBreak") {
    rect = charRect(view, head, -1);
  } else {
    rect = charRect(view, head, 1);
    if (rect) useTop = true;
    else rect = charRect(view, head, -1);
  }
  if (!rect) return null;
  return {
    left: (rect.left - cRect.left) / z,
    width: rect.width / z,
    top: ((useTop ? rect.top : rect.bottom) - cRect.top) / z - 1,
  };
}

/** Shows or hides the bar for the view's present state. */
export function updateDrawnCaret(
  view: EditorView,
  container: HTMLElement,
  bar: HTMLElement,
  layout: DecorationSet | null | undefined,
): void {
  const kind = drawnCaretCase(view.state, view.hasFocus(), view.composing, layout);
  const place = kind === "hidden" ? null : drawnCaretPlace(view, container, kind);
  if (!place) {
    hideDrawnCaret(container, bar);
    return;
  }
  const left = `${place.left}px`;
  const top = `${place.top}px`;
  const width = `${place.width}px`;
  if (bar.style.left !== left || bar.style.top !== top || bar.style.display === "none") holdSteady(bar);
  if (bar.style.left !== left) bar.style.left = left;
  if (bar.style.top !== top) bar.style.top = top;
  if (bar.style.width !== width) bar.style.width = width;
  if (!container.classList.contains("pm-drawn-caret-host")) container.classList.add("pm-drawn-caret-host");
  // The bar stays in the container once there and is only shown and hidden: adding or removing a
  // child of the container lays out the whole script again (tens of milliseconds at 200 pages),
  // and the bar comes and goes each time the caret reaches or leaves a column break.
  if (bar.parentNode !== container) container.appendChild(bar);
  if (bar.style.display) bar.style.display = "";
}

/** How long the bar stands still after it last moved before it blinks again. */
const steadyMs = 500;
const steadyClass = "pm-drawn-caret--steady";
const steadyTimers = new WeakMap<HTMLElement, ReturnType<typeof setTimeout>>();

// The bar stands still while the writer types, as the engine's own caret does, and blinks again
// after a pause: a blink running while the bar moved, or started anew as the bar showed again,
// made the engine paint the whole window again for a few frames after each key.
function holdSteady(bar: HTMLElement): void {
  if (!bar.classList.contains(steadyClass)) bar.classList.add(steadyClass);
  clearTimeout(steadyTimers.get(bar));
  steadyTimers.set(
    bar,
    setTimeout(() => {
      steadyTimers.delete(bar);
      bar.classList.remove(steadyClass);
    }, steadyMs),
  );
}

/** Hides the bar and gives the native caret back. */
export function hideDrawnCaret(container: HTMLElement, bar: HTMLElement): void {
  // Touch the DOM only when something shows: every write costs the next frame a layout.
  if (bar.parentNode && bar.style.display !== "none") bar.style.display = "none";
  if (container.classList.contains("pm-drawn-caret-host")) container.classList.remove("pm-drawn-caret-host");
}
