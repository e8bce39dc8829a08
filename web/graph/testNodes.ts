// Layout records for the layout tests.

import type { LayoutEdge, LayoutNode } from "./layoutNodes";

/** A node at rest; `pinned` when the last argument says so. */
export const node = (x: number, y: number, r = 20, pinned = false): LayoutNode => ({ name: `${x},${y}`, r, x, y, vx: 0, vy: 0, pinned });

/** Edges from "a-b" pairs of node indexes. */
export const edgesOf = (...pairs: string[]): LayoutEdge[] =>
  pairs.map((p) => {
    const [a, b] = p.split("-").map(Number);
    return { a, b };
  });

/** A clock that advances `step` ms on every reading, starting at 0. */
export function steppingClock(step: number): () => number {
  let t = -step;
  return () => (t += step);
}
