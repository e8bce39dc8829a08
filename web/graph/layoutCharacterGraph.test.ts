import { describe, expect, it } from "vitest";
import { allSuffixes } from "../model/records";
import { countCrossings } from "./crossings";
import { buildCharacterGraph } from "./graphModel";
import { graphLayoutInput, layoutCharacterGraph, layoutGraphModel } from "./layoutCharacterGraph";
import { sixPeopleScript } from "../testing/graphLayoutFixture";
import type { LayoutNode } from "./layoutNodes";
import { steppingClock } from "./testNodes";

const model = () => buildCharacterGraph(sixPeopleScript, [], allSuffixes([]));

// The layout of the six-person script, as computed when the layout was written. Any change to the
// layout's arithmetic or order of operations shows up here.
const expectedLayout: Array<[string, number, number, number]> = [
  ["美咲", 35.709, 157.498, 8.106],
  ["先生", 46, 30.472, 46.6],
  ["花子", 43.044, -73.048, 142.994],
  ["健一", 39.689, -121.978, -0.339],
  ["太郎", 39.689, 72.268, -110.189],
  ["母", 39.689, -64.211, -88.472],
];

function laidOut(clock: () => number): LayoutNode[] {
  const { nodes, edges } = graphLayoutInput(model());
  layoutCharacterGraph(nodes, edges, 600, 120, clock);
  return nodes;
}

describe("graphLayoutInput", () => {
  it("sizes circles by mentions and turns edges into index pairs in model order", () => {
    const g = model();
    const { nodes, edges } = graphLayoutInput(g);
    expect(nodes.map((n) => n.name)).toEqual(["美咲", "先生", "花子", "健一", "太郎", "母"]);
    expect(nodes[1].r).toBe(46);
    expect(nodes[0].r).toBeCloseTo(18 + 28 * Math.sqrt(2 / 5), 12);
    expect(edges.map((e) => [g.nodes[e.a].name, g.nodes[e.b].name])).toEqual(g.edges.map((e) => [e.a, e.b]));
    expect(nodes[0]).toMatchObject({ x: 40 + 14 * 6, y: 0, pinned: false });
  });
});

describe("layoutCharacterGraph", () => {
  it("lays out the six-person script exactly as recorded", () => {
    const nodes = layoutGraphModel(model()).nodes;
    expect(nodes.map((n) => n.name)).toEqual(expectedLayout.map((e) => e[0]));
    nodes.forEach((n, i) => {
      const [, r, x, y] = expectedLayout[i];
      expect(Math.abs(n.r - r)).toBeLessThanOrEqual(0.01);
      expect(Math.abs(n.x - x)).toBeLessThanOrEqual(0.01);
      expect(Math.abs(n.y - y)).toBeLessThanOrEqual(0.01);
    });
  });

  it("gives the same layout on every run, and small graphs stay within the time budget", () => {
    const first = laidOut(() => performance.now());
    expect(laidOut(() => performance.now())).toEqual(first);
    // A clock that never moves can never run out: the budget did not cut the real run short.
    expect(laidOut(() => 0)).toEqual(first);
  });

  it("stops the crossing reduction early when the budget runs out", () => {
    const full = laidOut(() => 0);
    const spent = laidOut(steppingClock(1000));
    const { edges } = graphLayoutInput(model());
    expect(countCrossings(full, edges)).toBe(0);
    expect(countCrossings(spent, edges)).toBe(1);
    expect(spent).not.toEqual(full);
  });

  it("ends with no circles overlapping and none on a foreign edge", () => {
    const { nodes, edges } = layoutGraphModel(model());
    for (let i = 0; i < nodes.length; i++) {
      for (let j = i + 1; j < nodes.length; j++) {
        const [p, q] = [nodes[i], nodes[j]];
        expect(Math.hypot(q.x - p.x, q.y - p.y)).toBeGreaterThanOrEqual(p.r + q.r + 26 - 1e-6);
      }
    }
    for (const e of edges) {
      const [a, b] = [nodes[e.a], nodes[e.b]];
      nodes.forEach((p, k) => {
        if (k === e.a || k === e.b) return;
        const ex = b.x - a.x;
        const ey = b.y - a.y;
        const t = Math.min(1, Math.max(0, ((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey)));
        expect(Math.hypot(p.x - a.x - t * ex, p.y - a.y - t * ey)).toBeGreaterThanOrEqual(p.r + 14 - 1e-6);
      });
    }
  });

  it("handles no people, and pulls a lone person towards the origin", () => {
    expect(layoutGraphModel(buildCharacterGraph("", [], [])).nodes).toEqual([]);
    const [lone] = layoutGraphModel(buildCharacterGraph(sixPeopleScript.split("\n").slice(0, 2).join("\n"), [], [])).nodes;
    expect(lone.name).toBe("美咲");
    expect(Math.hypot(lone.x, lone.y)).toBeLessThan(54);
  });
});
