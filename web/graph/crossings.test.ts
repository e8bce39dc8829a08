import { describe, expect, it } from "vitest";
import { countCrossings, crossingsTouching, edgesCross, incidentEdges } from "./crossings";
import { edgesOf, node } from "./testNodes";

// Square corners 0 (0,0), 1 (100,0), 2 (100,100), 3 (0,100), its centre 4 (50,50), and 5 (200,0) on the
// bottom side's line.
const drawing = () => [node(0, 0), node(100, 0), node(100, 100), node(0, 100), node(50, 50), node(200, 0)];

describe("countCrossings", () => {
  it.each([
    ["the two diagonals of a square", ["0-2", "1-3"], 1],
    ["the four sides of a square", ["0-1", "1-2", "2-3", "3-0"], 0],
    ["edges sharing a corner", ["0-2", "0-1", "0-3"], 0],
    ["a diagonal ending on the other diagonal", ["0-4", "1-3"], 0],
    ["an end touching the middle of a side", ["4-1", "0-2"], 0],
    ["collinear and overlapping", ["0-1", "4-4", "0-5"], 0],
    ["overlapping on one line without a shared end", ["0-1", "1-5"], 0],
    ["a complete graph on the square, both diagonals drawn", ["0-1", "0-2", "0-3", "1-2", "1-3", "2-3"], 1],
    ["the diagonals cross even where a circle sits on their crossing", ["4-0", "4-1", "4-2", "4-3", "0-2", "1-3"], 1],
    ["a long edge crossing two sides", ["1-2", "2-3", "0-2", "5-3"], 2],
  ])("%s", (_, pairs, expected) => {
    expect(countCrossings(drawing(), edgesOf(...pairs))).toBe(expected);
  });

  it("edgesCross answers the same for both orders", () => {
    const nodes = drawing();
    const [e, f] = edgesOf("0-2", "1-3");
    expect([edgesCross(nodes, e, f), edgesCross(nodes, f, e)]).toEqual([true, true]);
  });
});

describe("incidentEdges and crossingsTouching", () => {
  // 0-2 crosses 1-3 and 5-3; 1-2 crosses 5-3 too; 2-3 crosses nothing.
  const edges = edgesOf("0-2", "1-3", "5-3", "1-2", "2-3");

  it("finds the edges touching given nodes, in edge order", () => {
    expect(incidentEdges(edges, [3])).toEqual([1, 2, 4]);
    expect(incidentEdges(edges, [0, 5])).toEqual([0, 2]);
    expect(incidentEdges(edges, [4])).toEqual([]);
  });

  it.each([
    ["one edge with two crossings", [0], 2],
    ["two edges crossing each other count that pair once", [0, 1], 2],
    ["the edges of node 3", [1, 2, 4], 3],
    ["an edge crossing nothing", [4], 0],
    ["all edges", [0, 1, 2, 3, 4], 3],
  ])("%s", (_, set, expected) => {
    const nodes = drawing();
    expect(countCrossings(nodes, edges)).toBe(3);
    expect(crossingsTouching(nodes, edges, set)).toBe(expected);
  });
});
