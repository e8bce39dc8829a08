// The zoom selector's presets and the value it shows.

const basePresets = [0.5, 0.75, 1, 1.25, 1.5, 2, 3] as const;

/** The preset factors, each raised to `minFontZoom`, duplicates removed with the first kept in place. */
export function zoomPresets(minFontZoom: number): number[] {
  const out: number[] = [];
  for (const p of basePresets) {
    const z = Math.max(p, minFontZoom);
    if (!out.includes(z)) out.push(z);
  }
  return out;
}

/** The selector's value: "auto" while fitting, a preset's percentage, or "current" for any other zoom. */
export function zoomSelectValue(zoom: number, zoomAuto: boolean, presets: readonly number[]): string {
  if (zoomAuto) return "auto";
  const p = Math.round(zoom * 100);
  return presets.some((q) => Math.round(q * 100) === p) ? String(p) : "current";
}
