// The force simulation: circles repel each other, edges pull their ends together, circles keep off foreign
// edges, and everything drifts gently towards the origin.

import { resolveOverlaps } from "./clearance";
import {
  edgeClearance,
  gravityPull,
  type LayoutEdge,
  type LayoutNode,
  repulsionBase,
  settleThreshold,
  springRestBase,
  springStiffness,
  velocityDamping,
} from "./layoutNodes";

/** One force step, overlaps resolved after it; answers the mean motion per node (0 for no nodes). */
export function graphStep(nodes: LayoutNode[], edges: readonly LayoutEdge[]): number {
  // Local copies of the constants: the loops below read them often, and a test runner that rewrites
  // imports would read each through the module record.
  const kGravityPull = gravityPull;
  const kRepulsionBase = repulsionBase;
  const kSpringRestBase = springRestBase;
  const kSpringStiffness = springStiffness;
  const kEdgeClearance = edgeClearance;
  const kVelocityDamping = velocityDamping;
  const n = nodes.length;
  for (const p of nodes) {
    if (p.pinned) continue;
    p.vx -= kGravityPull * p.x;
    p.vy -= kGravityPull * p.y;
  }
  for (let i = 0; i < n; i++) {
    const p = nodes[i];
    for (let j = i + 1; j < n; j++) {
      const q = nodes[j];
      let dx = q.x - p.x;
      let dy = q.y - p.y;
      let s = dx * dx + dy * dy;
      if (s < 1) {
        // Coincident centres still need a direction; alternate it so that a stack spreads out.
        dx = i % 2 === 1 ? 0.5 : -0.5;
        dy = 0.5;
        s = 0.5;
      }
      const f = (kRepulsionBase + 40 * (p.r + q.r)) / s / Math.sqrt(s);
      const fx = f * dx;
      const fy = f * dy;
      if (!p.pinned) {
        p.vx -= fx / p.r;
        p.vy -= fy / p.r;
      }
      if (!q.pinned) {
        q.vx += fx / q.r;
        q.vy += fy / q.r;
      }
    }
  }
  for (const e of edges) {
    const a = nodes[e.a];
    const b = nodes[e.b];
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const l = Math.sqrt(dx * dx + dy * dy) || 1;
    const k = (l - (kSpringRestBase + a.r + b.r)) * kSpringStiffness;
    if (!a.pinned) {
      a.vx += (k * dx) / l;
      a.vy += (k * dy) / l;
    }
    if (!b.pinned) {
      b.vx -= (k * dx) / l;
      b.vy -= (k * dy) / l;
    }
  }
  for (const e of edges) {
    const a = nodes[e.a];
    const b = nodes[e.b];
    const ex = b.x - a.x;
    const ey = b.y - a.y;
    const len2 = ex * ex + ey * ey;
    if (len2 < 1) continue;
    const minX = Math.min(a.x, b.x);
    const maxX = Math.max(a.x, b.x);
    const minY = Math.min(a.y, b.y);
    const maxY = Math.max(a.y, b.y);
    for (let k = 0; k < n; k++) {
      const p = nodes[k];
      const reach = p.r + kEdgeClearance;
      // Outside the segment's box grown by the reach the push is zero; most nodes are, so skip them cheaply.
      if (p.x + reach <= minX || p.x - reach >= maxX || p.y + reach <= minY || p.y - reach >= maxY) continue;
      if (k === e.a || k === e.b || p.pinned) continue;
      // Inline rather than shared with the clean-up: this is the innermost loop of the layout.
      let t = ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      const qx = p.x - (a.x + t * ex);
      const qy = p.y - (a.y + t * ey);
      const d = Math.sqrt(qx * qx + qy * qy) || 0.01;
      if (d < reach) {
        p.vx += ((reach - d) * 0.25 * qx) / d;
        p.vy += ((reach - d) * 0.25 * qy) / d;
      }
    }
  }
  let motion = 0;
  for (const p of nodes) {
    if (p.pinned) {
      p.vx = 0;
      p.vy = 0;
      continue;
    }
    p.vx *= kVelocityDamping;
    p.vy *= kVelocityDamping;
    p.x += p.vx;
    p.y += p.vy;
    motion += Math.abs(p.vx) + Math.abs(p.vy);
  }
  resolveOverlaps(nodes, 4);
  return n === 0 ? 0 : motion / n;
}

/** Up to `k` force steps, stopping after the first whose mean motion is below the settle threshold; answers the steps run. */
export function runSteps(nodes: LayoutNode[], edges: readonly LayoutEdge[], k: number): number {
  for (let i = 0; i < k; i++) {
    if (graphStep(nodes, edges) < settleThreshold) return i + 1;
  }
  return k;
}

/**
 * How many force steps a layout may take: 8,000,000 divided by the cost of a step (n² + e·n + 1), no more
 * than `most` and never fewer than 120.
 */
export function layoutStepCount(nodeCount: number, edgeCount: number, most: number): number {
  const cost = nodeCount * nodeCount + edgeCount * nodeCount + 1;
  return Math.max(120, Math.min(most, Math.round(8_000_000 / cost)));
}
