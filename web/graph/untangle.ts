// Crossing reduction after the forces: swap pairs of circles, then move single circles round their
// neighbours, keeping a change only when it removes crossings. Bounded by rounds and by wall-clock time.

import { countCrossings, crossingsTouching, incidentEdges } from "./crossings";
import { type LayoutEdge, type LayoutNode, nodeGap } from "./layoutNodes";

/** A monotonic clock in milliseconds; the layout takes it as a parameter so that tests can drive the time budgets. */
export type Clock = () => number;

/** The page's high-resolution monotonic clock. */
export const pageClock: Clock = () => performance.now();

/**
 * Up to `sweeps` sweeps over every pair of nodes, swapping the two positions when that lowers the crossings of
 * their edges; a sweep that kept no swap ends the pass, and so does the deadline.
 */
export function swapPass(
  nodes: LayoutNode[],
  edges: readonly LayoutEdge[],
  deadline: number,
  sweeps = 4,
  now: Clock = pageClock,
): void {
  const n = nodes.length;
  for (let sweep = 0; sweep < sweeps; sweep++) {
    let kept = false;
    for (let i = 0; i < n; i++) {
      for (let j = i + 1; j < n; j++) {
        if (now() > deadline) return;
        const set = incidentEdges(edges, [i, j]);
        if (set.length === 0) continue;
        const before = crossingsTouching(nodes, edges, set);
        if (before === 0) continue;
        swapPositions(nodes[i], nodes[j]);
        if (crossingsTouching(nodes, edges, set) < before) kept = true;
        else swapPositions(nodes[i], nodes[j]);
      }
    }
    if (!kept) return;
  }
}

function swapPositions(p: LayoutNode, q: LayoutNode): void {
  const x = p.x;
  const y = p.y;
  p.x = q.x;
  p.y = q.y;
  q.x = x;
  q.y = y;
}

const relocateFactors = [0.6, 1, 1.5];

/**
 * Tries every node whose edges cross something at 36 free places round its neighbours and leaves it at the
 * place with the fewest crossings, if that is fewer than where it stood. Answers whether a node moved.
 */
export function relocatePass(
  nodes: LayoutNode[],
  edges: readonly LayoutEdge[],
  deadline: number,
  now: Clock = pageClock,
): boolean {
  let moved = false;
  for (let c = 0; c < nodes.length; c++) {
    if (now() > deadline) return moved;
    const set = incidentEdges(edges, [c]);
    if (set.length === 0) continue;
    let best = crossingsTouching(nodes, edges, set);
    if (best === 0) continue;
    const node = nodes[c];
    const neighbours = set.map((i) => nodes[edges[i].a === c ? edges[i].b : edges[i].a]);
    let cx = 0;
    let cy = 0;
    for (const q of neighbours) {
      cx += q.x;
      cy += q.y;
    }
    cx /= neighbours.length;
    cy /= neighbours.length;
    let radius = 120;
    for (const q of neighbours) radius = Math.max(radius, Math.sqrt((q.x - cx) ** 2 + (q.y - cy) ** 2));
    const homeX = node.x;
    const homeY = node.y;
    let bestX = homeX;
    let bestY = homeY;
    for (const factor of relocateFactors) {
      for (let k = 0; k < 12; k++) {
        const theta = (k * 30 * Math.PI) / 180;
        const x = cx + radius * factor * Math.cos(theta);
        const y = cy + radius * factor * Math.sin(theta);
        if (crowded(nodes, c, x, y)) continue;
        node.x = x;
        node.y = y;
        const count = crossingsTouching(nodes, edges, set);
        if (count < best) {
          best = count;
          bestX = x;
          bestY = y;
        }
      }
    }
    node.x = bestX;
    node.y = bestY;
    if (bestX !== homeX || bestY !== homeY) moved = true;
  }
  return moved;
}

/** Whether node c placed at (x, y) would come closer than the gap to any other circle. */
function crowded(nodes: readonly LayoutNode[], c: number, x: number, y: number): boolean {
  // Local copies of the constants for the loops, as in graphStep.
  const kNodeGap = nodeGap;
  const rc = nodes[c].r;
  for (let q = 0; q < nodes.length; q++) {
    if (q === c) continue;
    const o = nodes[q];
    const need = o.r + rc + kNodeGap;
    const dx = o.x - x;
    const dy = o.y - y;
    if (dx * dx + dy * dy < need * need) return true;
  }
  return false;
}

/**
 * Up to six rounds of swapping and relocating while crossings remain, the last round having removed some or
 * moved a node, and the `ms` milliseconds from now have not run out.
 */
export function untangleGraph(nodes: LayoutNode[], edges: readonly LayoutEdge[], ms: number, now: Clock = pageClock): void {
  const deadline = now() + ms;
  for (let round = 0; round < 6; round++) {
    if (now() > deadline) return;
    const before = countCrossings(nodes, edges);
    if (before === 0) return;
    swapPass(nodes, edges, deadline, 4, now);
    const moved = relocatePass(nodes, edges, deadline, now);
    if (countCrossings(nodes, edges) >= before && !moved) return;
  }
}
