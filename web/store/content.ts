// The active draft's live content, the merge into the draft list, and the edited check.
// Pure functions over plain records: the store calls them, tests call them directly.

import type { CastSheet } from "../model/castSheet";
import type { Draft, DraftContent } from "../model/project";
import { type CastMember, type Cover, type Snippet, snippetsOfScope } from "../model/records";

/** The state as last loaded or saved; the edited check compares against it. */
export interface SavedSnapshot {
  title: string;
  author: string;
  /** With the active draft merged. */
  drafts: Draft[];
  /** The project-scope snippets. */
  snippets: Snippet[];
}

/** The store fields that hold the active draft's content. */
export interface LiveFields {
  text: string;
  cast: CastMember[];
  characterSuffixes: string[];
  cover: Cover;
  characterOrder: string[];
  castSheet: CastSheet;
}

/** What the merge and the edited check read from the store. */
export interface ProjectFields extends LiveFields {
  title: string | null;
  author: string | null;
  drafts: Draft[];
  activeId: string;
  snippets: Snippet[];
}

/** The store's flat fields as draft content. */
export function liveContent(state: LiveFields): DraftContent {
  return {
    body: state.text,
    cast: state.cast,
    suffixes: state.characterSuffixes,
    cover: state.cover,
    characterOrder: state.characterOrder,
    castSheet: state.castSheet,
  };
}

/** The flat fields loaded from a draft; a title-page part with lines counts as the writer's own. */
export function draftToLiveFields(draft: DraftContent): LiveFields & {
  coverTitleEdited: boolean;
  coverLeftEdited: boolean;
} {
  return {
    text: draft.body,
    cast: draft.cast,
    characterSuffixes: draft.suffixes,
    cover: draft.cover,
    characterOrder: draft.characterOrder,
    castSheet: draft.castSheet,
    coverTitleEdited: draft.cover.title.content.length > 0,
    coverLeftEdited: draft.cover.left.content.length > 0,
  };
}

/**
 * Equality of plain JSON-like data by value. Shared references end the walk at once, which keeps the
 * common case (side records untouched since the snapshot) free of any traversal. Keys holding
 * undefined count as absent, as they would in the file.
 */
export function valueEquals(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!valueEquals(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const ra = a as Record<string, unknown>;
  const rb = b as Record<string, unknown>;
  let count = 0;
  for (const k in ra) {
    if (!Object.hasOwn(ra, k) || ra[k] === undefined) continue;
    count++;
    if (!Object.hasOwn(rb, k) || !valueEquals(ra[k], rb[k])) return false;
  }
  for (const k in rb) if (Object.hasOwn(rb, k) && rb[k] !== undefined) count--;
  return count === 0;
}

/** True when two contents differ: the bodies as strings, then the five side records by value. */
export function contentDiffers(a: DraftContent, b: DraftContent): boolean {
  if (a.body !== b.body) return true;
  return !(
    valueEquals(a.cast, b.cast) &&
    valueEquals(a.suffixes, b.suffixes) &&
    valueEquals(a.cover, b.cover) &&
    valueEquals(a.characterOrder, b.characterOrder) &&
    valueEquals(a.castSheet, b.castSheet)
  );
}

/**
 * The drafts with the active one rebuilt from the flat fields: a new record whose `updated` is `now`
 * only when its content changed. Every other draft is kept as the same record.
 */
export function liveDrafts(state: ProjectFields, now: number = Date.now()): Draft[] {
  const live = liveContent(state);
  return state.drafts.map((d) =>
    d.id === state.activeId
      ? { id: d.id, name: d.name, created: d.created, updated: contentDiffers(live, d) ? now : d.updated, ...live }
      : d,
  );
}

/** The identity of a snippet for the edited check. */
export function snippetKey(s: Snippet): string {
  return [s.id, s.type, s.text, s.label, String(s.order)].join("\u0000");
}

/**
 * True when the project differs from the snapshot: title, author, project snippets, the draft list
 * (ids, names, order) or any draft's content. Stops at the first difference; an untouched draft is the
 * very record the snapshot holds, so only the active draft's content is compared in the common case.
 */
export function isProjectEdited(state: ProjectFields, snapshot: SavedSnapshot | null | undefined): boolean {
  if (!snapshot) return true;
  if ((state.title ?? "") !== snapshot.title || (state.author ?? "") !== snapshot.author) return true;

  const snippets = snippetsOfScope(state.snippets, "project");
  if (snippets.length !== snapshot.snippets.length) return true;
  for (let i = 0; i < snippets.length; i++) {
    if (snippetKey(snippets[i]) !== snippetKey(snapshot.snippets[i])) return true;
  }

  const drafts = state.drafts;
  if (drafts.length !== snapshot.drafts.length) return true;
  for (let i = 0; i < drafts.length; i++) {
    const d = drafts[i];
    const saved = snapshot.drafts[i];
    if (d.id !== saved.id || d.name !== saved.name) return true;
    if (d.id === state.activeId) {
      if (contentDiffers(saved, liveContent(state))) return true;
    } else if (d !== saved && contentDiffers(d, saved)) {
      return true;
    }
  }
  return false;
}
