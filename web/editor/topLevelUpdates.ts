// The script's lines brought up to date by the part that changed. On every update the toolkit
// walks every line of the document, with its decorations, to find the ones that changed: in a
// 400-page script that walk was about half of a keystroke's script. Here the unchanged lines at both ends
// are recognised by a cheap comparison, and only the lines between them are updated, with the
// toolkit's own steps (match, update in place, or draw anew).
//
// Relies on prosemirror-view's internals, pinned at 1.44.4 (package.json); re-check on upgrade:
// - the view keeps its document's view description in `docView`; a description has `parent`
//   (none for the document), `children`, `dom`, `contentDOM`, `node`, `outerDeco`, `innerDeco`,
//   `damage` (0: clean, 1: some child damaged), and a widget's description has `widget`;
// - `updateChildren(view, pos)` on the document's description brings its children up to date, and
//   the document's description is a plain `NodeViewDesc` whose class has the static
//   `create(parent, node, outerDeco, innerDeco, view, pos)`;
// - a widget's description is built by `new WidgetViewDesc(parent, widget, view, pos)`;
// - `matchesNode`, `matchesWidget`, `update(node, outerDeco, innerDeco, view, pos)` and `destroy()`
//   behave as the toolkit's own child update uses them;
// - at the document's level, a line's outer decorations are the node decorations that cover it,
//   in set order, and the widgets at a line's start come before it, ordered by side.
// The view tests (topLevelUpdates.dom.test.ts) compare the result with a freshly drawn view.

import type { Node as PMNode } from "prosemirror-model";
import { EditorState } from "prosemirror-state";
import { Decoration, DecorationSet, EditorView } from "prosemirror-view";
import { isLineViewSet, setInternals } from "./decorationSetInternals";

interface Desc {
  parent: Desc | null | undefined;
  children: Desc[];
  dom: Node;
  contentDOM: HTMLElement | null;
  node: PMNode | null;
  widget?: Decoration;
  outerDeco: readonly Decoration[];
  innerDeco: DecorationSet;
  damage: number;
  matchesNode(node: PMNode, outer: readonly Decoration[], inner: DecorationSet): boolean;
  matchesWidget(widget: Decoration): boolean;
  update(node: PMNode, outer: readonly Decoration[], inner: DecorationSet, view: EditorView, pos: number): boolean;
  updateChildren(view: EditorView, pos: number): void;
  destroy(): void;
}

type NodeDescClass = { create(parent: Desc, node: PMNode, outer: readonly Decoration[], inner: DecorationSet, view: EditorView, pos: number): Desc };
type WidgetDescClass = new (parent: Desc, widget: Decoration, view: EditorView, pos: number) => Desc;

const enabled = new WeakSet<EditorView>();
/** The toolkit's damage flag for "some child is damaged". */
const childDamaged = 1;
let widgetDescClass: WidgetDescClass | null = null;
let patched = false;

// The document's level is read as a run of units: unit 2b holds the widgets at line b's start (b up
// to the line count, the last being the end of the document), unit 2b + 1 the line b itself.

/** A place in that run: the unit, the document position there, and the indexes into the set's
 * top-level decorations and into the old descriptions. */
interface Place {
  u: number;
  off: number;
  k: number;
  j: number;
}

const isWidgetDesc = (d: Desc | undefined): boolean => d !== undefined && d.widget !== undefined;
interface DecorationType {
  side: number;
  eq(other: DecorationType): boolean;
}
const typeOf = (d: Decoration): DecorationType => (d as unknown as { type: DecorationType }).type;
const widgetSide = (d: Decoration): number => typeOf(d).side;
const bySide = (a: Decoration, b: Decoration) => widgetSide(a) - widgetSide(b);

function isWidgetAt(d: Decoration, off: number): boolean {
  return d.from === off && d.to === off;
}

/** The end of the run of widgets at `off` that starts at `local[k]`. */
function widgetRunEnd(local: readonly Decoration[], k: number, off: number): number {
  while (k < local.length && isWidgetAt(local[k], off)) k++;
  return k;
}

/** The start of the run of widgets at `off` that ends before `local[k]`. */
function widgetRunStart(local: readonly Decoration[], k: number, off: number): number {
  while (k > 0 && isWidgetAt(local[k - 1], off)) k--;
  return k;
}

/** The widgets of a run in the order the toolkit draws them. */
const widgetsOf = (local: readonly Decoration[], from: number, to: number): Decoration[] => local.slice(from, to).sort(bySide);

function sameLine(d: Desc, child: PMNode, outer: readonly Decoration[], inner: DecorationSet): boolean {
  if (d.node !== child) return d.matchesNode(child, outer, inner);
  if (d.damage || d.outerDeco.length !== outer.length || !(inner as unknown as { eq(o: DecorationSet): boolean }).eq(d.innerDeco)) return false;
  for (let i = 0; i < outer.length; i++) if (!typeOf(outer[i]).eq(typeOf(d.outerDeco[i]))) return false;
  return true;
}

/**
 * Walks from the start while the old descriptions stand for the document as it is now; returns
 * the place of the first unit that differs (the place past the end when none does), or null when
 * the set holds decorations of a kind not read here.
 */
function matchFromStart(old: Desc[], doc: PMNode, local: readonly Decoration[], set: DecorationSet): Place | null {
  const outer: Decoration[] = [];
  // The lines' own sets, read in step with the lines (the set's `forChild` searches each time).
  const sets = setInternals(set).children;
  let c = 0;
  const n = doc.childCount;
  let k = 0;
  let j = 0;
  let off = 0;
  for (let b = 0; ; b++) {
    let e = widgetRunEnd(local, k, off);
    if (e > k) {
      const ws = widgetsOf(local, k, e);
      for (let i = 0; i < ws.length; i++) {
        const d = old[j + i];
        if (!isWidgetDesc(d) || !d.matchesWidget(ws[i])) return { u: 2 * b, off, k, j };
      }
      j += ws.length;
      k = e;
    }
    if (b === n) return k === local.length ? { u: 2 * n + 1, off, k, j } : null;
    const child = doc.child(b);
    const end = off + child.nodeSize;
    outer.length = 0;
    e = k;
    while (e < local.length && local[e].from === off) {
      if (local[e].to !== end) return null;
      outer.push(local[e++]);
    }
    if (e < local.length && local[e].from < end) return null;
    while (c < sets.length && (sets[c] as number) < off) c += 3;
    const inner = c < sets.length && sets[c] === off ? (sets[c + 2] as DecorationSet) : DecorationSet.empty;
    const d = old[j];
    if (!d || isWidgetDesc(d) || !sameLine(d, child, outer, inner)) return { u: 2 * b + 1, off, k, j };
    k = e;
    j++;
    off = end;
  }
}

/**
 * Walks back from the end while the old descriptions stand for the document, never into what the
 * walk from the start kept; returns the place of the first unit of the unchanged end.
 */
function matchFromEnd(old: Desc[], doc: PMNode, local: readonly Decoration[], set: DecorationSet, floor: Place): Place | null {
  const outer: Decoration[] = [];
  const sets = setInternals(set).children;
  let c = sets.length - 3;
  let u = 2 * doc.childCount;
  let off = doc.content.size;
  let k = local.length;
  let j = old.length;
  for (; u >= floor.u; u--) {
    if (u % 2 === 0) {
      const s = widgetRunStart(local, k, off);
      if (s === k) continue;
      const ws = widgetsOf(local, s, k);
      if (j - ws.length < floor.j) break;
      let same = true;
      for (let i = 0; same && i < ws.length; i++) {
        const d = old[j - ws.length + i];
        same = isWidgetDesc(d) && d.matchesWidget(ws[i]);
      }
      if (!same) break;
      j -= ws.length;
      k = s;
    } else {
      const child = doc.child((u - 1) / 2);
      const start = off - child.nodeSize;
      let s = k;
      while (s > 0 && local[s - 1].from === start && local[s - 1].to === off) s--;
      // Anything else reaching into the line is not of the kinds read here.
      if (s > 0 && local[s - 1].to > start && !isWidgetAt(local[s - 1], start)) return null;
      if (j - 1 < floor.j) break;
      outer.length = 0;
      for (let i = s; i < k; i++) outer.push(local[i]);
      while (c >= 0 && (sets[c] as number) > start) c -= 3;
      const inner = c >= 0 && sets[c] === start ? (sets[c + 2] as DecorationSet) : DecorationSet.empty;
      const d = old[j - 1];
      if (isWidgetDesc(d) || !sameLine(d, child, outer, inner)) break;
      j--;
      k = s;
      off = start;
    }
  }
  return { u: u + 1, off, k, j };
}

/**
 * Brings the document's children up to date between `from` and `to` (places from the two walks),
 * as the toolkit would: a description that still matches is kept, one that can take the new line
 * is updated in place, otherwise a new one is drawn. False when it cannot be done here.
 */
function updateBetween(top: Desc, view: EditorView, doc: PMNode, local: readonly Decoration[], set: DecorationSet, from: Place, to: Place): boolean {
  const old = top.children;
  if (!readable(old, doc, local, from, to)) return false;
  const fresh: Desc[] = [];
  const nodeClass = Object.getPrototypeOf(top).constructor as NodeDescClass;
  let j = from.j;
  let k = from.k;
  let off = from.off;
  const drop = (d: Desc) => d.destroy();
  // The lines the new document keeps between the two places: their old descriptions are kept for
  // them, not updated to show another line.
  const kept = new Set<PMNode>();
  for (let u = from.u | 1; u < to.u; u += 2) kept.add(doc.child((u - 1) / 2));
  for (let u = from.u; u < to.u; u++) {
    if (u % 2 === 0) {
      const e = widgetRunEnd(local, k, off);
      if (e === k) continue;
      for (const w of widgetsOf(local, k, e)) {
        const d = j < to.j ? old[j] : undefined;
        if (d && isWidgetDesc(d) && d.matchesWidget(w)) {
          fresh.push(d);
          j++;
        } else {
          fresh.push(new widgetDescClass!(top, w, view, off));
        }
      }
      k = e;
    } else {
      const child = doc.child((u - 1) / 2);
      const end = off + child.nodeSize;
      let e = k;
      while (e < local.length && local[e].from === off) e++;
      const outer = local.slice(k, e);
      const inner = set.forChild(off, child) as DecorationSet;
      const n = oldFor(child, old, j, to.j, kept);
      const d = n < to.j ? old[n] : undefined;
      if (d && (d.matchesNode(child, outer, inner) || d.update(child, outer, inner, view, off))) {
        // What stands before it in the old order is gone from the document.
        for (let i = j; i < n; i++) drop(old[i]);
        fresh.push(d);
        j = n + 1;
      } else {
        const made = nodeClass.create(top, child, outer, inner, view, off);
        if (made.contentDOM) made.updateChildren(view, off + 1);
        fresh.push(made);
      }
      k = e;
      off = end;
    }
  }
  for (let i = j; i < to.j; i++) drop(old[i]);
  const after = from.j > 0 ? old[from.j - 1].dom : null;
  const before = to.j < old.length ? old[to.j].dom : null;
  // In place, as the toolkit's own updater changes the list: a copy of a long script's line list
  // on every key is a large allocation each time.
  if (fresh.length < 10_000) old.splice(from.j, to.j - from.j, ...fresh);
  else top.children = old.slice(0, from.j).concat(fresh, old.slice(to.j));
  drawBetween(top, view, after, before, fresh);
  return true;
}

/**
 * The old description to bring `child` up to date with, from `j` on: its own, a few lines ahead at
 * most (the lines after a split or a join keep their nodes), or else the next one, unless that one
 * holds a line kept for later.
 */
function oldFor(child: PMNode, old: Desc[], j: number, end: number, kept: Set<PMNode>): number {
  let next = -1;
  for (let i = j, lines = 0; i < end && lines < 5; i++) {
    if (isWidgetDesc(old[i])) continue;
    if (old[i].node === child) return i;
    if (next < 0) next = i;
    lines++;
  }
  return next < 0 || kept.has(old[next].node!) ? end : next;
}

/** Whether the units between the two places hold only what is read here, and the old descriptions between them only lines and widgets. */
function readable(old: Desc[], doc: PMNode, local: readonly Decoration[], from: Place, to: Place): boolean {
  for (let i = from.j; i < to.j; i++) if (!old[i].node && !isWidgetDesc(old[i])) return false;
  let k = from.k;
  let off = from.off;
  for (let u = from.u; u < to.u; u++) {
    if (u % 2 === 0) {
      k = widgetRunEnd(local, k, off);
      if (k < local.length && local[k].from < off) return false;
    } else {
      const end = off + doc.child((u - 1) / 2).nodeSize;
      while (k < local.length && local[k].from === off && local[k].to === end) k++;
      if (k < local.length && local[k].from < end) return false;
      off = end;
    }
  }
  return k === to.k && off === to.off;
}

/** Puts the DOM between `after` and `before` in the order of `descs`, as the toolkit's own render does. */
function drawBetween(top: Desc, view: EditorView, after: Node | null, before: Node | null, descs: Desc[]): void {
  const parent = top.contentDOM!;
  let dom = after ? after.nextSibling : parent.firstChild;
  let written = false;
  const rm = (node: Node) => {
    const next = node.nextSibling;
    parent.removeChild(node);
    written = true;
    return next;
  };
  for (const desc of descs) {
    const own = desc.dom;
    if (own.parentNode === parent && own !== before) {
      // Still in place between the ends: drop what stands before it.
      let scan = dom;
      while (scan && scan !== own && scan !== before) scan = scan.nextSibling;
      if (scan === own) {
        while (dom !== own) dom = rm(dom!);
        dom = own.nextSibling;
        continue;
      }
    }
    parent.insertBefore(own, dom);
    written = true;
  }
  while (dom && dom !== before) dom = rm(dom);
  const v = view as unknown as { trackWrites: Node | null };
  if (written && v.trackWrites === parent) v.trackWrites = null;
}

function updateTopLevel(top: Desc, view: EditorView): boolean {
  // A damaged child (typing changes a line's DOM first) is found by the walks; a changed child list
  // or structure of the document's own element is left to the toolkit.
  if (top.parent || top.damage & ~childDamaged || view.composing) return false;
  const set = top.innerDeco;
  if (!isLineViewSet(set)) return false;
  const doc = top.node!;
  const local = setInternals(set).local;
  const old = top.children;
  const from = matchFromStart(old, doc, local, set);
  if (!from) return false;
  const to = matchFromEnd(old, doc, local, set, from);
  if (!to) return false;
  if (from.u >= to.u && from.j === to.j) return true;
  return updateBetween(top, view, doc, local, set, from, to);
}

/**
 * Makes the view update the document's lines by the part that changed. Answers whether it is in
 * place (false while the view has no document description yet).
 */
export function fastLineUpdates(view: EditorView): boolean {
  const docView = (view as unknown as { docView?: Desc }).docView;
  if (!docView) return false;
  enabled.add(view);
  if (patched) return true;
  widgetDescClass = findWidgetDescClass(view);
  const proto = Object.getPrototypeOf(docView) as Desc;
  const updateChildren = proto.updateChildren;
  proto.updateChildren = function (this: Desc, v: EditorView, pos: number) {
    if (!this.parent && enabled.has(v) && updateTopLevel(this, v)) return;
    updateChildren.call(this, v, pos);
  };
  patched = true;
  return true;
}

/** The class of a widget's description, read from a small view drawn for the purpose. */
function findWidgetDescClass(view: EditorView): WidgetDescClass {
  const probe = new EditorView(document.createElement("div"), {
    state: EditorState.create({ schema: view.state.schema }),
    decorations: (state) => DecorationSet.create(state.doc, [Decoration.widget(0, () => document.createElement("span"))]),
  });
  const found = (probe as unknown as { docView: Desc }).docView.children.find(isWidgetDesc)!;
  const ctor = found.constructor as WidgetDescClass;
  probe.destroy();
  return ctor;
}
