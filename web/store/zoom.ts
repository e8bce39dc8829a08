// View zoom limits and rounding. Zoom steps are multiples of 1/32 so that the 16 px grid cell stays whole.

import { measureMinimumGlyph } from "../manuscript/grid";

/** Zoom range, step and default. */
export const zoomLimits = Object.freeze({ min: 0.5, max: 3, step: 0.1, default: 1 });

/** The zoom rounded to the nearest multiple of 1/32. */
export function roundZoom(z: number): number {
  return Math.round(z * 32) / 32;
}

/** The lowest zoom at which a glyph of `glyphPx` (the engine's minimum at zoom 1) still renders at 16 px; 0 for none. */
export function zoomForMinimumGlyph(glyphPx: number): number {
  if (!(glyphPx > 0) || !Number.isFinite(glyphPx)) return 0;
  return Math.ceil((glyphPx / 16) * 32) / 32;
}

let measuredMinFontZoom: number | undefined;

/** The zoom below which the web view's minimum font size would distort the grid; measured once, 0 when none. */
export function minFontZoom(): number {
  if (measuredMinFontZoom === undefined) measuredMinFontZoom = zoomForMinimumGlyph(measureMinimumGlyph());
  return measuredMinFontZoom;
}

/** The lowest zoom offered: the greater of 0.5 and `minFontZoom`. */
export function minZoom(): number {
  return Math.max(zoomLimits.min, minFontZoom());
}

/** The zoom limited to `minZoom`–3 and rounded; a value that is not a number gives the default. */
export function clampZoom(z: number): number {
  if (Number.isNaN(z)) return zoomLimits.default;
  return roundZoom(Math.min(zoomLimits.max, Math.max(minZoom(), z)));
}
