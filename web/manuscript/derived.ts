// Data derived from the script for the rest of the application: pages and scenes of the layout,
// and the characters with their mention counts and highlight colours.

import type { Node as PMNode } from "prosemirror-model";
import { decodeBody, type SceneVariant } from "../model/body";
import { baseSpeakerName, type CastMember, castDisplayName } from "../model/records";
import { docPages, sceneNumbers, scenePlacements } from "./layout";

/** One scene heading of the derived document. */
export interface SceneRecord {
  /** Index of the scene line among the top-level lines. */
  blockIndex: number;
  /** Its number label; empty for an unnumbered heading. */
  number: string;
  text: string;
  variant: SceneVariant;
  /** 0-based page index. */
  page: number;
  /** Column on that page where it starts, 0 = the rightmost. */
  column: number;
}

/** What the page layout knows about pages and scenes. */
export interface DerivedDocument {
  pageCount: number;
  /** Per page, the scene numbers its header shows, joined with "、". */
  pageSceneLabels: string[];
  scenes: SceneRecord[];
}

const derivedCache = new WeakMap<PMNode, DerivedDocument>();

/** Pages and scenes of a document, computed once per document. */
export function deriveDocument(doc: PMNode): DerivedDocument {
  let d = derivedCache.get(doc);
  if (!d) {
    d = computeDerived(doc);
    derivedCache.set(doc, d);
  }
  return d;
}

/**
 * Lets `next` share the derived document of `prev` when they share one page structure and the
 * changed lines `from` … `to` are no scene headings in either: nothing derived can differ then.
 */
export function carryDerived(prev: PMNode, next: PMNode, from: number, to: number): boolean {
  const d = derivedCache.get(prev);
  if (!d || docPages(prev) !== docPages(next)) return false;
  for (let i = from; i <= to; i++) {
    if (prev.child(i).type.name === "scene" || next.child(i).type.name === "scene") return false;
  }
  if (!derivedCache.has(next)) derivedCache.set(next, d);
  return true;
}

// Pages and scene positions come from the page packing, so this walks pages and scenes, not lines.
function computeDerived(doc: PMNode): DerivedDocument {
  const pageCount = docPages(doc).length;
  const numbers = sceneNumbers(doc);
  const placed = scenePlacements(doc);
  const pageSceneLabels: string[] = [];
  let carried = "";
  let k = 0;
  for (let p = 0; p < pageCount; p++) {
    const labels: string[] = carried ? [carried] : [];
    for (; k < placed.length && placed[k].page === p; k++) {
      const number = numbers.get(placed[k].line) ?? "";
      if (!number) continue;
      if (!labels.includes(number)) labels.push(number);
      carried = number;
    }
    pageSceneLabels.push(labels.join("、"));
  }
  const scenes: SceneRecord[] = placed.map((sc) => ({
    blockIndex: sc.line,
    number: numbers.get(sc.line) ?? "",
    text: doc.child(sc.line).textContent,
    variant: sc.variant ?? "normal",
    page: sc.page,
    column: sc.column,
  }));
  return { pageCount, pageSceneLabels, scenes };
}

const signatureCache = new WeakMap<DerivedDocument, string>();

/** A text that is equal for two derived documents exactly when their content is. */
export function derivedSignature(derived: DerivedDocument): string {
  let sig = signatureCache.get(derived);
  if (sig === undefined) {
    const scenes = derived.scenes
      .map((s) => [s.blockIndex, s.number, s.text, s.variant, s.page, s.column].join(":"))
      .join(";");
    sig = `${derived.pageCount}|${derived.pageSceneLabels.join(";")}|${scenes}`;
    signatureCache.set(derived, sig);
  }
  return sig;
}

// ---- Characters ----

/** Non-overlapping occurrences of `needle`, scanning from the left; 0 for an empty needle. */
export function countOccurrences(text: string, needle: string): number {
  if (!needle) return 0;
  let n = 0;
  let i = text.indexOf(needle);
  while (i >= 0) {
    n++;
    i = text.indexOf(needle, i + needle.length);
  }
  return n;
}

/** Mentions of a name in a body: in every line's speaker followed by its text. */
export function countMentions(body: string, name: string): number {
  let n = 0;
  for (const b of decodeBody(body)) n += countOccurrences((b.character ?? "") + b.text, name);
  return n;
}

function characterNames(body: string, castNames: readonly string[], suffixes: readonly string[]): string[] {
  const names = new Set<string>();
  for (const b of decodeBody(body)) {
    if (b.type === "dialog" && b.character) names.add(baseSpeakerName(b.character, suffixes));
  }
  for (const c of castNames) {
    if (!c) continue;
    const base = baseSpeakerName(c, suffixes);
    if (base) names.add(base);
  }
  return [...names];
}

/** The characters of a script (speakers first, then the cast) with their mention counts. */
export function characterCounts(
  body: string,
  castNames: readonly string[],
  suffixes: readonly string[],
): { name: string; count: number }[] {
  const blocks = decodeBody(body);
  const texts = blocks.map((b) => (b.character ?? "") + b.text);
  return characterNames(body, castNames, suffixes).map((name) => ({
    name,
    count: texts.reduce((n, t) => n + countOccurrences(t, name), 0),
  }));
}

/** The characters of a script, each with the first cast member of that base name, or null. */
export function charactersWithCast(
  body: string,
  cast: readonly CastMember[],
  suffixes: readonly string[],
): { name: string; char: CastMember | null }[] {
  const bases = cast.map((m) => baseSpeakerName(castDisplayName(m), suffixes));
  return characterNames(body, bases, suffixes).map((name) => {
    const k = bases.indexOf(name);
    return { name, char: k >= 0 ? cast[k] : null };
  });
}

/** How the characters panel orders its list. */
export interface CharacterSort {
  mode: "registration" | "count" | "custom";
  dir: "asc" | "desc";
}

/** A new list of the same entries in the order of the characters panel. */
export function sortCharacters<T extends { name: string; count?: number }>(
  list: readonly T[],
  sort: CharacterSort,
  customOrder: readonly string[],
): T[] {
  if (sort.mode === "custom") {
    const rank = new Map<string, number>();
    customOrder.forEach((name, i) => {
      if (!rank.has(name)) rank.set(name, i);
    });
    const key = (e: T) => rank.get(e.name) ?? Number.POSITIVE_INFINITY;
    return list
      .map((e, i) => ({ e, i }))
      .sort((a, b) => key(a.e) - key(b.e) || a.i - b.i)
      .map((x) => x.e);
  }
  const out =
    sort.mode === "count"
      ? list
          .map((e, i) => ({ e, i }))
          .sort((a, b) => (a.e.count ?? 0) - (b.e.count ?? 0) || a.i - b.i)
          .map((x) => x.e)
      : [...list];
  return sort.dir === "desc" ? out.reverse() : out;
}

/** The eight colours of highlighted characters, in order. */
export const highlightPalette: readonly string[] = Object.freeze([
  "#fde047",
  "#86efac",
  "#93c5fd",
  "#f9a8d4",
  "#fdba74",
  "#c4b5fd",
  "#67e8f9",
  "#fca5a5",
]);

/** The palette colour at position i, wrapping after eight. */
export function highlightColor(i: number): string {
  const n = highlightPalette.length;
  return highlightPalette[((i % n) + n) % n];
}

/** Each name with the colour of its position. */
export function assignHighlightColors(names: readonly string[]): { name: string; color: string }[] {
  return names.map((name, i) => ({ name, color: highlightColor(i) }));
}

/** One colour or none per UTF-16 code unit; the earlier entry wins where names overlap. */
export function characterColors(
  text: string,
  list: readonly { name: string; color: string }[],
): (string | null)[] {
  const out: (string | null)[] = new Array(text.length).fill(null);
  for (const { name, color } of list) {
    if (!name) continue;
    let i = text.indexOf(name);
    while (i >= 0) {
      for (let k = i; k < i + name.length; k++) if (out[k] === null) out[k] = color;
      i = text.indexOf(name, i + name.length);
    }
  }
  return out;
}

/** Maximal runs of code units with the same colour, `to` exclusive. */
export function colorRuns(
  text: string,
  list: readonly { name: string; color: string }[],
): { from: number; to: number; color: string }[] {
  const colors = characterColors(text, list);
  const runs: { from: number; to: number; color: string }[] = [];
  for (let i = 0; i < colors.length; ) {
    const c = colors[i];
    let j = i + 1;
    while (j < colors.length && colors[j] === c) j++;
    if (c) runs.push({ from: i, to: j, color: c });
    i = j;
  }
  return runs;
}
