// Row-height handles of the cast sheet: where each boundary stands and how a drag moves it.

/** The place of the boundary below each row but the last, as a fraction (0–1) of the grid's height. */
export function boundaryFractions(heights: readonly number[]): number[] {
  const total = heights.reduce((a, b) => a + b, 0);
  const out: number[] = [];
  let above = 0;
  for (let i = 0; i < heights.length - 1; i++) {
    above += heights[i];
    out.push(total > 0 ? above / total : 0);
  }
  return out;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** The smallest height a dragged row keeps. */
export const minRowHeight = 0.1;

/**
 * The heights after dragging the boundary below row `boundary` to `f` (the pointer's place as a
 * fraction of the grid's height): the two rows around it share their old sum, each keeping at least
 * `minRowHeight`; every other row is unchanged.
 */
export function dragRowHeights(heights: readonly number[], boundary: number, f: number): number[] {
  if (boundary < 0 || boundary >= heights.length - 1) return [...heights];
  const total = heights.reduce((a, b) => a + b, 0);
  let above = 0;
  for (let i = 0; i < boundary; i++) above += heights[i];
  const pair = heights[boundary] + heights[boundary + 1];
  const upper = clamp(clamp(f, 0, 1) * total - above, minRowHeight, pair - minRowHeight);
  const out = [...heights];
  out[boundary] = upper;
  out[boundary + 1] = pair - upper;
  return out;
}
