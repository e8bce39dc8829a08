// The message lookup bound to the store's language: a hook for components and a call for the rest.

import { useCallback } from "react";
import { type MessageParams, translate } from "../i18n/translate";
import { appStore, useAppStore } from "./index";

/** A translate function bound to the store's language; the component re-renders when the language changes. */
export function useTranslate(): (key: string, params?: MessageParams) => string {
  const lang = useAppStore((s) => s.lang);
  return useCallback((key: string, params?: MessageParams) => translate(key, lang, params), [lang]);
}

/** Translates with the store's language at the moment of the call (native dialogs, messages, file names). */
export function translateNow(key: string, params?: MessageParams): string {
  return translate(key, appStore.getState().lang, params);
}
