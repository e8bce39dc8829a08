// The paper keeps its natural size and is magnified by CSS zoom; the scaler reserves the magnified
// size so the stage can centre it and the screen can scroll over it. With automatic zoom on, the
// zoom follows the screen's height.

import { type RefObject, useCallback, useLayoutEffect } from "react";
import { appStore, useAppStore } from "../../store";
import { fitZoom } from "../frame/zoomFit";

/** Keeps the scaler as large as the zoomed paper. */
export function usePaperScaling(paper: RefObject<HTMLDivElement | null>, scaler: RefObject<HTMLDivElement | null>): void {
  const zoom = useAppStore((s) => s.zoom);
  const sizeScaler = useCallback(() => {
    const p = paper.current;
    const s = scaler.current;
    if (!p || !s) return;
    const z = appStore.getState().zoom;
    s.style.width = `${p.offsetWidth * z}px`;
    s.style.height = `${p.offsetHeight * z}px`;
  }, [paper, scaler]);

  useLayoutEffect(() => {
    const p = paper.current;
    if (!p || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(sizeScaler);
    observer.observe(p);
    return () => observer.disconnect();
  }, [paper, sizeScaler]);

  useLayoutEffect(sizeScaler, [sizeScaler, zoom]);
}

/** While automatic zoom is on, fits one page into the screen's height, now and on every resize. */
export function useZoomFit(
  refs: {
    screen: RefObject<HTMLDivElement | null>;
    column: RefObject<HTMLDivElement | null>;
    paper: RefObject<HTMLDivElement | null>;
  },
  /** What else changes the screen's height: the compare draft and the split ratio. */
  layout: readonly unknown[] = [],
): void {
  const zoomAuto = useAppStore((s) => s.zoomAuto);
  const activeView = useAppStore((s) => s.activeView);
  const { screen, column, paper } = refs;
  useLayoutEffect(() => {
    if (!zoomAuto) return;
    const fit = () => {
      const s = appStore.getState();
      const scr = screen.current;
      if (!scr) return;
      const compare = column.current?.querySelector<HTMLElement>(".qrl-compare-scroll") ?? null;
      const z = fitZoom({
        view: s.activeView,
        paperHeight: paper.current ? paper.current.offsetHeight : null,
        screenHeight: scr.clientHeight,
        compareHeight: compare ? compare.clientHeight : null,
      });
      if (z !== null) s.setZoomFit(z);
    };
    fit();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(fit);
    if (screen.current) observer?.observe(screen.current);
    window.addEventListener("resize", fit);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", fit);
    };
  }, [zoomAuto, activeView, screen, column, paper, ...layout]);
}
