// What the graph shows at full strength; everything else is dimmed.

import type { GraphModel } from "../../../graph/graphModel";
import type { GraphFocus } from "../../../store";

/** The names and edge indexes drawn at full strength. */
export interface GraphHighlight {
  names: Set<string>;
  edges: Set<number>;
}

/** A person, everyone who shares a scene with them, and the edges between them and those. */
export function neighbourhood(model: GraphModel, name: string): GraphHighlight {
  const names = new Set([name]);
  const edges = new Set<number>();
  model.edges.forEach((e, i) => {
    if (e.a === name || e.b === name) {
      edges.add(i);
      names.add(e.a).add(e.b);
    }
  });
  return { names, edges };
}

/**
 * The highlight for a circle under the pointer (by name), else for the focus; null, dimming nothing, when
 * there is neither.
 */
export function graphHighlight(model: GraphModel, focus: GraphFocus | null, hovered: string | null): GraphHighlight | null {
  if (hovered !== null) return neighbourhood(model, hovered);
  if (!focus) return null;
  if (focus.kind === "character") return neighbourhood(model, focus.name);
  const edges = new Set<number>();
  model.edges.forEach((e, i) => {
    if (e.sceneIndexes.includes(focus.sceneIndex)) edges.add(i);
  });
  return { names: new Set(model.peopleByScene.get(focus.sceneIndex) ?? []), edges };
}
