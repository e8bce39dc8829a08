// Lines far from the screen are drawn as empty boxes of their exact width. Building, styling and
// laying out every line of a long script costs WebKit on every keystroke and most of the time it
// takes to open one; the boxes keep every page in place at a fraction of that.

import { DOMSerializer, type Node as PMNode } from "prosemirror-model";
import type { Decoration, NodeView, NodeViewConstructor } from "prosemirror-view";

/** What a line's decorations say of it, read from their specs. */
interface LineSpec {
  width?: number;
  far?: boolean;
  hidden?: boolean;
  selection?: boolean;
}

/** Whether the decorations hide the line altogether (it takes no room). */
function isHidden(decorations: readonly Decoration[]): boolean {
  return decorations.some((d) => (d.spec as LineSpec).hidden === true);
}

/** The width of a line with these decorations drawn as an empty box, or null when it is drawn in full. */
export function emptyWidth(decorations: readonly Decoration[]): number | null {
  let width: number | null = null;
  for (const d of decorations) {
    const spec = d.spec as LineSpec;
    // A line holding an end of the selection is always drawn: the engine needs its text.
    if (spec.selection) return null;
    // Only a line with a size has a width to keep; one without (a reading in it) is always drawn.
    if (spec.width !== undefined && spec.far) width = spec.width;
  }
  return width;
}

function rendered(node: PMNode): { dom: HTMLElement; contentDOM: HTMLElement | null } {
  const spec = DOMSerializer.renderSpec(document, node.type.spec.toDOM!(node));
  return { dom: spec.dom as HTMLElement, contentDOM: (spec.contentDOM as HTMLElement | undefined) ?? null };
}

function emptyLine(node: PMNode, width: number, hidden: boolean): NodeView {
  const { dom } = rendered(node);
  dom.classList.add("pm-line--placeholder");
  dom.style.width = `${width}px`;
  if (hidden) dom.style.display = "none";
  let current = node;
  return {
    dom,
    update(next, decorations) {
      const w = emptyWidth(decorations);
      if (w === null || !next.sameMarkup(current)) return false;
      current = next;
      if (dom.style.width !== `${w}px`) dom.style.width = `${w}px`;
      const display = isHidden(decorations) ? "none" : "";
      if (dom.style.display !== display) dom.style.display = display;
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
      if (!next.sameMarkup(current) || emptyWidth(decorations) !== null) return false;
      current = next;
      return true;
    },
  };
}

const lineView: NodeViewConstructor = (node, _view, _getPos, decorations) => {
  const width = emptyWidth(decorations);
  return width === null ? fullLine(node) : emptyLine(node, width, isHidden(decorations));
};

/** The node views of the script's three line types. */
export const lineNodeViews: Record<string, NodeViewConstructor> = {
  action: lineView,
  scene: lineView,
  dialog: lineView,
};
