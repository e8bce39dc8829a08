// The page's single store: the open project, the state it was last loaded or saved in, the settings and
// the interface state shared by components. The active draft's content lives in flat fields; `drafts`
// catches up with them (`liveDrafts`) whenever the whole project is needed. Actions never change a
// record in place, and every action but the two queries notifies every subscriber.

import { useStore } from "zustand";
import { createStore, type StateCreator, type StoreApi } from "zustand/vanilla";
import type { DerivedDocument } from "../manuscript/derived";
import { type CastSheet } from "../model/castSheet";
import { type Draft, type DraftCopyOptions, type Project, cloneDraftForImport, createDraft, newProject } from "../model/project";
import {
  type CastMember,
  type Cover,
  type CoverPart,
  type CoverPartKey,
  type Snippet,
  builtinSuffixes,
  castDisplayName,
  fillCoverCredit,
  fillCoverTitle,
  maxSnippets,
  mergeSnippets,
  newCastMember,
  newSnippetId,
  renumberSnippets,
  snippetsOfScope,
} from "../model/records";
import {
  type Language,
  type LanguageSetting,
  type StartupSettings,
  type Theme,
  type ThemeSetting,
  applyTheme,
  readStartupSettings,
  resolveLanguage,
  resolveTheme,
  writeAppSnippets,
  writeChangedSettings,
} from "./settings";
import {
  type LiveFields,
  type SavedSnapshot,
  draftToLiveFields,
  isProjectEdited,
  liveContent,
  liveDrafts,
} from "./storeContent";
import { clampZoom } from "./zoom";

export type { DerivedDocument } from "../manuscript/derived";
export type { SavedSnapshot } from "./storeContent";
export { contentDiffers, isProjectEdited, liveContent, liveDrafts, snippetKey } from "./storeContent";

/** The main view of the editor screen. */
export type MainView = "body" | "cover" | "characterTable" | "graph";

/** Paper layout of the print view and the PDF export. */
export type PdfLayoutId = "b5" | "a4" | "a4-2up" | "b4-2up";

/** The suffix dialog while it is open. */
export type SuffixEditorContext = { mode: "add" } | { mode: "edit"; suffix: string };

/** What the relationship graph centres on. */
export type GraphFocus = { kind: "character"; name: string } | { kind: "scene"; sceneIndex: number };

/** The fields a snippet is created with; the store gives it an id and an order. */
export type SnippetFields = Pick<Snippet, "type" | "text" | "label" | "scope">;

/** The find bar's fields that `setFind` lays over the state. */
export interface FindFields {
  searchTerm: string;
  replaceTerm: string;
  openSearch: boolean;
  openReplace: boolean;
  matchIndex: number;
  matchCount: number;
}

export interface AppState extends LiveFields, FindFields {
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
  /** Both scopes, sorted and numbered by `order`. */
  snippets: Snippet[];
  langSetting: LanguageSetting;
  lang: Language;
  isJa: boolean;
  themeSetting: ThemeSetting;
  theme: Theme;
  zoom: number;
  zoomAuto: boolean;
  /** Minutes; 0 = auto-save off. */
  autoSaveInterval: number;
  highlightedCharacters: string[];
  docDerived: DerivedDocument | null;
  pdfLayout: PdfLayoutId;
  exporting: boolean;
  exportCover: boolean;
  exportCast: boolean;
  suffixEditor: SuffixEditorContext | null;
  activeView: MainView;
  graphFocus: GraphFocus | null;
  compareDraftId: string | null;
  /** Grows by one whenever the live content is replaced wholesale; the editor reloads on a change. */
  docLoadId: number;
}

export interface AppActions {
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

  upsertCharacter(displayName: string, member: CastMember): void;
  addCharacter(name: string): void;
  removeCharacter(displayName: string): void;
  toggleHighlightCharacter(name: string): void;
  clearHighlightedCharacters(): void;
  setCharacterOrder(names: string[]): void;
  setCastSheet(sheet: CastSheet): void;
  addCharacterSuffix(suffix: string): void;
  renameCharacterSuffix(oldSuffix: string, newSuffix: string): void;
  removeCharacterSuffix(suffix: string): void;
  openSuffixEditor(context: SuffixEditorContext): void;
  closeSuffixEditor(): void;

  addSnippet(fields: SnippetFields): void;
  updateSnippet(id: string, patch: Partial<Omit<Snippet, "id">>): void;
  removeSnippet(id: string): void;
  reorderSnippets(ids: readonly string[]): void;

  setAutoSaveInterval(minutes: number): void;
  setThemeSetting(setting: ThemeSetting): void;
  setLangSetting(setting: LanguageSetting): void;
  setZoom(z: number): void;
  stepZoom(k: number): void;
  setZoomAuto(flag: boolean): void;
  setZoomFit(z: number): void;
  setActiveView(view: MainView): void;
  setGraphFocus(focus: GraphFocus | null): void;
  setPdfLayout(id: PdfLayoutId): void;
  setExporting(flag: boolean): void;
  setExportCover(flag: boolean): void;
  setExportCast(flag: boolean): void;
  setDocDerived(info: DerivedDocument | null): void;
  setFind(partial: Partial<FindFields>): void;
}

export type AppStore = AppState & AppActions;

/** The settings a store starts with; the page reads them from local storage (`readStartupSettings`). */
export type AppStoreInit = StartupSettings;

/** Settings for a store outside the page (tests, tools): Japanese, light, zoom 1, auto-save every 5 minutes. */
export const fallbackStoreInit: AppStoreInit = Object.freeze({
  zoom: 1,
  zoomAuto: false,
  autoSaveInterval: 5,
  langSetting: "ja",
  lang: "ja",
  isJa: true,
  themeSetting: "light",
  theme: "light",
  snippets: [],
});

const coverPatchKeys = ["content", "fontSize", "align"] as const;

/** The store's state and actions over zustand's `set` and `get`. */
export function appStoreCreator(init: AppStoreInit): StateCreator<AppStore> {
  return (set, get) => {
    const project = newProject();
    const draft = project.drafts.find((d) => d.id === project.activeId) ?? project.drafts[0];

    // Every change goes through here, so that even a refused action hands out a new state.
    const update = (partial: Partial<AppState> = {}) => set(partial);

    // The flat fields and activation of a draft that replaces the live content wholesale.
    const activate = (d: Draft, s: AppState): Partial<AppState> => ({
      ...draftToLiveFields(d),
      activeId: d.id,
      docLoadId: s.docLoadId + 1,
    });

    const setSnippets = (next: Snippet[]) => {
      update({ snippets: next });
      writeAppSnippets(snippetsOfScope(next, "app"));
    };

    return {
      ...draftToLiveFields(draft),
      title: null,
      author: null,
      path: null,
      drafts: project.drafts,
      activeId: draft.id,
      savedSnapshot: { title: "", author: "", drafts: project.drafts, snippets: [] },
      snippets: mergeSnippets(snippetsOfScope(init.snippets, "app"), []),
      langSetting: init.langSetting,
      lang: init.lang,
      isJa: init.lang === "ja",
      themeSetting: init.themeSetting,
      theme: init.theme,
      zoom: init.zoom,
      zoomAuto: init.zoomAuto,
      autoSaveInterval: init.autoSaveInterval,
      highlightedCharacters: [],
      docDerived: null,
      pdfLayout: "b5",
      exporting: false,
      exportCover: true,
      exportCast: true,
      suffixEditor: null,
      activeView: "body",
      graphFocus: null,
      compareDraftId: null,
      docLoadId: 0,
      searchTerm: "",
      replaceTerm: "",
      openSearch: false,
      openReplace: false,
      matchIndex: -1,
      matchCount: 0,

      // ---- Project and drafts ----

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
        const next: Partial<AppState> = { cover: { ...s.cover, [part]: nextPart } };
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
        const next: Partial<AppState> = {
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

      // ---- Characters and suffixes ----

      upsertCharacter: (displayName, member) => {
        const s = get();
        const i = s.cast.findIndex((m) => castDisplayName(m) === displayName);
        update({ cast: i < 0 ? [...s.cast, member] : s.cast.map((m, j) => (j === i ? member : m)) });
      },

      addCharacter: (name) => {
        const s = get();
        const trimmed = name.trim();
        if (trimmed === "" || s.cast.some((m) => castDisplayName(m) === trimmed)) return update();
        update({ cast: [...s.cast, newCastMember(trimmed)] });
      },

      removeCharacter: (displayName) => {
        const s = get();
        const i = s.cast.findIndex((m) => castDisplayName(m) === displayName);
        if (i < 0) return update();
        const next: Partial<AppState> = {
          cast: s.cast.filter((_, j) => j !== i),
          characterOrder: s.characterOrder.filter((n) => n !== displayName),
          highlightedCharacters: s.highlightedCharacters.filter((n) => n !== displayName),
        };
        if (s.castSheet.pages.some((p) => p.columns.includes(displayName))) {
          next.castSheet = {
            ...s.castSheet,
            pages: s.castSheet.pages.map((p) =>
              p.columns.includes(displayName)
                ? { ...p, columns: p.columns.map((c) => (c === displayName ? null : c)) }
                : p,
            ),
          };
        }
        update(next);
      },

      toggleHighlightCharacter: (name) => {
        const list = get().highlightedCharacters;
        update({ highlightedCharacters: list.includes(name) ? list.filter((n) => n !== name) : [...list, name] });
      },

      clearHighlightedCharacters: () => update({ highlightedCharacters: [] }),
      setCharacterOrder: (names) => update({ characterOrder: names }),
      setCastSheet: (sheet) => update({ castSheet: sheet }),

      addCharacterSuffix: (suffix) => {
        const list = get().characterSuffixes;
        const t = suffix.trim();
        if (t === "" || list.includes(t) || builtinSuffixes.includes(t)) return update();
        update({ characterSuffixes: [...list, t] });
      },

      renameCharacterSuffix: (oldSuffix, newSuffix) => {
        const list = get().characterSuffixes;
        const t = newSuffix.trim();
        if (t === "" || t === oldSuffix || builtinSuffixes.includes(t) || list.includes(t)) return update();
        update({ characterSuffixes: list.map((x) => (x === oldSuffix ? t : x)) });
      },

      removeCharacterSuffix: (suffix) =>
        update({ characterSuffixes: get().characterSuffixes.filter((x) => x !== suffix) }),

      openSuffixEditor: (context) => update({ suffixEditor: context }),
      closeSuffixEditor: () => update({ suffixEditor: null }),

      // ---- Snippets ----

      addSnippet: (fields) => {
        const list = get().snippets;
        if (list.length >= maxSnippets) return setSnippets(list);
        const added: Snippet = {
          id: newSnippetId(),
          type: fields.type,
          text: fields.text,
          label: fields.label,
          scope: fields.scope,
          order: list.length,
        };
        setSnippets(renumberSnippets([...list, added]));
      },

      updateSnippet: (id, patch) => {
        const list = get().snippets;
        setSnippets(renumberSnippets(list.map((x) => (x.id === id ? { ...x, ...patch, id: x.id } : x))));
      },

      removeSnippet: (id) => setSnippets(renumberSnippets(get().snippets.filter((x) => x.id !== id))),

      reorderSnippets: (ids) => {
        const list = get().snippets;
        const byId = new Map(list.map((x) => [x.id, x]));
        const named: Snippet[] = [];
        for (const id of ids) {
          const x = byId.get(id);
          if (x && !named.includes(x)) named.push(x);
        }
        const rest = list.filter((x) => !named.includes(x));
        setSnippets(renumberSnippets([...named, ...rest]));
      },

      // ---- Settings and interface state ----

      setAutoSaveInterval: (minutes) => {
        update({ autoSaveInterval: Math.max(0, Math.floor(minutes)) });
      },

      setThemeSetting: (setting) => {
        const theme = resolveTheme(setting);
        applyTheme(theme);
        update({ themeSetting: setting, theme });
      },

      setLangSetting: (setting) => {
        const lang = resolveLanguage(setting);
        update({ langSetting: setting, lang, isJa: lang === "ja" });
      },

      setZoom: (z) => update({ zoom: clampZoom(z), zoomAuto: false }),

      stepZoom: (k) => {
        const zoom = k === 0 ? 1 : clampZoom(Math.round((get().zoom + k * 0.1) * 100) / 100);
        update({ zoom, zoomAuto: false });
      },

      setZoomAuto: (flag) => update({ zoomAuto: flag }),
      setZoomFit: (z) => update({ zoom: clampZoom(Math.floor(z * 32) / 32) }),

      setActiveView: (view) => update({ activeView: view, graphFocus: view === "graph" ? get().graphFocus : null }),

      setGraphFocus: (focus) => update({ graphFocus: focus }),
      setPdfLayout: (id) => update({ pdfLayout: id }),
      setExporting: (flag) => update({ exporting: flag }),
      setExportCover: (flag) => update({ exportCover: flag }),
      setExportCast: (flag) => update({ exportCast: flag }),
      setDocDerived: (info) => update({ docDerived: info }),

      setFind: (partial) => {
        const next: Partial<FindFields> = {};
        for (const k of findKeys) if (partial[k] !== undefined) (next as Record<string, unknown>)[k] = partial[k];
        update(next);
      },
    };
  };
}

const findKeys = ["searchTerm", "replaceTerm", "openSearch", "openReplace", "matchIndex", "matchCount"] as const;

/** A store of its own (tests, tools); the page uses `appStore`. */
export function createAppStore(init: AppStoreInit = fallbackStoreInit): StoreApi<AppStore> {
  return createStore<AppStore>()(appStoreCreator(init));
}

/** The page's store, created from the settings in local storage and a new, unedited project. */
export const appStore: StoreApi<AppStore> = createAppStore(readStartupSettings());

// The settings writer: every change of a stored setting goes back to local storage.
appStore.subscribe((next, prev) => writeChangedSettings(prev, next));

/** Selects one value of the page's store; the component re-renders when that value changes by identity. */
export const useAppStore = Object.assign(<T>(selector: (state: AppStore) => T): T => useStore(appStore, selector), appStore);
