import { describe, expect, it } from "vitest";
import { graphNodeRadius, initialCircle } from "./layoutNodes";

describe("graphNodeRadius", () => {
  it.each([
    [0, 0, 18],
    [5, 0, 18],
    [5, -1, 18],
    [0, 10, 18],
    [-3, 10, 18],
    [10, 10, 46],
    [1, 4, 32],
  ])("count %d of largest %d gives %d", (count, largest, r) => {
    expect(graphNodeRadius(count, largest)).toBe(r);
  });
});

describe("initialCircle", () => {
  it("places a single node at (54, 0)", () => {
    expect(initialCircle([{ name: "a", r: 20 }])).toEqual([{ name: "a", r: 20, x: 54, y: 0, vx: 0, vy: 0, pinned: false }]);
  });

  it("spaces n nodes evenly on a circle of radius 40 + 14n, starting on the x-axis", () => {
    const nodes = initialCircle(["a", "b", "c", "d"].map((name) => ({ name, r: 30 })));
    const expected = [[96, 0], [0, 96], [-96, 0], [0, -96]];
    nodes.forEach((n, i) => {
      expect(n.x).toBeCloseTo(expected[i][0], 9);
      expect(n.y).toBeCloseTo(expected[i][1], 9);
      expect(n.r).toBe(30);
    });
  });

  it("gives nothing for nothing", () => {
    expect(initialCircle([])).toEqual([]);
  });
});
