// Lines far from the screen are drawn as empty boxes of their exact width. Building, styling and
// laying out every line of a long script costs WebKit on every keystroke and most of the time it
// takes to open one; the boxes keep every page in place at a fraction of that.

import { DOMSerializer, type Node as PMNode } from "prosemirror-model";
import type { EditorState } from "prosemirror-state";
import { Decoration, type NodeView, type NodeViewConstructor } from "prosemirror-view";

/** What a line's decorations say of it, read from their specs. */
interface LineSpec {
  width?: number;
  far?: boolean;
  full?: boolean;
  selection?: boolean;
}

/**
 * How a line is drawn: in full, as an empty box of a width, or not at all. The page layout gives
 * every line that takes room a decoration saying which; a line it gives none takes no room.
 */
export type LineMode = "full" | "hidden" | number;

export function lineMode(decorations: readonly Decoration[]): LineMode {
  let mode: LineMode = "hidden";
  for (const d of decorations) {
    const spec = d.spec as LineSpec;
    // A line holding an end of the selection is always drawn: the engine needs its text.
    if (spec.selection) return "full";
    if (spec.full) mode = "full";
    else if (spec.width !== undefined) mode = spec.far ? spec.width : "full";
  }
  return mode;
}

/**
 * Marks the lines that hold the selection's ends. Lines outside the viewport range are drawn as
 * empty boxes, which hold no text for the engine's selection; so the selection's lines are always
 * drawn in full, wherever a command or undo sends the caret.
 */
export function selectionLineDecorations(state: EditorState): Decoration[] {
  const { $anchor, $head } = state.selection;
  const out: Decoration[] = [];
  for (const $pos of $head.pos < $anchor.pos ? [$head, $anchor] : [$anchor, $head]) {
    if ($pos.depth < 1) continue;
    const from = $pos.before(1);
    if (out.length && out[0].from === from) continue;
    out.push(Decoration.node(from, from + $pos.node(1).nodeSize, { class: "pm-line--selection" }, selectedSpec));
  }
  return out;
}

const selectedSpec = Object.freeze({ selection: true });

function rendered(node: PMNode): { dom: HTMLElement; contentDOM: HTMLElement | null } {
  const spec = DOMSerializer.renderSpec(document, node.type.spec.toDOM!(node));
  return { dom: spec.dom as HTMLElement, contentDOM: (spec.contentDOM as HTMLElement | undefined) ?? null };
}

function emptyLine(node: PMNode, mode: "hidden" | number): NodeView {
  const { dom } = rendered(node);
  dom.classList.add("pm-line--placeholder");
  let current = node;
  const draw = (m: "hidden" | number) => {
    const width = m === "hidden" ? "0px" : `${m}px`;
    if (dom.style.width !== width) dom.style.width = width;
    const display = m === "hidden" ? "none" : "";
    if (dom.style.display !== display) dom.style.display = display;
  };
  draw(mode);
  return {
    dom,
    update(next, decorations) {
      const m = lineMode(decorations);
      if (m === "full" || !next.sameMarkup(current)) return false;
      current = next;
      draw(m);
      return true;
    },
    ignoreMutation: () => true,
  };
}

function fullLine(node: PMNode): NodeView {
  const { dom, contentDOM } = rendered(node);
  let current = node;
  return {
    dom,
    contentDOM,
    update(next, decorations) {
      // A line leaving the screen is drawn anew as an empty box; a changed scene kind, anew.
      if (!next.sameMarkup(current) || lineMode(decorations) !== "full") return false;
      current = next;
      return true;
    },
  };
}

const lineView: NodeViewConstructor = (node, _view, _getPos, decorations) => {
  const mode = lineMode(decorations);
  return mode === "full" ? fullLine(node) : emptyLine(node, mode);
};

/** The node views of the script's three line types. */
export const lineNodeViews: Record<string, NodeViewConstructor> = {
  action: lineView,
  scene: lineView,
  dialog: lineView,
};
