import { describe, expect, it } from "vitest";
import { countCrossings } from "./crossings";
import { initialCircle, type LayoutNode } from "./layoutNodes";
import { edgesOf, node, steppingClock } from "./testNodes";
import { relocatePass, swapPass, untangleGraph } from "./untangle";

const at = (nodes: LayoutNode[]) => nodes.map((n) => [+n.x.toFixed(6), +n.y.toFixed(6)]);
const square = () => [node(0, 0), node(100, 0), node(100, 100), node(0, 100)];
const frozen = () => 0;

describe("swapPass", () => {
  it("keeps the first swap that removes the crossing of the two diagonals", () => {
    const nodes = square();
    const edges = edgesOf("0-2", "1-3");
    swapPass(nodes, edges, 0, 4, frozen);
    expect(at(nodes)).toEqual([[100, 0], [0, 0], [100, 100], [0, 100]]);
    expect(countCrossings(nodes, edges)).toBe(0);
  });

  it("swaps back when a swap does not strictly lower the crossings", () => {
    // The complete graph on a square keeps one crossing whichever corners trade places.
    const nodes = square();
    swapPass(nodes, edgesOf("0-1", "0-2", "0-3", "1-2", "1-3", "2-3"), 0, 4, frozen);
    expect(at(nodes)).toEqual(at(square()));
  });

  it("does nothing once the deadline has passed", () => {
    const nodes = square();
    swapPass(nodes, edgesOf("0-2", "1-3"), 0, 4, () => 1);
    expect(at(nodes)).toEqual(at(square()));
  });
});

describe("relocatePass", () => {
  // Edge 0–1 runs along the x-axis and is crossed by the vertical edge 2–3.
  const crossed = () => [node(0, 0), node(200, 0), node(100, -100), node(100, 100)];
  const edges = edgesOf("0-1", "2-3");

  it("moves a node to the first candidate round its neighbours that removes its crossings", () => {
    const nodes = crossed();
    expect(relocatePass(nodes, edges, 0, frozen)).toBe(true);
    // Neighbour centroid (200, 0), radius 120, factor 0.6, angle 0.
    expect(at(nodes)[0]).toEqual([272, 0]);
    expect(countCrossings(nodes, edges)).toBe(0);
  });

  it("skips candidates too close to another circle", () => {
    const nodes = [...crossed(), node(272, 0)];
    relocatePass(nodes, edges, 0, frozen);
    // 0° and 30° lie within 66 of the blocker; 60° is the first free place.
    expect(nodes[0].x).toBeCloseTo(200 + 72 * Math.cos(Math.PI / 3), 9);
    expect(nodes[0].y).toBeCloseTo(72 * Math.sin(Math.PI / 3), 9);
  });

  it("answers false and moves nothing once the deadline has passed", () => {
    const nodes = crossed();
    expect(relocatePass(nodes, edges, 0, () => 1)).toBe(false);
    expect(at(nodes)).toEqual(at(crossed()));
  });
});

describe("untangleGraph", () => {
  it("removes the crossing of the two diagonals within its budget", () => {
    const nodes = square();
    const edges = edgesOf("0-2", "1-3");
    untangleGraph(nodes, edges, 60);
    expect(countCrossings(nodes, edges)).toBe(0);
  });

  it("does nothing when the budget is spent before the first round", () => {
    const nodes = square();
    untangleGraph(nodes, edgesOf("0-2", "1-3"), 60, steppingClock(61));
    expect(at(nodes)).toEqual(at(square()));
  });

  it("stops as soon as no crossing is left", () => {
    // The complete graph on a square: no swap helps, but moving a corner out of the hull does.
    const nodes = square();
    const edges = edgesOf("0-1", "0-2", "0-3", "1-2", "1-3", "2-3");
    let readings = 0;
    untangleGraph(nodes, edges, 60, () => (readings++, 0));
    expect(countCrossings(nodes, edges)).toBe(0);
    // The start, round 1 (its check, 6 pairs in one sweep, 4 nodes), round 2's check.
    expect(readings).toBe(1 + 1 + 6 + 4 + 1);
  });

  it("stops after a round that neither lowers the count nor moves a node", () => {
    // The complete graph on five nodes cannot be drawn with fewer than one crossing.
    const nodes = initialCircle(["a", "b", "c", "d", "e"].map((name) => ({ name, r: 20 })));
    const edges = edgesOf("0-1", "0-2", "0-3", "0-4", "1-2", "1-3", "1-4", "2-3", "2-4", "3-4");
    expect(countCrossings(nodes, edges)).toBe(5);
    let readings = 0;
    untangleGraph(nodes, edges, 60, () => (readings++, 0));
    expect(countCrossings(nodes, edges)).toBe(1);
    // The start and two rounds of one sweep over 10 pairs and 5 nodes each: the second changed nothing.
    expect(readings).toBe(1 + 2 * (1 + 10 + 5));
  });
});
