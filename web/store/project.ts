// The open project: its title, author and file, its drafts with the active one's content in flat
// fields, and the state it was last loaded or saved in.

import { type Draft, type DraftCopyOptions, type Project, cloneDraftForImport, createDraft, newProject } from "../model/project";
import {
  type Cover,
  type CoverPart,
  type CoverPartKey,
  fillCoverCredit,
  fillCoverTitle,
  mergeSnippets,
  snippetsOfScope,
} from "../model/records";
import {
  type LiveFields,
  type SavedSnapshot,
  draftToLiveFields,
  isProjectEdited,
  liveContent,
  liveDrafts,
} from "./content";
import type { SliceContext } from "./slice";
import type { SnippetsState } from "./snippets";

export interface ProjectState extends LiveFields {
  title: string | null;
  author: string | null;
  /** The project file last opened or saved; null for a new project. */
  path: string | null;
  /** While false, `setTitle` writes the title into the title page's title part. */
  coverTitleEdited: boolean;
  /** While false, `setAuthor` writes the credit into the title page's left part. */
  coverLeftEdited: boolean;
  /** All drafts; the active entry may be stale until merged. */
  drafts: Draft[];
  activeId: string;
  /** Null forces the edited state. */
  savedSnapshot: SavedSnapshot | null;
  compareDraftId: string | null;
  /** Grows by one whenever the live content is replaced wholesale; the editor reloads on a change. */
  docLoadId: number;
}

export interface ProjectActions {
  /** The active draft's body text; the editor writes it after every change. */
  setText(text: string): void;
  /** The title; also the title page's title part while that part follows the title. */
  setTitle(title: string | null): void;
  /** The author; also the title page's credit while the left part follows the author. */
  setAuthor(author: string | null): void;
  /** Lays `patch` over one title-page part; new content makes that part the writer's own. */
  updateCover(part: CoverPartKey, patch: Partial<CoverPart>): void;
  /** Replaces the project: fills an empty title page, takes the saved snapshot, bumps `docLoadId`. */
  loadProject(project: Project, path: string | null): void;
  /** The whole project with the active draft merged; changes nothing. */
  currentProject(): Project;
  /** Adds a draft made from `sourceId` (else the active draft) and makes it active. */
  addDraft(name: string, options: DraftCopyOptions, sourceId?: string | null): void;
  /** Makes another draft active after merging the current one. */
  switchDraft(id: string): void;
  /** Renames a draft to the trimmed name; a blank name keeps the old one. */
  renameDraft(id: string, name: string): void;
  /** Adds a copy of the draft as the active one and answers its final name. */
  importDraft(draft: Draft): string;
  /** Removes a draft unless it is the only one; deleting the active draft activates the first left. */
  deleteDraft(id: string): void;
  /** Records a successful save: merges the drafts and takes a new snapshot. */
  markSaved(saved: { title: string | null; path: string | null }): void;
  /** True when the project differs from the last load or save; changes nothing. */
  isEdited(): boolean;
  /** Makes the project count as edited until the next load or save. */
  forceDirty(): void;
  /** Shows another existing draft for comparison; anything else clears the comparison. */
  setCompareDraft(id: string | null | undefined): void;
}

const coverPatchKeys = ["content", "fontSize", "align"] as const;

/** What the project's actions read and change: its own fields and the snippets. */
type ProjectNeeds = ProjectState & ProjectActions & SnippetsState;

export function projectSlice({ update, get }: SliceContext<ProjectNeeds>): ProjectState & ProjectActions {
  const project = newProject();
  const draft = project.drafts.find((d) => d.id === project.activeId) ?? project.drafts[0];

  // The flat fields and activation of a draft that replaces the live content wholesale.
  const activate = (d: Draft, s: ProjectState): Partial<ProjectState> => ({
    ...draftToLiveFields(d),
    activeId: d.id,
    docLoadId: s.docLoadId + 1,
  });

  return {
    ...draftToLiveFields(draft),
    title: null,
    author: null,
    path: null,
    drafts: project.drafts,
    activeId: draft.id,
    savedSnapshot: { title: "", author: "", drafts: project.drafts, snippets: [] },
    compareDraftId: null,
    docLoadId: 0,

    setText: (text) => update({ text }),

    setTitle: (title) => {
      const s = get();
      const cover = s.coverTitleEdited ? s.cover : fillCoverTitle(s.cover, title ?? "");
      update(cover === s.cover ? { title } : { title, cover });
    },

    setAuthor: (author) => {
      const s = get();
      const cover = s.coverLeftEdited ? s.cover : fillCoverCredit(s.cover, author ?? "");
      update(cover === s.cover ? { author } : { author, cover });
    },

    updateCover: (part, patch) => {
      const s = get();
      const nextPart: CoverPart = { ...s.cover[part] };
      for (const k of coverPatchKeys) {
        if (patch[k] !== undefined) (nextPart as unknown as Record<string, unknown>)[k] = patch[k];
      }
      const next: Partial<ProjectNeeds> = { cover: { ...s.cover, [part]: nextPart } };
      if (patch.content !== undefined && part === "title") next.coverTitleEdited = true;
      if (patch.content !== undefined && part === "left") next.coverLeftEdited = true;
      update(next);
    },

    loadProject: (p, path) => {
      const s = get();
      const active = p.drafts.find((d) => d.id === p.activeId) ?? p.drafts[0];
      const before = active.cover;
      let cover: Cover = before;
      if (cover.title.content.length === 0) cover = fillCoverTitle(cover, p.title);
      if (cover.left.content.length === 0) cover = fillCoverCredit(cover, p.author);
      const filled: Draft = cover === before ? active : { ...active, cover };
      const drafts = p.drafts.map((d) => (d === active ? filled : d));
      update({
        ...draftToLiveFields(filled),
        coverTitleEdited: before.title.content.length > 0,
        coverLeftEdited: before.left.content.length > 0,
        title: p.title === "" ? null : p.title,
        author: p.author === "" ? null : p.author,
        path,
        drafts,
        activeId: filled.id,
        snippets: mergeSnippets(snippetsOfScope(s.snippets, "app"), p.snippets),
        savedSnapshot: { title: p.title, author: p.author, drafts, snippets: p.snippets },
        docLoadId: s.docLoadId + 1,
        compareDraftId: null,
      });
    },

    currentProject: () => {
      const s = get();
      return {
        title: s.title ?? "",
        author: s.author ?? "",
        drafts: liveDrafts(s),
        activeId: s.activeId,
        snippets: snippetsOfScope(s.snippets, "project"),
      };
    },

    addDraft: (name, options, sourceId) => {
      const s = get();
      const merged = liveDrafts(s);
      const source =
        merged.find((d) => sourceId != null && d.id === sourceId) ??
        merged.find((d) => d.id === s.activeId) ??
        liveContent(s);
      const trimmed = name.trim();
      const d = createDraft(trimmed !== "" ? trimmed : "第" + (merged.length + 1) + "稿", source, options);
      update({ drafts: [...merged, d], ...activate(d, s) });
    },

    switchDraft: (id) => {
      const s = get();
      if (id === s.activeId) return update();
      const merged = liveDrafts(s);
      const target = merged.find((d) => d.id === id);
      if (!target) return update({ drafts: merged });
      update({
        drafts: merged,
        ...activate(target, s),
        compareDraftId: s.compareDraftId === id ? null : s.compareDraftId,
      });
    },

    renameDraft: (id, name) => {
      const s = get();
      const trimmed = name.trim();
      if (trimmed === "") return update();
      update({ drafts: s.drafts.map((d) => (d.id === id && d.name !== trimmed ? { ...d, name: trimmed } : d)) });
    },

    importDraft: (draft) => {
      const s = get();
      const merged = liveDrafts(s);
      const copy = cloneDraftForImport(draft, merged);
      update({ drafts: [...merged, copy], ...activate(copy, s) });
      return copy.name;
    },

    deleteDraft: (id) => {
      const s = get();
      if (s.drafts.length <= 1) return update();
      const remaining = liveDrafts(s).filter((d) => d.id !== id);
      const next: Partial<ProjectNeeds> = {
        drafts: remaining,
        compareDraftId: s.compareDraftId === id ? null : s.compareDraftId,
      };
      if (id === s.activeId) {
        const first = remaining[0];
        Object.assign(next, activate(first, s));
        if (next.compareDraftId === first.id) next.compareDraftId = null;
      }
      update(next);
    },

    markSaved: ({ title, path }) => {
      const s = get();
      const drafts = liveDrafts(s);
      update({
        drafts,
        title,
        path,
        savedSnapshot: {
          title: title ?? "",
          author: s.author ?? "",
          drafts,
          snippets: snippetsOfScope(s.snippets, "project"),
        },
      });
    },

    isEdited: () => {
      const s = get();
      return isProjectEdited(s, s.savedSnapshot);
    },

    forceDirty: () => update({ savedSnapshot: null }),

    setCompareDraft: (id) => {
      const s = get();
      const ok = id != null && id !== s.activeId && s.drafts.some((d) => d.id === id);
      update({ compareDraftId: ok ? id : null });
    },
  };
}
