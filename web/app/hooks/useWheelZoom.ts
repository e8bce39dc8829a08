// Control (or Command) and the wheel zoom the paper. Many small steps must add up although the store
// rounds every zoom to 1/32, so the unrounded value is carried while the store still shows ours.

import { type RefObject, useEffect, useRef } from "react";
import { appStore } from "../../store";
import { minZoom, zoomLimits } from "../../store/zoom";

/** The zoom step of one wheel event. */
export function wheelZoomStep(deltaY: number): number {
  return Math.max(-0.04, Math.min(0.04, -deltaY * 0.0025));
}

/** A wheel handler that zooms while Control or Command is held; other wheel events pass. */
export function createWheelZoom(store = appStore): (e: WheelEvent) => void {
  let raw: number | null = null;
  let applied: number | null = null;
  return (e) => {
    if (!(e.ctrlKey || e.metaKey)) return;
    e.preventDefault();
    const s = store.getState();
    const start = raw !== null && s.zoom === applied ? raw : s.zoom;
    const next = Math.min(zoomLimits.max, Math.max(minZoom(), start + wheelZoomStep(e.deltaY)));
    s.setZoom(next);
    raw = next;
    applied = store.getState().zoom;
  };
}

/** Zooms with the wheel over `target`; the listener is not passive, so the page does not scroll meanwhile. */
export function useWheelZoom(target: RefObject<HTMLElement | null>): void {
  const handler = useRef<((e: WheelEvent) => void) | null>(null);
  if (handler.current === null) handler.current = createWheelZoom();
  useEffect(() => {
    const el = target.current;
    const onWheel = handler.current;
    if (!el || !onWheel) return;
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [target]);
}
