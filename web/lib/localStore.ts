// The page's local storage: one JSON value per `qrl.` key, and every key kept there, so that no two
// features share one. Every failure is silent: readers answer undefined and writers do nothing.

/** The part of the Storage interface the readers and writers use; tests pass a fake. */
export type SettingsStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

/** Every key the page keeps in local storage. */
export const settingKeys = Object.freeze({
  viewZoom: "qrl.viewZoom",
  autoSaveInterval: "qrl.autoSaveInterval",
  characterSort: "qrl.characterSort",
  snippets: "qrl.snippets",
  sidebarPanes: "qrl.sidebarPanes",
  language: "qrl.language",
  theme: "qrl.theme",
  skippedUpdateVersion: "qrl.skippedUpdateVersion",
  wordExportTemplates: "qrl.wordExportTemplates",
  wordExportLast: "qrl.wordExportLast",
});

/** The page's local storage, or undefined where there is none or it may not be touched. */
export function defaultStorage(): SettingsStorage | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/** The stored value parsed as JSON; undefined when missing, empty, unparsable or storage is unavailable. */
export function readSetting(key: string, storage: SettingsStorage | undefined = defaultStorage()): unknown {
  try {
    const text = storage?.getItem(key);
    if (text === null || text === undefined || text === "") return undefined;
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** Stores the compact JSON of the value; any error is ignored. */
export function writeSetting(key: string, value: unknown, storage: SettingsStorage | undefined = defaultStorage()): void {
  try {
    const text = JSON.stringify(value);
    if (text !== undefined) storage?.setItem(key, text);
  } catch {
    // Full or unavailable storage: the setting is simply not kept.
  }
}

/** Removes the key; any error is ignored. */
export function removeSetting(key: string, storage: SettingsStorage | undefined = defaultStorage()): void {
  try {
    storage?.removeItem(key);
  } catch {
    // Nothing to do: the key stays as it was.
  }
}
