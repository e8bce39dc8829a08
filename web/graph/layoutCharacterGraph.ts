// The whole layout of the relationship graph: forces, crossing reduction, forces again, clean-up.

import { nudgeOffEdges, resolveOverlaps } from "./clearance";
import { layoutStepCount, runSteps } from "./forceLayout";
import type { GraphModel } from "./graphModel";
import { graphNodeRadius, initialCircle, type LayoutEdge, type LayoutNode } from "./layoutNodes";
import { type Clock, pageClock, untangleGraph } from "./untangle";

/**
 * Places the nodes (in place). Without random numbers: apart from the time budget of the crossing reduction,
 * half of `budgetMs` for each of its two runs, the result depends on the input alone.
 */
export function layoutCharacterGraph(
  nodes: LayoutNode[],
  edges: readonly LayoutEdge[],
  mostSteps = 600,
  budgetMs = 120,
  now: Clock = pageClock,
): void {
  const steps = layoutStepCount(nodes.length, edges.length, mostSteps);
  runSteps(nodes, edges, steps);
  untangleGraph(nodes, edges, budgetMs / 2, now);
  runSteps(nodes, edges, Math.round(steps / 8));
  untangleGraph(nodes, edges, budgetMs / 2, now);
  resolveOverlaps(nodes, 12);
  nudgeOffEdges(nodes, edges, 8);
}

/**
 * The layout records of a model, before the layout: circles sized by mentions on the starting circle, and
 * edge i of the model as edge i of the layout.
 */
export function graphLayoutInput(model: GraphModel): { nodes: LayoutNode[]; edges: LayoutEdge[] } {
  const largest = model.nodes.reduce((m, n) => Math.max(m, n.count), 0);
  const nodes = initialCircle(model.nodes.map((n) => ({ name: n.name, r: graphNodeRadius(n.count, largest) })));
  const index = new Map(model.nodes.map((n, i) => [n.name, i]));
  const edges = model.edges.map((e) => ({ a: index.get(e.a)!, b: index.get(e.b)! }));
  return { nodes, edges };
}

/** The laid-out records of a model, with the default step limit and time budget. */
export function layoutGraphModel(model: GraphModel, now: Clock = pageClock): { nodes: LayoutNode[]; edges: LayoutEdge[] } {
  const input = graphLayoutInput(model);
  layoutCharacterGraph(input.nodes, input.edges, 600, 120, now);
  return input;
}
