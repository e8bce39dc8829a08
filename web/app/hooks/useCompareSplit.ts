// The split between the comparison pane and the editor: a share of the editor column that the
// handle drags, kept within 0.15 to 0.85 and not stored.

import { type RefObject, useCallback, useRef, useState } from "react";

export const compareRatioLimits = Object.freeze({ min: 0.15, max: 0.85, initial: 0.5 });

/** The pane's share for a pointer at `y` over a column from `top` of height `height`. */
export function compareRatioAt(y: number, top: number, height: number): number {
  const r = height > 0 ? (y - top) / height : compareRatioLimits.initial;
  return Math.min(compareRatioLimits.max, Math.max(compareRatioLimits.min, r));
}

/** The ratio and the handle's pointer-down handler. */
export function useCompareSplit(column: RefObject<HTMLElement | null>): {
  ratio: number;
  onHandlePointerDown: (e: React.PointerEvent<HTMLElement>) => void;
} {
  const [ratio, setRatio] = useState<number>(compareRatioLimits.initial);
  const dragging = useRef<(() => void) | null>(null);
  const onHandlePointerDown = useCallback(
    (e: React.PointerEvent<HTMLElement>) => {
      e.preventDefault();
      try {
        e.currentTarget.setPointerCapture(e.pointerId);
      } catch {
        // Capturing only keeps the drag when the pointer leaves the window; it works without.
      }
      const box = column.current?.getBoundingClientRect();
      if (!box) return;
      dragging.current?.();
      const onMove = (ev: PointerEvent) => setRatio(compareRatioAt(ev.clientY, box.top, box.height));
      const stop = () => {
        window.removeEventListener("pointermove", onMove);
        window.removeEventListener("pointerup", stop);
        window.removeEventListener("pointercancel", stop);
        dragging.current = null;
      };
      window.addEventListener("pointermove", onMove);
      window.addEventListener("pointerup", stop);
      window.addEventListener("pointercancel", stop);
      dragging.current = stop;
    },
    [column],
  );
  return { ratio, onHandlePointerDown };
}
