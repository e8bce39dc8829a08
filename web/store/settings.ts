// Settings kept in the web view's local storage. Every failure is silent: readers fall back to their
// defaults and writers do nothing.

import { debounce } from "../lib/debounce";
import {
  type SettingsStorage,
  defaultStorage,
  readSetting,
  removeSetting,
  settingKeys,
  writeSetting,
} from "../lib/localStore";
import {
  type Snippet,
  defaultSnippets,
  mergeSnippets,
  migrateSnippets,
  normalizeSnippets,
  snippetsOfScope,
} from "../model/records";
import type { Language } from "../i18n/translate";
import { clampZoom } from "./zoom";

export type { Language } from "../i18n/translate";

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

// ---- Zoom ----

export interface ViewZoom {
  zoom: number;
  zoomAuto: boolean;
}

/** The stored zoom, or undefined when its `zoom` is not a finite number. */
export function readViewZoom(storage = defaultStorage()): ViewZoom | undefined {
  const v = readSetting(settingKeys.viewZoom, storage);
  if (!isObject(v) || typeof v.zoom !== "number" || !Number.isFinite(v.zoom)) return undefined;
  return { zoom: v.zoom, zoomAuto: v.zoomAuto === true };
}

/** Stores the zoom 150 ms after the last call, with the values of that call. */
export const writeViewZoom: (value: ViewZoom, storage?: SettingsStorage) => void = debounce(
  (value: ViewZoom, storage?: SettingsStorage) =>
    writeSetting(settingKeys.viewZoom, { zoom: value.zoom, zoomAuto: value.zoomAuto }, storage ?? defaultStorage()),
  150,
);

// ---- Auto-save ----

/** Minutes between auto-saves (0 = off); 5 unless a finite number ≥ 0 is stored. */
export function readAutoSaveInterval(storage = defaultStorage()): number {
  const v = readSetting(settingKeys.autoSaveInterval, storage);
  return typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 5;
}

export function writeAutoSaveInterval(minutes: number, storage = defaultStorage()): void {
  writeSetting(settingKeys.autoSaveInterval, minutes, storage);
}

// ---- Character list sort ----

export interface CharacterSort {
  mode: "registration" | "count" | "custom";
  dir: "asc" | "desc";
}

export function readCharacterSort(storage = defaultStorage()): CharacterSort {
  const v = readSetting(settingKeys.characterSort, storage);
  const o = isObject(v) ? v : {};
  return {
    mode: o.mode === "count" || o.mode === "custom" || o.mode === "registration" ? o.mode : "registration",
    dir: o.dir === "desc" || o.dir === "asc" ? o.dir : "asc",
  };
}

export function writeCharacterSort(sort: CharacterSort, storage = defaultStorage()): void {
  writeSetting(settingKeys.characterSort, { mode: sort.mode, dir: sort.dir }, storage);
}

// ---- Application snippets ----

/** The stored application snippets; undefined when nothing readable is stored (a non-list reads as empty). */
export function readAppSnippets(storage = defaultStorage()): Snippet[] | undefined {
  const v = readSetting(settingKeys.snippets, storage);
  return v === undefined ? undefined : normalizeSnippets(v, "app");
}

/** Stores the application-scope snippets of the list. */
export function writeAppSnippets(list: readonly Snippet[], storage = defaultStorage()): void {
  const records = snippetsOfScope(list, "app").map((s) => ({
    id: s.id,
    type: s.type,
    text: s.text,
    label: s.label,
    scope: s.scope,
    order: s.order,
  }));
  writeSetting(settingKeys.snippets, records, storage);
}

// ---- Sidebar panes ----

export interface SidebarPaneSizes {
  char: number;
  snip: number;
}

/** The stored pane heights, or undefined unless both are finite and above 0. */
export function readSidebarPanes(storage = defaultStorage()): SidebarPaneSizes | undefined {
  const v = readSetting(settingKeys.sidebarPanes, storage);
  if (!isObject(v)) return undefined;
  const ok = (n: unknown): n is number => typeof n === "number" && Number.isFinite(n) && n > 0;
  return ok(v.char) && ok(v.snip) ? { char: v.char, snip: v.snip } : undefined;
}

/** Stores the pane heights 200 ms after the last call. */
export const writeSidebarPanes: (sizes: SidebarPaneSizes, storage?: SettingsStorage) => void = debounce(
  (sizes: SidebarPaneSizes, storage?: SettingsStorage) =>
    writeSetting(settingKeys.sidebarPanes, { char: sizes.char, snip: sizes.snip }, storage ?? defaultStorage()),
  200,
);

// ---- Language and theme ----

export type LanguageSetting = "ja" | "en" | "system";
export type ThemeSetting = "light" | "dark" | "system";
export type Theme = "light" | "dark";

export function readLanguageSetting(storage = defaultStorage()): LanguageSetting {
  const v = readSetting(settingKeys.language, storage);
  return v === "ja" || v === "en" || v === "system" ? v : "system";
}

export function writeLanguageSetting(setting: LanguageSetting, storage = defaultStorage()): void {
  writeSetting(settingKeys.language, setting, storage);
}

export function readThemeSetting(storage = defaultStorage()): ThemeSetting {
  const v = readSetting(settingKeys.theme, storage);
  return v === "light" || v === "dark" || v === "system" ? v : "system";
}

export function writeThemeSetting(setting: ThemeSetting, storage = defaultStorage()): void {
  writeSetting(settingKeys.theme, setting, storage);
}

function browserLanguage(): string {
  try {
    return globalThis.navigator?.language ?? "";
  } catch {
    return "";
  }
}

function systemPrefersDark(): boolean {
  try {
    return globalThis.matchMedia?.("(prefers-color-scheme: dark)").matches === true;
  } catch {
    return false;
  }
}

/** "system" follows the browser language (Japanese when it begins with "ja", else English). */
export function resolveLanguage(setting: LanguageSetting, language: string = browserLanguage()): Language {
  if (setting !== "system") return setting;
  return language.startsWith("ja") ? "ja" : "en";
}

/** "system" follows the system's colour scheme. */
export function resolveTheme(setting: ThemeSetting, prefersDark: boolean = systemPrefersDark()): Theme {
  if (setting !== "system") return setting;
  return prefersDark ? "dark" : "light";
}

/** Sets the root element's `data-theme`, which the stylesheet's dark tokens key off. */
export function applyTheme(theme: Theme): void {
  if (typeof document === "undefined") return;
  document.documentElement.setAttribute("data-theme", theme);
}

// ---- Update skipping ----

export function readSkippedUpdateVersion(storage = defaultStorage()): string | undefined {
  const v = readSetting(settingKeys.skippedUpdateVersion, storage);
  return typeof v === "string" && v !== "" ? v : undefined;
}

/** Stores the version not to be offered again; with none, forgets it. */
export function writeSkippedUpdateVersion(version: string | null | undefined, storage = defaultStorage()): void {
  if (version === null || version === undefined) removeSetting(settingKeys.skippedUpdateVersion, storage);
  else writeSetting(settingKeys.skippedUpdateVersion, version, storage);
}

// ---- Start-up and writing back ----

/** The store fields seeded from local storage at start-up. */
export interface StartupSettings {
  zoom: number;
  zoomAuto: boolean;
  autoSaveInterval: number;
  langSetting: LanguageSetting;
  lang: Language;
  isJa: boolean;
  themeSetting: ThemeSetting;
  theme: Theme;
  /** The application snippets, sorted and numbered. */
  snippets: Snippet[];
}

/**
 * Reads the settings the store starts from, applies the theme to the page, and stores the application
 * snippets back when there were none (the default list) or when an outdated text was replaced.
 */
export function readStartupSettings(storage = defaultStorage()): StartupSettings {
  const viewZoom = readViewZoom(storage);
  const langSetting = readLanguageSetting(storage);
  const lang = resolveLanguage(langSetting);
  const themeSetting = readThemeSetting(storage);
  const theme = resolveTheme(themeSetting);
  applyTheme(theme);

  let app: Snippet[];
  const stored = readAppSnippets(storage);
  if (stored === undefined) {
    app = defaultSnippets();
    writeAppSnippets(app, storage);
  } else {
    app = migrateSnippets(stored);
    if (app !== stored) writeAppSnippets(app, storage);
  }

  return {
    zoom: viewZoom ? clampZoom(viewZoom.zoom) : 1,
    zoomAuto: viewZoom?.zoomAuto ?? false,
    autoSaveInterval: readAutoSaveInterval(storage),
    langSetting,
    lang,
    isJa: lang === "ja",
    themeSetting,
    theme,
    snippets: mergeSnippets(app, []),
  };
}

/** The store fields the settings writer watches. */
export type WatchedSettings = Pick<StartupSettings, "zoom" | "zoomAuto" | "autoSaveInterval" | "langSetting" | "themeSetting">;

/** Writes back what changed between two store states; resolved values are never stored. */
export function writeChangedSettings(prev: WatchedSettings, next: WatchedSettings, storage = defaultStorage()): void {
  if (next.zoom !== prev.zoom || next.zoomAuto !== prev.zoomAuto) {
    writeViewZoom({ zoom: next.zoom, zoomAuto: next.zoomAuto }, storage);
  }
  if (next.autoSaveInterval !== prev.autoSaveInterval) writeAutoSaveInterval(next.autoSaveInterval, storage);
  if (next.langSetting !== prev.langSetting) writeLanguageSetting(next.langSetting, storage);
  if (next.themeSetting !== prev.themeSetting) writeThemeSetting(next.themeSetting, storage);
}
