// Counting where edges cross. Edges that share a circle, touch at a point or lie on one line never cross.

import type { LayoutEdge, LayoutNode } from "./layoutNodes";

function orient(px: number, py: number, qx: number, qy: number, rx: number, ry: number): number {
  return Math.sign((qx - px) * (ry - py) - (qy - py) * (rx - px));
}

/** Whether two edges cross properly. */
export function edgesCross(nodes: readonly LayoutNode[], e: LayoutEdge, f: LayoutEdge): boolean {
  if (e.a === f.a || e.a === f.b || e.b === f.a || e.b === f.b) return false;
  const a = nodes[e.a];
  const b = nodes[e.b];
  const c = nodes[f.a];
  const d = nodes[f.b];
  const o1 = orient(a.x, a.y, b.x, b.y, c.x, c.y);
  const o2 = orient(a.x, a.y, b.x, b.y, d.x, d.y);
  if (o1 === 0 || o2 === 0 || o1 === o2) return false;
  const o3 = orient(c.x, c.y, d.x, d.y, a.x, a.y);
  const o4 = orient(c.x, c.y, d.x, d.y, b.x, b.y);
  return o3 !== 0 && o4 !== 0 && o3 !== o4;
}

/** The number of crossing edge pairs. */
export function countCrossings(nodes: readonly LayoutNode[], edges: readonly LayoutEdge[]): number {
  let n = 0;
  for (let i = 0; i < edges.length; i++) {
    for (let j = i + 1; j < edges.length; j++) if (edgesCross(nodes, edges[i], edges[j])) n++;
  }
  return n;
}

/** Indexes, in edge order, of the edges touching any of the given nodes. */
export function incidentEdges(edges: readonly LayoutEdge[], nodeIndexes: readonly number[]): number[] {
  const out: number[] = [];
  edges.forEach((e, i) => {
    if (nodeIndexes.includes(e.a) || nodeIndexes.includes(e.b)) out.push(i);
  });
  return out;
}

/** The crossing pairs with at least one edge among `set` (edge indexes), each pair counted once. */
export function crossingsTouching(nodes: readonly LayoutNode[], edges: readonly LayoutEdge[], set: readonly number[]): number {
  const inSet = new Set(set);
  let n = 0;
  for (const i of inSet) {
    for (let j = 0; j < edges.length; j++) {
      // A pair with both edges in the set is counted from its lower index only.
      if (j === i || (j < i && inSet.has(j))) continue;
      if (edgesCross(nodes, edges[i], edges[j])) n++;
    }
  }
  return n;
}
