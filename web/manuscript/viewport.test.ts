import { describe, expect, it } from "vitest";
import { pagesToDraw, type PageSpan } from "./viewport";

const span = (first: number, last: number): PageSpan => ({ first, last });

describe("pagesToDraw", () => {
  it.each([
    // [what, visible, drawn before, drawn now]
    ["first report: the visible pages and two on each side", span(5, 6), null, span(3, 8)],
    ["never before the first page", span(0, 1), null, span(0, 3)],
    ["kept while a page of margin is left on both sides", span(4, 7), span(3, 8), span(3, 8)],
    ["kept at the script's start", span(0, 2), span(0, 4), span(0, 4)],
    ["moving to later pages reaches the edge: drawn ahead that way", span(5, 8), span(3, 8), span(3, 14)],
    ["moving to earlier pages reaches the edge: drawn ahead that way", span(20, 21), span(20, 26), span(14, 23)],
    ["ahead stops at the first page", span(3, 4), span(3, 9), span(0, 6)],
    ["a jump far away: margins only", span(100, 101), span(3, 8), span(98, 103)],
    ["zoomed out past both edges: margins only", span(2, 10), span(3, 8), span(0, 12)],
  ] as const)("%s", (_what, visible, drawn, expected) => {
    expect(pagesToDraw(visible, drawn)).toEqual(expected);
  });

  it("a steady scroll through 100 pages redraws every few pages, and the visible pages are always drawn", () => {
    let drawn: PageSpan | null = null;
    let redraws = 0;
    // A screen two pages wide, moving a third of a page each step.
    for (let x = 0; x < 300; x++) {
      const visible = span(Math.floor(x / 3), Math.floor(x / 3) + 1);
      const next = pagesToDraw(visible, drawn);
      if (drawn && (next.first !== drawn.first || next.last !== drawn.last)) redraws++;
      drawn = next;
      expect(drawn.first).toBeLessThanOrEqual(visible.first);
      expect(drawn.last).toBeGreaterThan(visible.last);
    }
    expect(redraws).toBeLessThanOrEqual(100 / 5);
    expect(redraws).toBeGreaterThan(0);
  });
});
