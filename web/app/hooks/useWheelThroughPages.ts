// The wheel runs through the script: the pages go from right to left, so turning it down moves the
// screen toward the later pages on the left, and Shift takes the other axis.

import { type RefObject, useEffect } from "react";

const lineStepPx = 40;

/** The wheel's turn in pixels, whatever unit the event counts in. */
function pixels(delta: number, mode: number, page: number): number {
  if (mode === 1) return delta * lineStepPx;
  if (mode === 2) return delta * page;
  return delta;
}

/** A wheel handler for the editor screen; Control or Command (zoom) and sideways turns pass. */
export function createWheelThroughPages(screen: HTMLElement): (e: WheelEvent) => void {
  return (e) => {
    if (e.ctrlKey || e.metaKey) return;
    if (e.shiftKey) {
      // The engine turns a shifted wheel into a sideways one: give it back to the vertical axis.
      const turn = e.deltaX || e.deltaY;
      if (!turn) return;
      e.preventDefault();
      screen.scrollTop += pixels(turn, e.deltaMode, screen.clientHeight);
      return;
    }
    if (Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
    e.preventDefault();
    screen.scrollLeft -= pixels(e.deltaY, e.deltaMode, screen.clientWidth);
  };
}

/** Scrolls `target` through the pages with the plain wheel; the listener is not passive. */
export function useWheelThroughPages(target: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const el = target.current;
    if (!el) return;
    const onWheel = createWheelThroughPages(el);
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [target]);
}
