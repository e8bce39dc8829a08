// Clean-up moves that keep circles apart from each other and from the edges they do not belong to.

import { edgeClearance, labelProbeOffset, labelProbeRadius, type LayoutEdge, type LayoutNode, nodeGap } from "./layoutNodes";

/**
 * Pushes overlapping circles apart until each pair is `nodeGap` clear, in index order, each move taking
 * effect for the pairs after it. A pinned node stays; the other of its pair takes the whole move.
 */
export function resolveOverlaps(nodes: LayoutNode[], passes = 4): void {
  // Local copies of the constants for the loops, as in graphStep.
  const kNodeGap = nodeGap;
  const n = nodes.length;
  for (let pass = 0; pass < passes; pass++) {
    let dirty = false;
    for (let i = 0; i < n; i++) {
      const p = nodes[i];
      for (let j = i + 1; j < n; j++) {
        const q = nodes[j];
        const need = p.r + q.r + kNodeGap;
        const dx = q.x - p.x;
        const dy = q.y - p.y;
        // Cheap reject before the square root: most pairs are far apart.
        if (dx >= need || dx <= -need || dy >= need || dy <= -need) continue;
        let d = Math.sqrt(dx * dx + dy * dy);
        if (d >= need) continue;
        dirty = true;
        let ux: number;
        let uy: number;
        if (d < 0.01) {
          ux = 1;
          uy = 0;
          d = 0.01;
        } else {
          ux = dx / d;
          uy = dy / d;
        }
        const m = need - d;
        if (!p.pinned && !q.pinned) {
          p.x -= (ux * m) / 2;
          p.y -= (uy * m) / 2;
          q.x += (ux * m) / 2;
          q.y += (uy * m) / 2;
        } else if (p.pinned && !q.pinned) {
          q.x += ux * m;
          q.y += uy * m;
        } else if (!p.pinned && q.pinned) {
          p.x -= ux * m;
          p.y -= uy * m;
        }
      }
    }
    if (!dirty) return;
  }
}

/**
 * The point of the segment from (ax, ay) along (ex, ey), of squared length `len2`, closest to (px, py), as its
 * parameter clamped to 0…1.
 */
export function segmentParameter(ax: number, ay: number, ex: number, ey: number, len2: number, px: number, py: number): number {
  const t = ((px - ax) * ex + (py - ay) * ey) / len2;
  return t < 0 ? 0 : t > 1 ? 1 : t;
}

/**
 * Moves every unpinned circle, and the name label below it, off the edges it does not belong to: the deeper
 * intrusion of the two decides the move, which ends that probe exactly clear of the edge. Overlaps are
 * resolved after every pass that moved something.
 */
export function nudgeOffEdges(nodes: LayoutNode[], edges: readonly LayoutEdge[], passes = 8): void {
  // Local copies of the constants for the loops, as in graphStep.
  const kEdgeClearance = edgeClearance;
  const kLabelProbeOffset = labelProbeOffset;
  const kLabelProbeRadius = labelProbeRadius;
  for (let pass = 0; pass < passes; pass++) {
    let moved = false;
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
      for (let k = 0; k < nodes.length; k++) {
        const p = nodes[k];
        // Both probes lie within the circle probe's reach sideways and above, and the label's below.
        const reach = p.r + kEdgeClearance;
        const below = p.r + kLabelProbeOffset + kLabelProbeRadius;
        if (p.x + reach <= minX || p.x - reach >= maxX || p.y + Math.max(reach, below) <= minY || p.y - reach >= maxY) {
          continue;
        }
        if (k === e.a || k === e.b || p.pinned) continue;
        let best = 0;
        let bestD = 0;
        let bestCx = 0;
        let bestCy = 0;
        let bestQx = 0;
        let bestQy = 0;
        // The circle probe first, so that it wins a tie.
        for (let probe = 0; probe < 2; probe++) {
          const radius = probe === 0 ? p.r + kEdgeClearance : kLabelProbeRadius;
          const cx = p.x;
          const cy = probe === 0 ? p.y : p.y + p.r + kLabelProbeOffset;
          const t = segmentParameter(a.x, a.y, ex, ey, len2, cx, cy);
          const qx = a.x + t * ex;
          const qy = a.y + t * ey;
          const d = Math.sqrt((cx - qx) * (cx - qx) + (cy - qy) * (cy - qy));
          if (d < radius && radius - d > best) {
            best = radius - d;
            bestD = d;
            bestCx = cx;
            bestCy = cy;
            bestQx = qx;
            bestQy = qy;
          }
        }
        if (best <= 0) continue;
        let ux: number;
        let uy: number;
        if (bestD < 0.01) {
          const len = Math.sqrt(len2);
          ux = -ey / len;
          uy = ex / len;
        } else {
          ux = (bestCx - bestQx) / bestD;
          uy = (bestCy - bestQy) / bestD;
        }
        p.x += ux * best;
        p.y += uy * best;
        moved = true;
      }
    }
    if (!moved) return;
    resolveOverlaps(nodes, 4);
  }
}
