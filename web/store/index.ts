// The page's single store, composed of one slice per area: the open project, the cast, the snippets,
// the writer's preferences and the shared interface state. The active draft's content lives in flat
// fields; `drafts` catches up with them (`liveDrafts`) whenever the whole project is needed. Actions
// never change a record in place, and every action but the two queries notifies every subscriber.
// Importing this module creates nothing: the page's store is made on first use (or by `startPageStore`).

import { useStore } from "zustand";
import { createStore, type StateCreator, type StoreApi } from "zustand/vanilla";
import { type CastActions, type CastState, castSlice } from "./cast";
import { type PreferencesActions, type PreferencesState, preferencesSlice } from "./preferences";
import { type ProjectActions, type ProjectState, projectSlice } from "./project";
import { type StartupSettings, readStartupSettings, writeChangedSettings } from "./settings";
import type { SliceContext } from "./slice";
import { type SnippetsActions, type SnippetsState, snippetsSlice } from "./snippets";
import { type ViewActions, type ViewState, viewSlice } from "./view";

export type { DerivedDocument } from "../manuscript/derived";
export type { SavedSnapshot } from "./content";
export { contentDiffers, isProjectEdited, liveContent, liveDrafts, snippetKey } from "./content";
export type { SuffixEditorContext } from "./cast";
export type { SnippetFields } from "./snippets";
export type { FindFields, GraphFocus, MainView, PdfLayoutId } from "./view";

export interface AppState extends ProjectState, CastState, SnippetsState, PreferencesState, ViewState {}

export interface AppActions extends ProjectActions, CastActions, SnippetsActions, PreferencesActions, ViewActions {}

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

/** The store's state and actions over zustand's `set` and `get`. */
export function appStoreCreator(init: AppStoreInit): StateCreator<AppStore> {
  return (set, get) => {
    // Every change goes through here, so that even a refused action hands out a new state.
    const ctx: SliceContext<AppStore> = { update: (partial = {}) => set(partial), get, init };
    return {
      ...projectSlice(ctx),
      ...castSlice(ctx),
      ...snippetsSlice(ctx),
      ...preferencesSlice(ctx),
      ...viewSlice(ctx),
    };
  };
}

/** A store of its own (tests, tools); the page uses `appStore`. */
export function createAppStore(init: AppStoreInit = fallbackStoreInit): StoreApi<AppStore> {
  return createStore<AppStore>()(appStoreCreator(init));
}

let pageStore: StoreApi<AppStore> | undefined;

/**
 * Creates the page's store from the settings in local storage and a new, unedited project, once;
 * from then on every change of a stored setting goes back to local storage.
 */
export function startPageStore(): StoreApi<AppStore> {
  if (pageStore === undefined) {
    pageStore = createAppStore(readStartupSettings());
    pageStore.subscribe((next, prev) => writeChangedSettings(prev, next));
  }
  return pageStore;
}

/** The page's store; made by the first call that reaches it. */
export const appStore: StoreApi<AppStore> = {
  getState: () => startPageStore().getState(),
  getInitialState: () => startPageStore().getInitialState(),
  setState: (...args: Parameters<StoreApi<AppStore>["setState"]>) => startPageStore().setState(...args),
  subscribe: (listener) => startPageStore().subscribe(listener),
} as StoreApi<AppStore>;

/** Selects one value of the page's store; the component re-renders when that value changes by identity. */
export const useAppStore = Object.assign(<T>(selector: (state: AppStore) => T): T => useStore(appStore, selector), appStore);
