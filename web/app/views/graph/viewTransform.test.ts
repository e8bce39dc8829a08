import { describe, expect, it } from "vitest";
import type { LayoutNode } from "../../../graph/layoutNodes";
import { fitGraph, wheelZoom } from "./viewTransform";

const node = (x: number, y: number, r: number): LayoutNode => ({ name: "", x, y, r, vx: 0, vy: 0, pinned: false });

describe("fitGraph", () => {
  it("centres a graph that fits at scale 1 without enlarging it", () => {
    // Box: x −20…20, y −38…38 (label room of 18 above and below).
    expect(fitGraph([node(0, 0, 20)], 800, 600)).toEqual({ x: 400, y: 300, scale: 1 });
    expect(fitGraph([node(100, 50, 20)], 800, 600)).toEqual({ x: 300, y: 250, scale: 1 });
  });

  it("shrinks to fit inside the 64 px margins", () => {
    // Box 1040 × 476 (x −20…1020, y −238…238) in 800 × 600: (800 − 128) / 1040 wins.
    const t = fitGraph([node(0, 0, 20), node(1000, 0, 20), node(500, 200, 20), node(500, -200, 20)], 800, 600)!;
    expect(t.scale).toBeCloseTo(672 / 1040, 12);
    expect(t.x).toBeCloseTo(400 - 500 * t.scale, 9);
    expect(t.y).toBeCloseTo(300, 9);
  });

  it("stops at scale 0.2 for a graph far too big, which then overflows", () => {
    expect(fitGraph([node(-10000, 0, 20), node(10000, 0, 20)], 800, 600)).toEqual({ x: 400, y: 300, scale: 0.2 });
  });

  it("does nothing without nodes or without room", () => {
    expect(fitGraph([], 800, 600)).toBeNull();
    expect(fitGraph([node(0, 0, 20)], 0, 600)).toBeNull();
    expect(fitGraph([node(0, 0, 20)], 800, 0)).toBeNull();
  });
});

describe("wheelZoom", () => {
  const start = { x: 100, y: 50, scale: 1 };

  it.each([
    ["a small step zooms in proportionally", -4, 1.01],
    ["a large step up is capped at 4 %", -400, 1.04],
    ["a large step down is capped at 4 %", 400, 0.96],
    ["no movement, no zoom", 0, 1],
  ])("%s", (_, deltaY, scale) => {
    expect(wheelZoom(start, deltaY, 300, 200).scale).toBeCloseTo(scale, 12);
  });

  it("keeps the graph point under the pointer in place", () => {
    const next = wheelZoom(start, -100, 300, 200);
    // The graph point under (300, 200) is (200, 150) before and after.
    expect((300 - next.x) / next.scale).toBeCloseTo(200, 9);
    expect((200 - next.y) / next.scale).toBeCloseTo(150, 9);
  });

  it("stays within 0.2 and 3", () => {
    expect(wheelZoom({ x: 0, y: 0, scale: 2.99 }, -100, 0, 0).scale).toBe(3);
    expect(wheelZoom({ x: 0, y: 0, scale: 0.201 }, 100, 0, 0).scale).toBe(0.2);
  });
});
