import { describe, expect, it } from "vitest";
import { graphStep, layoutStepCount, runSteps } from "./forceLayout";
import { nodeGap } from "./layoutNodes";
import { edgesOf, node } from "./testNodes";

describe("layoutStepCount", () => {
  it.each([
    ["a small graph gets the most steps", 12, 15, 600, 600],
    ["100 people with 200 edges", 100, 200, 600, 267],
    ["cost 66,390 still rounds to 121", 1, 66388, 600, 121],
    ["above a cost of 66,390 the floor applies", 1, 66389, 600, 120],
    ["a huge graph", 1000, 5000, 600, 120],
    ["the floor wins over a smaller most", 3, 2, 50, 120],
    ["no nodes", 0, 0, 600, 600],
  ])("%s", (_, n, e, most, steps) => {
    expect(layoutStepCount(n, e, most)).toBe(steps);
  });
});

describe("graphStep", () => {
  it("pulls a single node towards the origin and answers its motion", () => {
    const p = node(54, 0);
    const motion = graphStep([p], []);
    expect(p.vx).toBeCloseTo(-0.004 * 54 * 0.86, 12);
    expect(p.x).toBeCloseTo(54 - 0.004 * 54 * 0.86, 12);
    expect(p.y).toBe(0);
    expect(motion).toBeCloseTo(0.004 * 54 * 0.86, 12);
  });

  it("answers 0 for no nodes", () => {
    expect(graphStep([], [])).toBe(0);
  });

  it("never moves a pinned node and zeroes its velocity", () => {
    const p = node(0, 0, 20, true);
    p.vx = 5;
    const q = node(10, 0);
    graphStep([p, q], edgesOf("0-1"));
    expect([p.x, p.y, p.vx, p.vy]).toEqual([0, 0, 0, 0]);
    expect(q.x).toBeGreaterThanOrEqual(20 + 20 + nodeGap - 1e-9);
  });

  it("pushes coincident centres apart along a direction set by the first node's parity", () => {
    const p = node(0, 0);
    const q = node(0, 0);
    graphStep([p, q], []);
    // Node 0 is even: the pair's direction is (−0.5, 0.5), so node 0 goes right and up, node 1 left and down.
    expect(p.x).toBeGreaterThan(0);
    expect(p.y).toBeLessThan(0);
    expect(q.x).toBeLessThan(0);
    expect(q.y).toBeGreaterThan(0);
    expect(p.x).toBeCloseTo(-p.y, 6);
    expect(q.x).toBeCloseTo(-p.x, 6);
  });

  it("lets an edge pull two distant people together, against their repulsion", () => {
    const together = [node(-300, 0), node(300, 0)];
    const apart = [node(-300, 0), node(300, 0)];
    graphStep(together, edgesOf("0-1"));
    graphStep(apart, []);
    expect(together[0].x).toBeGreaterThan(apart[0].x);
    expect(together[1].x).toBeLessThan(apart[1].x);
  });
});

describe("runSteps", () => {
  it("stops after the first step that moves less than the settle threshold", () => {
    // Gravity alone on a node near the origin moves it by less than 0.06 at once.
    expect(runSteps([node(10, 0)], [], 50)).toBe(1);
    expect(runSteps([node(5000, 0)], [], 3)).toBe(3);
  });
});
