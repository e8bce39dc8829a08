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

/** Runs a callback before the next frame; answers a handle for `cancel`. */
export interface FrameScheduler {
  request(run: () => void): number;
  cancel(handle: number): void;
}

const animationFrames: FrameScheduler = {
  request: (run) => requestAnimationFrame(run),
  cancel: (handle) => cancelAnimationFrame(handle),
};

/** The wheel handler for the editor screen and a `dispose` that drops a turn not yet applied. */
export interface WheelThroughPages {
  onWheel(e: WheelEvent): void;
  dispose(): void;
}

/**
 * A wheel handler for the editor screen; Control or Command (zoom) and sideways turns pass. The turns
 * of one frame are added up and scrolled once before it is drawn: every scroll position set from a
 * script costs the engine a pass over the page, and a quick turn sends dozens of events a frame.
 */
export function createWheelThroughPages(screen: HTMLElement, frames: FrameScheduler = animationFrames): WheelThroughPages {
  let left = 0;
  let down = 0;
  let pending = 0;
  const apply = () => {
    pending = 0;
    if (down) screen.scrollTop += down;
    if (left) screen.scrollLeft -= left;
    left = 0;
    down = 0;
  };
  const later = () => {
    if (!pending) pending = frames.request(apply);
  };
  return {
    onWheel(e) {
      if (e.ctrlKey || e.metaKey) return;
      if (e.shiftKey) {
        // The engine turns a shifted wheel into a sideways one: give it back to the vertical axis.
        const turn = e.deltaX || e.deltaY;
        if (!turn) return;
        e.preventDefault();
        down += pixels(turn, e.deltaMode, screen.clientHeight);
        later();
        return;
      }
      if (Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
      e.preventDefault();
      left += pixels(e.deltaY, e.deltaMode, screen.clientWidth);
      later();
    },
    dispose() {
      if (pending) frames.cancel(pending);
      pending = 0;
      left = 0;
      down = 0;
    },
  };
}

/** Scrolls `target` through the pages with the plain wheel; the listener is not passive. */
export function useWheelThroughPages(target: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const el = target.current;
    if (!el) return;
    const wheel = createWheelThroughPages(el);
    el.addEventListener("wheel", wheel.onWheel, { passive: false });
    return () => {
      el.removeEventListener("wheel", wheel.onWheel);
      wheel.dispose();
    };
  }, [target]);
}
