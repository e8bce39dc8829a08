import { describe, expect, it } from "vitest";
import { PACE_WINDOW_MS, ScrollPace } from "./scrollPace";

describe("ScrollPace", () => {
  it.each([
    // [what, moves as [ms, px], asked at ms, fast]
    ["a steady wheel run past several pages", [[0, 0], [30, 300], [60, 600], [90, 900]], 90, true],
    ["one jump across the script", [[0, 0], [10, 90000]], 10, false],
    ["three moves past a page make a run", [[0, 0], [30, 500], [60, 1000]], 60, true],
    ["two moves are no run yet", [[0, 0], [30, 1000]], 30, false],
    ["slow reading scroll: under a page in the window", [[0, 0], [50, 100], [100, 200], [140, 300]], 140, false],
    ["a run that stopped has slowed down", [[0, 0], [30, 300], [60, 600], [90, 900]], 90 + PACE_WINDOW_MS + 1, false],
    ["backwards counts as well", [[0, 5000], [30, 4600], [60, 4200], [90, 3900]], 90, true],
  ] as const)("%s", (_what, moves, at, fast) => {
    const pace = new ScrollPace();
    for (const [t, x] of moves) pace.record(t, x);
    expect(pace.fast(at)).toBe(fast);
  });

  it("ignores reports without a move (an edit, a resize at the same place)", () => {
    const pace = new ScrollPace();
    pace.record(0, 0);
    pace.record(10, 2000);
    for (let t = 20; t < 100; t += 10) pace.record(t, 2000);
    expect(pace.fast(100)).toBe(false);
  });
});
