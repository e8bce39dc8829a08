// Word layout options: the text grid of the vertical A4-landscape page, its margins, and where the export
// dialog keeps the last options and the named templates (local storage).

import { defaultStorage, readSetting, settingKeys, writeSetting } from "../lib/localStore";

/** The Word export's layout. */
export interface WordExportOptions {
  /** Characters per vertical line, 1–49. */
  columnChars: number;
  /** Lines per page, 1–70. */
  lineCount: number;
  actionIndent1: number;
  actionIndentRest: number;
  dialogIndent1: number;
  dialogIndentRest: number;
  sceneIndent1: number;
  sceneIndentRest: number;
  /** "〇" in place of every scene number. */
  sceneCircle: boolean;
  footerPageNumber: boolean;
  headerTitle: boolean;
  headerScenes: boolean;
  /** Margins in millimetres. */
  marginTop: number;
  marginBottom: number;
  marginLeft: number;
  marginRight: number;
}

/** A named layout. */
export interface WordExportTemplate {
  name: string;
  options: WordExportOptions;
}

/** Page size in millimetres: A4 landscape; lines run down the 210 mm side. */
export const wordPageWidthMm = 297;
export const wordPageHeightMm = 210;

/** One character cell: 12 pt in millimetres. */
export const charMm = (12 / 72) * 25.4;

export const maxColumnChars = Math.floor(wordPageHeightMm / charMm);
export const maxLineCount = Math.floor(wordPageWidthMm / charMm);

/** The defaults, keys in their written order. */
export const defaultWordExportOptions: Readonly<WordExportOptions> = Object.freeze({
  columnChars: 20,
  lineCount: 20,
  actionIndent1: 3,
  actionIndentRest: 3,
  dialogIndent1: 0,
  dialogIndentRest: 1,
  sceneIndent1: 0,
  sceneIndentRest: 1,
  sceneCircle: false,
  footerPageNumber: true,
  headerTitle: true,
  headerScenes: true,
  marginTop: 70,
  marginBottom: 36,
  marginLeft: 40,
  marginRight: 40,
});

export const wordExportTemplatesKey = settingKeys.wordExportTemplates;
export const wordExportLastKey = settingKeys.wordExportLast;

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** The stored templates; anything but a list reads as none. Templates are used as stored. */
export function loadWordTemplates(storage = defaultStorage()): WordExportTemplate[] {
  const v = readSetting(wordExportTemplatesKey, storage);
  if (!Array.isArray(v)) return [];
  // An entry without a name or options would break every list that shows the templates.
  return v.filter((t): t is WordExportTemplate => isObject(t) && typeof t.name === "string" && isObject(t.options));
}

export function saveWordTemplates(list: readonly WordExportTemplate[], storage = defaultStorage()): void {
  writeSetting(wordExportTemplatesKey, list.map((t) => ({ name: t.name, options: t.options })), storage);
}

/** The defaults with every key of the stored object laid over them (unknown keys kept). */
export function loadLastWordOptions(storage = defaultStorage()): WordExportOptions {
  const v = readSetting(wordExportLastKey, storage);
  return isObject(v) ? ({ ...defaultWordExportOptions, ...v } as WordExportOptions) : { ...defaultWordExportOptions };
}

export function saveLastWordOptions(options: WordExportOptions, storage = defaultStorage()): void {
  writeSetting(wordExportLastKey, options, storage);
}

/** A copy with the margins limited to what the text grid leaves of the page; top and left keep priority. */
export function clampMargins(options: WordExportOptions): WordExportOptions {
  const vertical = Math.max(0, Math.floor(wordPageHeightMm - options.columnChars * charMm));
  const horizontal = Math.max(0, Math.floor(wordPageWidthMm - options.lineCount * charMm));
  const out = { ...options };
  out.marginTop = Math.min(options.marginTop, vertical);
  out.marginBottom = Math.min(options.marginBottom, Math.max(0, vertical - out.marginTop));
  out.marginLeft = Math.min(options.marginLeft, horizontal);
  out.marginRight = Math.min(options.marginRight, Math.max(0, horizontal - out.marginLeft));
  return out;
}

/** Templates ordered by name as the interface lists them. */
export function sortWordTemplates(list: readonly WordExportTemplate[], locale?: string): WordExportTemplate[] {
  return [...list].sort((a, b) => String(a.name).localeCompare(String(b.name), locale));
}

/** The list with the options saved under the trimmed name (replacing a template of that name); unchanged for an empty name. */
export function saveWordTemplate(
  list: readonly WordExportTemplate[],
  name: string,
  options: WordExportOptions,
  locale?: string,
): WordExportTemplate[] | undefined {
  const key = name.trim();
  if (key === "") return undefined;
  return sortWordTemplates([...list.filter((t) => t.name !== key), { name: key, options: { ...options } }], locale);
}

/** The list with template `from` renamed to the trimmed `to`; undefined when the new name is empty or taken. */
export function renameWordTemplate(
  list: readonly WordExportTemplate[],
  from: string,
  to: string,
  locale?: string,
): WordExportTemplate[] | undefined {
  const key = to.trim();
  if (key === "" || list.some((t) => t.name === key && t.name !== from)) return undefined;
  if (!list.some((t) => t.name === from)) return undefined;
  return sortWordTemplates(
    list.map((t) => (t.name === from ? { name: key, options: t.options } : t)),
    locale,
  );
}

/** The list without the template of that name. */
export function deleteWordTemplate(list: readonly WordExportTemplate[], name: string): WordExportTemplate[] {
  return list.filter((t) => t.name !== name);
}
