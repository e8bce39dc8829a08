// View zoom limits and rounding. Zoom steps are multiples of 1/32 so that the 16 px grid cell stays whole.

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

const probeZoom = 0.125;

/**
 * The smallest glyph size (px at zoom 1) the engine draws when asked for 16 px at a tiny zoom,
 * or 0 when it enforces no minimum.
 */
export function measureMinimumGlyph(): number {
  try {
    if (typeof document === "undefined" || !document.body) return 0;
    const box = document.createElement("div");
    box.style.cssText = `position:absolute;left:-9999px;top:0;visibility:hidden;zoom:${probeZoom}`;
    const span = document.createElement("span");
    span.style.cssText = "display:inline-block;line-height:1;font-family:serif;font-size:16px";
    span.textContent = "国";
    box.appendChild(span);
    document.body.appendChild(box);
    const value = span.offsetHeight * probeZoom;
    box.remove();
    return Number.isFinite(value) && value > 16 * probeZoom + 0.01 ? value : 0;
  } catch {
    return 0;
  }
}
