// Where the graph is drawn in its container: the fit on mount and resize, and the wheel zoom.

import type { LayoutNode } from "../../../graph/layoutNodes";

/** A graph point p is drawn at (x + scale × px, y + scale × py) in the container. */
export interface GraphTransform {
  x: number;
  y: number;
  scale: number;
}

export const graphFitMargin = 64;
export const graphMinScale = 0.2;
export const graphMaxScale = 3;
export const graphWheelStep = 0.04;
/** Pointer travel, px, below which a press still counts as a click. */
export const graphDragThreshold = 4;

/** Room kept above and below every circle for its name label. */
const labelRoom = 18;

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/**
 * The transform that shows every circle and label centred in a container of the given size, never enlarged
 * and never below the minimum scale; null when there is nothing to fit or no room to fit it in.
 */
export function fitGraph(nodes: readonly LayoutNode[], width: number, height: number): GraphTransform | null {
  if (nodes.length === 0 || width <= 0 || height <= 0) return null;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const n of nodes) {
    minX = Math.min(minX, n.x - n.r);
    maxX = Math.max(maxX, n.x + n.r);
    minY = Math.min(minY, n.y - n.r - labelRoom);
    maxY = Math.max(maxY, n.y + n.r + labelRoom);
  }
  const boxW = maxX - minX || 1;
  const boxH = maxY - minY || 1;
  const scale = Math.min(
    1,
    Math.max(graphMinScale, Math.min((width - 2 * graphFitMargin) / boxW, (height - 2 * graphFitMargin) / boxH)),
  );
  return {
    x: width / 2 - ((minX + maxX) / 2) * scale,
    y: height / 2 - ((minY + maxY) / 2) * scale,
    scale,
  };
}

/**
 * The transform after one wheel event of `deltaY` with the pointer at (px, py) in the container: at most 4 %
 * per event, within the scale limits, keeping the graph point under the pointer where it is.
 */
export function wheelZoom(t: GraphTransform, deltaY: number, px: number, py: number): GraphTransform {
  const factor = 1 + clamp(-deltaY * 0.0025, -graphWheelStep, graphWheelStep);
  const scale = clamp(t.scale * factor, graphMinScale, graphMaxScale);
  return {
    x: px - ((px - t.x) / t.scale) * scale,
    y: py - ((py - t.y) / t.scale) * scale,
    scale,
  };
}
