import { describe, expect, it } from "vitest";
import { nudgeOffEdges, resolveOverlaps } from "./clearance";
import type { LayoutNode } from "./layoutNodes";
import { edgesOf, node } from "./testNodes";

function segmentDistance(a: LayoutNode, b: LayoutNode, x: number, y: number): number {
  const ex = b.x - a.x;
  const ey = b.y - a.y;
  const t = Math.min(1, Math.max(0, ((x - a.x) * ex + (y - a.y) * ey) / (ex * ex + ey * ey)));
  return Math.hypot(x - a.x - t * ex, y - a.y - t * ey);
}

const at = (nodes: LayoutNode[]) => nodes.map((n) => [+n.x.toFixed(9), +n.y.toFixed(9)]);

describe("resolveOverlaps", () => {
  // Radii 20 and 30: the pair needs 20 + 30 + 26 = 76 between centres.
  it.each([
    ["coincident, one pass: half of 76 − 0.01 each along +x", [node(0, 0, 20), node(0, 0, 30)], 1, [[-37.995, 0], [37.995, 0]]],
    ["coincident, four passes: exactly 76 apart", [node(0, 0, 20), node(0, 0, 30)], 4, [[-38, 0], [38, 0]]],
    ["the first pinned: the second moves the whole way", [node(0, 0, 20, true), node(0, 10, 30)], 4, [[0, 0], [0, 76]]],
    ["the second pinned: the first moves the whole way", [node(0, 0, 20), node(10, 0, 30, true)], 4, [[-66, 0], [10, 0]]],
    ["both pinned: nothing moves", [node(0, 0, 20, true), node(10, 0, 30, true)], 4, [[0, 0], [10, 0]]],
    ["already clear: nothing moves", [node(0, 0, 20), node(76, 0, 30)], 4, [[0, 0], [76, 0]]],
    [
      "a move takes effect for the following pairs",
      [node(0, 0, 20), node(60, 0, 20), node(130, 0, 20)],
      1,
      // 0–1 push 1 to 63 (66 − 60 = 6, half each); 1–2 then lack 66 − 67 < 0, nothing; 0–2 far.
      [[-3, 0], [63, 0], [130, 0]],
    ],
  ])("%s", (_, nodes, passes, expected) => {
    resolveOverlaps(nodes, passes);
    expect(at(nodes)).toEqual(expected);
  });

  it("ends the function early once a pass finds no overlap", () => {
    const nodes = [node(0, 0, 20), node(10, 0, 20)];
    resolveOverlaps(nodes);
    expect(Math.abs(nodes[1].x - nodes[0].x)).toBeCloseTo(66, 9);
  });
});

describe("nudgeOffEdges", () => {
  // An edge along the x-axis between far ends; the test node has radius 20, so its circle probe reaches 34
  // and its label probe (radius 13) is centred 29 below its centre.
  const line = () => [node(-300, 0), node(300, 0)];

  it.each([
    ["a centre on the edge moves along the normal by r + 14", 0, 34],
    ["a circle probe intruding 9 moves 9 away from the edge", 25, 34],
    ["a tie between the two probes goes to the circle", -25, -34],
    ["a deeper label probe decides: it is pushed below the edge", -27, -16],
    ["a node clear of the edge stays", 40, 40],
  ])("%s", (_, y, expectedY) => {
    const nodes = [...line(), node(0, y)];
    nudgeOffEdges(nodes, edgesOf("0-1"), 1);
    expect(nodes[2].x).toBeCloseTo(0, 9);
    expect(nodes[2].y).toBeCloseTo(expectedY, 9);
  });

  it("never moves a pinned node nor an edge's own ends", () => {
    const nodes = [...line(), node(0, 0, 20, true)];
    nudgeOffEdges(nodes, edgesOf("0-1"));
    expect(at(nodes)).toEqual([[-300, 0], [300, 0], [0, 0]]);
  });

  it("clears circle and label of every foreign edge within its passes", () => {
    // Node 2 sits just above the horizontal edge and right on the vertical one.
    const nodes = [...line(), node(0, -27), node(0, 120), node(0, -120)];
    const edges = edgesOf("0-1", "3-4");
    nudgeOffEdges(nodes, edges, 8);
    for (const e of edges) {
      nodes.forEach((p, k) => {
        if (k === e.a || k === e.b) return;
        const [a, b] = [nodes[e.a], nodes[e.b]];
        expect(segmentDistance(a, b, p.x, p.y)).toBeGreaterThan(p.r + 14 - 1e-6);
        expect(segmentDistance(a, b, p.x, p.y + p.r + 9)).toBeGreaterThan(13 - 1e-6);
      });
    }
  });
});
