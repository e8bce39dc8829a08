// Decoration sets built and taken apart through prosemirror-view's internals, pinned at
// prosemirror-view 1.44.4 (package.json). The toolkit's own add, remove and map walk the whole
// document per call; the live layout of a long script needs work that follows the lines touched.
//
// What these functions rely on, to re-check on every upgrade of prosemirror-view:
// - a DecorationSet holds `local` (the decorations at its own level, sorted by from, then to) and
//   `children` (flat triples: start offset, end offset, the child node's own set, by start);
// - `new DecorationSet(local, children)` builds a set from those two as they are;
// - `DecorationSet.empty` is the one empty set, and an empty set is never built any other way;
// - `Decoration.copy(from, to)` gives the same decoration at other positions;
// - the view reads a set only through `forChild(offset, node)` and `locals(node)`, asking every
//   top-level line in turn;
// - a text node's view keeps its node in `node`, its DOM text in `nodeDOM` and its state in `dirty`
//   (3: node dirty), and its `update` writes changed text as a whole `nodeValue`.
// The layout tests (layout.test.ts, decorations.dom.test.ts, layout.oracle.test.ts) compare the
// sets built here with sets the toolkit builds itself; run them after an upgrade.

import type { Node as PMNode } from "prosemirror-model";
import type { Mappable, Mapping } from "prosemirror-transform";
import { Decoration, DecorationSet, type EditorView } from "prosemirror-view";

export interface SetInternals {
  local: Decoration[];
  children: (number | DecorationSet)[];
}

type DecorationSetCtor = new (local: Decoration[], children: (number | DecorationSet)[]) => DecorationSet;
type CopyableDecoration = Decoration & { copy(from: number, to: number): Decoration };

/** The set with every decoration of its top level passed through `f`; the lines' own sets stay. */
export function mapTopLevel(set: DecorationSet, f: (d: Decoration) => Decoration): DecorationSet {
  const inner = set as unknown as SetInternals;
  return new (DecorationSet as unknown as DecorationSetCtor)(inner.local.map(f), inner.children);
}

/** The set with only the decorations of its top level that pass `keep`; the lines' own sets stay. */
export function filterTopLevel(set: DecorationSet, keep: (d: Decoration) => boolean): DecorationSet {
  const inner = set as unknown as SetInternals;
  const local = inner.local.filter(keep);
  if (local.length === inner.local.length) return set;
  return local.length || inner.children.length ? new (DecorationSet as unknown as DecorationSetCtor)(local, inner.children) : DecorationSet.empty;
}

/**
 * The set without the decorations whose spec carries `flag` (the speaker-name geometry) in the
 * lines at `offsets` (ascending). They all lie
 * inside their line, so each line's own set is rebuilt without them; removing them one by one
 * costs the toolkit a pass over every line per decoration, too slow for the first viewport report,
 * which takes them from most of the script.
 */
export function withoutMarked(set: DecorationSet, doc: PMNode, offsets: number[], flag: string): DecorationSet {
  if (!offsets.length) return set;
  const inner = set as unknown as SetInternals;
  const children = inner.children.slice();
  let changed = false;
  let j = 0;
  for (const offset of offsets) {
    while (j < children.length && (children[j] as number) < offset) j += 3;
    if (j >= children.length || children[j] !== offset) continue;
    const child = children[j + 2] as DecorationSet;
    const all = child.find();
    const keep = all.filter((d) => !(d.spec as Record<string, unknown>)[flag]);
    if (keep.length === all.length) continue;
    changed = true;
    const rebuilt = keep.length ? DecorationSet.create(doc.nodeAt(offset)!, keep) : DecorationSet.empty;
    if (rebuilt === DecorationSet.empty) children.splice(j, 3);
    else children[j + 2] = rebuilt;
  }
  if (!changed) return set;
  return inner.local.length || children.length
    ? new (DecorationSet as unknown as DecorationSetCtor)(inner.local, children)
    : DecorationSet.empty;
}

/**
 * The set without the decorations lying inside the given whole-line ranges (sorted, disjoint,
 * [from, to)). The toolkit's own `remove` searches the whole set once per decoration; here a
 * line's own set goes in one piece and the top-level list is filtered once.
 */
export function withoutInLines(set: DecorationSet, ranges: [number, number][]): DecorationSet {
  if (!ranges.length || set === DecorationSet.empty) return set;
  const lo = ranges[0][0];
  const hi = ranges[ranges.length - 1][1];
  const rangeAt = (pos: number): [number, number] => {
    let a = 0;
    let b = ranges.length - 1;
    while (a < b) {
      const mid = (a + b + 1) >> 1;
      if (ranges[mid][0] <= pos) a = mid;
      else b = mid - 1;
    }
    return ranges[a];
  };
  const stale = (d: Decoration): boolean => {
    if (d.to < lo || d.from > hi) return false;
    const [from, to] = rangeAt(d.from);
    return d.from === d.to ? d.from >= from && d.from < to : d.from >= from && d.to <= to;
  };
  const inner = set as unknown as SetInternals;
  const local = inner.local.filter((d) => !stale(d));
  const children: (number | DecorationSet)[] = [];
  const partial: Decoration[] = [];
  for (let j = 0; j < inner.children.length; j += 3) {
    const start = inner.children[j] as number;
    const end = inner.children[j + 1] as number;
    const child = inner.children[j + 2] as DecorationSet;
    if (end > lo && start < hi) {
      const [from, to] = rangeAt(start);
      // A line's own set: everything in it lies inside its line.
      if (start >= from && end <= to) continue;
      for (const d of child.find()) {
        const abs = (d as CopyableDecoration).copy(d.from + start + 1, d.to + start + 1);
        if (stale(abs)) partial.push(abs);
      }
    }
    children.push(start, end, child);
  }
  if (local.length === inner.local.length && children.length === inner.children.length && !partial.length) return set;
  const out = local.length || children.length ? new (DecorationSet as unknown as DecorationSetCtor)(local, children) : DecorationSet.empty;
  return partial.length ? out.remove(partial) : out;
}

type MappableDecoration = Decoration & { map(mapping: Mappable, offset: number, oldOffset: number): Decoration | null };

/**
 * The set mapped through a change whose lines lie between `from` and `to` (positions after it) and
 * whose decorations were taken out before. The toolkit's own map checks every decoration of the top
 * level against the document, a walk over all lines up to the last one decorated; those outside
 * the changed lines sit on the same nodes as before, so only the others are checked.
 */
export function mapAroundLines(set: DecorationSet, mapping: Mapping, doc: PMNode, from: number, to: number): DecorationSet {
  if (set === DecorationSet.empty) return set;
  const inner = set as unknown as SetInternals;
  const kept: Decoration[] = [];
  const check: Decoration[] = [];
  for (const d of inner.local) {
    const mapped = (d as MappableDecoration).map(mapping, 0, 0);
    if (mapped && (mapped.to <= from || mapped.from >= to) && !(mapped.from === mapped.to && mapped.from === from)) kept.push(mapped);
    else if (mapped) check.push(d);
  }
  const rest = new (DecorationSet as unknown as DecorationSetCtor)(check, inner.children).map(mapping, doc) as unknown as SetInternals;
  const restLocal = rest.local ?? [];
  const restChildren = rest.children ?? [];
  // Both lists are sorted; a merge keeps the toolkit's order.
  const local: Decoration[] = [];
  let i = 0;
  let j = 0;
  while (i < kept.length || j < restLocal.length) {
    if (j >= restLocal.length || (i < kept.length && byPos(kept[i], restLocal[j]) <= 0)) local.push(kept[i++]);
    else local.push(restLocal[j++]);
  }
  return local.length || restChildren.length ? new (DecorationSet as unknown as DecorationSetCtor)(local, restChildren) : DecorationSet.empty;
}

export interface LineGroup {
  node: PMNode;
  offset: number;
  decos: Decoration[];
}

function byPos(a: Decoration, b: Decoration): number {
  return a.from - b.from || a.to - b.to;
}

/** Puts `d` into the sorted `local` after those at the same place, where the toolkit's merge of two sources puts it. */
function insertSorted(local: Decoration[], d: Decoration): void {
  let lo = 0;
  let hi = local.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (byPos(local[mid], d) <= 0) lo = mid + 1;
    else hi = mid;
  }
  local.splice(lo, 0, d);
}

/**
 * Adds the decorations of lines that hold none at the moment. The toolkit's own `add` walks every
 * line of the document to place them; here each line's set is built on its own and put in place,
 * so the cost follows the lines added, not the length of the script.
 */
export function addLines(set: DecorationSet, doc: PMNode, groups: LineGroup[]): DecorationSet {
  const inner = set as unknown as SetInternals;
  const local = inner.local.slice();
  const children = inner.children.slice();
  const fallback: Decoration[] = [];
  let changed = false;
  for (const { node, offset, decos } of groups) {
    const end = offset + node.nodeSize;
    const inside: Decoration[] = [];
    for (const d of decos) {
      if (d.from > offset && d.to < end) inside.push((d as CopyableDecoration).copy(d.from - offset - 1, d.to - offset - 1));
      else {
        insertSorted(local, d);
        changed = true;
      }
    }
    if (!inside.length) continue;
    let lo = 0;
    let hi = children.length / 3;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if ((children[mid * 3] as number) < offset) lo = mid + 1;
      else hi = mid;
    }
    if (lo * 3 < children.length && children[lo * 3] === offset) {
      // The line still has decorations of its own: let the toolkit merge them.
      for (const d of decos) if (d.from > offset && d.to < end) fallback.push(d);
      continue;
    }
    const childSet = DecorationSet.create(node, inside);
    if (childSet === DecorationSet.empty) continue;
    children.splice(lo * 3, 0, offset, end, childSet);
    changed = true;
  }
  let out = set;
  if (changed) {
    out = local.length || children.length ? new (DecorationSet as unknown as DecorationSetCtor)(local, children) : DecorationSet.empty;
  }
  return fallback.length ? out.add(doc, fallback) : out;
}

// The view asks every top-level line for its decorations on every update, and the toolkit then scans
// all decorations held at the top level (spacers, empty-line classes: one per page or more) for
// inline ones to pass down. This set holds no inline decorations at the top level, so that scan is
// skipped: a line gets exactly its own decorations.
class LineDecorationSet extends (DecorationSet as unknown as new () => DecorationSet) {
  forChild(offset: number, node: PMNode): DecorationSet {
    const children = (this as unknown as SetInternals).children;
    if (node.isLeaf) return DecorationSet.empty;
    let low = 0;
    let high = children.length / 3;
    while (low < high) {
      const mid = (low + high) >>> 1;
      const start = children[mid * 3] as number;
      if (start < offset) low = mid + 1;
      else if (start > offset) high = mid;
      else return children[mid * 3 + 2] as DecorationSet;
    }
    return DecorationSet.empty;
  }
}

/** Whether the view reads `source` as a set made by `lineViewSet`. */
export function isLineViewSet(source: unknown): source is DecorationSet {
  return source instanceof LineDecorationSet;
}

/** A set's top-level decorations and its lines' own sets. */
export function setInternals(set: DecorationSet): SetInternals {
  return set as unknown as SetInternals;
}

const viewSets = new WeakMap<DecorationSet, { lines: readonly Decoration[]; fast: DecorationSet }>();

// The added lines are all of one kind, so their places tell them apart.
function sameDecorations(a: readonly Decoration[], b: readonly Decoration[]): boolean {
  return a.length === b.length && a.every((d, i) => d.from === b[i].from && d.to === b[i].to);
}

/**
 * The set as the view reads it: each line asks only for its own decorations. `lines` are node
 * decorations of whole top-level lines added at the top level. Held in the one set, they spare the
 * view a second source: with two, it merges and sorts every top-level decoration and gathers each
 * line's decorations from both on every update, a cost that grows with the script.
 */
export function lineViewSet(set: DecorationSet, lines: readonly Decoration[] = []): DecorationSet {
  if (set === DecorationSet.empty && !lines.length) return set;
  const cached = viewSets.get(set);
  if (cached && sameDecorations(cached.lines, lines)) return cached.fast;
  const inner = set as unknown as SetInternals;
  let local = inner.local ?? [];
  if (lines.length) {
    local = local.slice();
    for (const d of lines) insertSorted(local, d);
  }
  const fast = Object.create(LineDecorationSet.prototype) as DecorationSet;
  Object.assign(fast, { local, children: inner.children ?? [] });
  viewSets.set(set, { lines, fast });
  return fast;
}

/**
 * Makes the view forget when its last composition ended. In WebKit the toolkit ignores Enter for a
 * while after a composition ends (its `input.compositionEndedAt`); the input-method repair decides
 * about those keys itself. −2e8 is the toolkit's own value for long ago.
 */
export function forgetCompositionEnd(view: EditorView): void {
  const input = (view as unknown as { input?: { compositionEndedAt?: number } }).input;
  if (input) input.compositionEndedAt = -2e8;
}

interface TextDesc {
  node: PMNode;
  nodeDOM: Node;
  dirty: number;
  inParent(): boolean;
  update(node: PMNode, outer: unknown, inner: unknown, view: EditorView): boolean;
}

const nodeDirty = 3;
let textUpdatesPatched = false;

function findTextDesc(desc: { children?: unknown[] } | undefined): TextDesc | null {
  for (const child of (desc?.children ?? []) as (TextDesc & { children?: unknown[] })[]) {
    if (child.node?.isText && child.nodeDOM?.nodeType === 3 && typeof child.inParent === "function") return child;
    const found = findTextDesc(child);
    if (found) return found;
  }
  return null;
}

/** Rewrites `dom`'s text to `next` by replacing only the part that differs. */
export function editText(dom: CharacterData, next: string): void {
  const current = dom.data;
  const max = Math.min(current.length, next.length);
  let start = 0;
  while (start < max && current.charCodeAt(start) === next.charCodeAt(start)) start++;
  let end = 0;
  while (end < max - start && current.charCodeAt(current.length - 1 - end) === next.charCodeAt(next.length - 1 - end)) end++;
  dom.replaceData(start, current.length - start - end, next.slice(start, next.length - end));
}

/**
 * Makes the view change a text node's DOM by the part that differs instead of a whole new
 * `nodeValue`. Typing in a line moves a character across each of its column breaks, so the text
 * after the caret is rewritten on every key; a whole new value puts WebKit's selection at the start
 * of the node, and putting it back forces a layout of the whole script before the frame. Answers
 * whether the patch is in place (false while the view shows no text yet).
 */
export function patchTextUpdates(view: EditorView): boolean {
  if (textUpdatesPatched) return true;
  const desc = findTextDesc((view as unknown as { docView?: { children?: unknown[] } }).docView);
  if (!desc) return false;
  const proto = Object.getPrototypeOf(desc) as TextDesc;
  const update = proto.update;
  proto.update = function (this: TextDesc, node, outer, inner, v) {
    const dom = this.nodeDOM as CharacterData;
    // The same conditions under which the toolkit's own update keeps this DOM node.
    if (
      node.isText &&
      this.dirty !== nodeDirty &&
      (this.dirty === 0 || this.inParent()) &&
      node.sameMarkup(this.node) &&
      dom.data !== node.text
    ) {
      editText(dom, node.text as string);
    }
    return update.call(this, node, outer, inner, v);
  };
  textUpdatesPatched = true;
  return true;
}
