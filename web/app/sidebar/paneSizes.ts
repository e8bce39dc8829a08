// The sidebar's pane heights: the first measurement from the stored sizes and the divider drags,
// as plain arithmetic over measured CSS pixels.

import type { SidebarPaneSizes } from "../../store/settings";

/** The least height a characters, scenes or snippets pane keeps. */
export const minPane = 72;
/** Header and row heights assumed when the snippets pane has none to measure. */
export const fallbackHeader = 33;
export const fallbackRow = 44;
/** Animation frames the first measurement waits at most for the sidebar to get a height. */
export const maxMeasureRetries = 60;

/** `v` limited to lo..hi, where lo wins when hi is smaller. */
export function clamp(v: number, lo: number, hi: number): number {
  return Math.min(Math.max(v, lo), Math.max(lo, hi));
}

/** What the first measurement reads from the page. */
export interface PaneMeasure {
  /** The sidebar's inner height. */
  height: number;
  /** The dividers' heights added. */
  dividers: number;
  /** The snippets section's header height, or null without one. */
  snippetHeader: number | null;
  /** The height of the snippets pane's first row, or null without rows. */
  snippetRow: number | null;
}

export interface PaneSizes {
  char: number;
  snip: number;
}

/** The first sizes of the panes from the measured sidebar and the stored sizes (graph view: no snippets pane). */
export function firstPaneSizes(m: PaneMeasure, stored: SidebarPaneSizes | undefined, graph: boolean): PaneSizes {
  const { height: H, dividers: D } = m;
  if (graph) {
    return { snip: 0, char: clamp(stored ? stored.char : Math.round((H - D) / 2), minPane, H - D - minPane) };
  }
  const h = m.snippetHeader ?? fallbackHeader;
  const r = m.snippetRow ?? fallbackRow;
  const snip = clamp(stored ? stored.snip : Math.round(h + r * 3 + 8), minPane, H - D - 2 * minPane);
  const char = clamp(stored ? stored.char : Math.round((H - snip - D) / 2), minPane, H - D - snip - minPane);
  return { char, snip };
}

/** What a divider drag measures once, when the pointer goes down. */
export interface DragMeasure {
  /** Top of the characters pane. */
  charTop: number;
  /** Top of the scenes pane. */
  scenesTop: number;
  /** Bottom of the snippets pane. */
  snipBottom: number;
  /** Heights of the first and the second divider. */
  d1: number;
  d2: number;
  /** Height of the snippets pane. */
  snipHeight: number;
  /** What the scenes pane keeps: its height when collapsed, else the least pane height. */
  scenesKeep: number;
}

/** The characters size while the first divider is at `y`. */
export function dragFirstDivider(m: DragMeasure, y: number): number {
  return clamp(y - m.charTop, minPane, m.snipBottom - m.charTop - m.d1 - m.scenesKeep - m.d2 - m.snipHeight);
}

/** The snippets size while the second divider is at `y`. */
export function dragSecondDivider(m: DragMeasure, y: number): number {
  return clamp(m.snipBottom - y, minPane, m.snipBottom - m.scenesTop - m.scenesKeep - m.d2);
}
