// The records the graph layout moves, its constants, the circle sizes and the starting circle.

/** A circle of the layout; every layout function changes these records in place. */
export interface LayoutNode {
  name: string;
  /** Radius, px. */
  r: number;
  /** Centre. */
  x: number;
  y: number;
  /** Velocity. */
  vx: number;
  vy: number;
  /** Forces, overlap resolution and edge clearance never move a pinned node. */
  pinned: boolean;
}

/** An edge of the layout: indexes into the node list. */
export interface LayoutEdge {
  a: number;
  b: number;
}

/** Clear space kept between two circles. */
export const nodeGap = 26;
/** Clear space kept between a circle and an edge that does not touch it. */
export const edgeClearance = 14;
/** The name label's probe centre lies this far below the circle. */
export const labelProbeOffset = 9;
export const labelProbeRadius = 13;
/** Repulsion numerator, plus 40 × (ra + rb). */
export const repulsionBase = 9000;
export const springStiffness = 0.012;
/** An edge's rest length is this plus both radii. */
export const springRestBase = 90;
/** Pull towards the origin per step. */
export const gravityPull = 0.004;
/** Velocity kept per step. */
export const velocityDamping = 0.86;
/** Mean motion per node below which the force steps stop. */
export const settleThreshold = 0.06;

/** Radius of a person's circle: 18 px, growing with the square root of the mentions up to 46 px for the most mentioned. */
export function graphNodeRadius(count: number, largest: number): number {
  if (largest <= 0) return 18;
  return 18 + 28 * Math.sqrt(Math.max(0, count) / largest);
}

/** Unpinned nodes at rest, evenly spaced on a circle round the origin that grows with their number. */
export function initialCircle(list: ReadonlyArray<{ name: string; r: number }>): LayoutNode[] {
  const n = list.length;
  const radius = 40 + 14 * n;
  return list.map(({ name, r }, i) => {
    const angle = (2 * Math.PI * i) / Math.max(1, n);
    return { name, r, x: Math.cos(angle) * radius, y: Math.sin(angle) * radius, vx: 0, vy: 0, pinned: false };
  });
}
