import { describe, expect, it } from "vitest";
import { boundaryFractions, dragRowHeights } from "./rowHeights";

describe("row-height handles", () => {
  it("stand at the running total of the heights above them", () => {
    expect(boundaryFractions([4, 1, 5])).toEqual([0.4, 0.5]);
    expect(boundaryFractions([2])).toEqual([]);
  });

  it.each([
    // heights, boundary, pointer fraction, expected heights
    [[4, 1, 5], 0, 0.3, [3, 2, 5]],
    [[4, 1, 5], 1, 0.9, [4, 5, 1]],
    [[4, 1, 5], 0, 0.6, [4.9, 0.1, 5]], // past the lower neighbour
    [[4, 1, 5], 0, -1, [0.1, 4.9, 5]], // above the grid
    [[4, 1, 5], 1, 2, [4, 5.9, 0.1]], // below the grid
    [[4, 1, 5], 2, 0.5, [4, 1, 5]], // no boundary below the last row
  ])("%o, boundary %d dragged to %d gives %o", (heights, boundary, f, expected) => {
    const out = dragRowHeights(heights, boundary, f);
    out.forEach((h, i) => expect(h).toBeCloseTo(expected[i], 10));
    expect(out.reduce((a, b) => a + b, 0)).toBeCloseTo(10, 10);
  });
});
