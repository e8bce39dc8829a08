// Marks over the script that never change it: the places a rename changed in the narrative, and
// each highlighted character's name painted in its colour.

import type { Node as PMNode } from "prosemirror-model";
import { type EditorState, Plugin, PluginKey, type Transaction } from "prosemirror-state";
import { Decoration, DecorationSet } from "prosemirror-view";
import { colorRuns } from "../manuscript/derived";
import { markMapping, type Match, replaceRangesTr } from "./search";

// ---- Rename highlights ----

export type RenameHighlightMessage = { ranges: ReadonlyArray<readonly [number, number]> } | { clear: true };

export const renameHighlightKey = new PluginKey<DecorationSet>("renameHighlight");

/** The "renameHighlight" plugin: its marks follow every edit until cleared or replaced. */
export function renameHighlightPlugin(): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key: renameHighlightKey,
    state: {
      init: () => DecorationSet.empty,
      apply(tr, prev, _old, state) {
        const msg = tr.getMeta(renameHighlightKey) as RenameHighlightMessage | undefined;
        if (msg && "clear" in msg) return DecorationSet.empty;
        if (msg && "ranges" in msg) {
          return DecorationSet.create(
            state.doc,
            msg.ranges.filter(([f, t]) => t > f).map(([f, t]) => Decoration.inline(f, t, { class: "qrl-rename-highlight" })),
          );
        }
        return tr.docChanged ? prev.map(markMapping(tr), tr.doc) : prev;
      },
    },
    props: {
      decorations: (state) => renameHighlightKey.getState(state),
    },
  });
}

/** Case-sensitive, non-overlapping occurrences of `name` in action and scene lines, in document order. */
export function narrativeOccurrences(doc: PMNode, name: string): Match[] {
  const out: Match[] = [];
  if (!name) return out;
  doc.forEach((line, offset) => {
    if (line.type.name !== "action" && line.type.name !== "scene") return;
    const text = line.textContent;
    const start = offset + 1;
    for (let i = text.indexOf(name); i >= 0; i = text.indexOf(name, i + name.length)) {
      out.push({ from: start + i, to: start + i + name.length });
    }
  });
  return out;
}

/** Replaces the name in the narrative and marks each new text; null when the name is not there. */
export function replaceNameInNarrativeTr(state: EditorState, name: string, newName: string): Transaction | null {
  const done = replaceRangesTr(state, narrativeOccurrences(state.doc, name), newName);
  if (!done) return null;
  const ranges = done.starts.map((start) => [start, start + newName.length] as const);
  return done.tr.setMeta(renameHighlightKey, { ranges } satisfies RenameHighlightMessage);
}

// ---- Character highlights ----

export interface NameColor {
  name: string;
  color: string;
}

interface CharacterHighlightState {
  highlights: readonly NameColor[];
  set: DecorationSet;
}

export const characterHighlightKey = new PluginKey<CharacterHighlightState>("characterHighlight");

function blockDecorations(node: PMNode, start: number, list: readonly NameColor[], out: Decoration[]): void {
  for (const run of colorRuns(node.textContent, list)) {
    out.push(Decoration.inline(start + run.from, start + run.to, { style: `background-color:${run.color}` }));
  }
}

function buildAll(doc: PMNode, list: readonly NameColor[]): DecorationSet {
  if (list.length === 0) return DecorationSet.empty;
  const decos: Decoration[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    blockDecorations(node, pos + 1, list, decos);
    return false;
  });
  return DecorationSet.create(doc, decos);
}

/** The span of the new document that the transaction's steps touched, or null. */
function changedSpan(tr: Transaction): { from: number; to: number } | null {
  let from = Infinity;
  let to = -Infinity;
  tr.mapping.maps.forEach((map, i) => {
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      // Carry the step's range through the steps after it into the final document.
      const rest = tr.mapping.slice(i + 1);
      from = Math.min(from, rest.map(newStart, -1));
      to = Math.max(to, rest.map(newEnd, 1));
    });
  });
  return from <= to ? { from, to } : null;
}

/**
 * After an edit only the textblocks it touched are coloured again: the others keep their marks,
 * mapped, which keeps long scripts cheap to type in while characters are highlighted.
 */
function rebuildAfter(tr: Transaction, prev: DecorationSet, list: readonly NameColor[]): DecorationSet {
  const doc = tr.doc;
  // Many steps at once (a replace all) touch much of the script: colour it all again.
  if (tr.steps.length > 16) return buildAll(doc, list);
  const span = changedSpan(tr);
  let set = prev.map(tr.mapping, doc);
  if (!span) return set;
  const from = Math.max(0, Math.min(span.from, doc.content.size));
  const to = Math.max(from, Math.min(span.to, doc.content.size));
  const decos: Decoration[] = [];
  let lo = from;
  let hi = to;
  doc.nodesBetween(from, to, (node, pos) => {
    if (!node.isTextblock) return true;
    lo = Math.min(lo, pos);
    hi = Math.max(hi, pos + node.nodeSize);
    blockDecorations(node, pos + 1, list, decos);
    return false;
  });
  set = set.remove(set.find(lo, hi));
  return set.add(doc, decos);
}

/** The "characterHighlight" plugin; a transaction carrying a list (as meta) sets the highlighted names. */
export function characterHighlightPlugin(): Plugin<CharacterHighlightState> {
  return new Plugin<CharacterHighlightState>({
    key: characterHighlightKey,
    state: {
      init: () => ({ highlights: [], set: DecorationSet.empty }),
      apply(tr, prev, _old, state) {
        const list = tr.getMeta(characterHighlightKey) as readonly NameColor[] | undefined;
        if (list) return { highlights: list, set: buildAll(state.doc, list) };
        if (!tr.docChanged || prev.highlights.length === 0) return prev;
        return { highlights: prev.highlights, set: rebuildAfter(tr, prev.set, prev.highlights) };
      },
    },
    props: {
      decorations: (state) => characterHighlightKey.getState(state)?.set,
    },
  });
}
