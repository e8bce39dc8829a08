// Message lookup: every visible text is written in Japanese, and that text is its own key.
// In English the key is looked up in `englishMessages`; a key without an entry shows as written.

import { englishMessages } from "./i18n";

export { englishMessages } from "./i18n";

/** A resolved interface language. */
export type Language = "ja" | "en";

/** A resolved interface language. */
export type Lang = Language;

/** Values for the `{name}` placeholders of a text. */
export type MessageParams = Readonly<Record<string, string | number | boolean | null | undefined>>;

const placeholder = /\{(\w+)\}/g;

/** The text with each `{name}` whose name is a parameter replaced by that parameter as text; others stay. */
export function fillPlaceholders(text: string, params?: MessageParams): string {
  if (!params) return text;
  return text.replace(placeholder, (whole, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : whole,
  );
}

/** The text to show for `key` in `lang`, placeholders filled from `params`. */
export function translate(key: string, lang: Lang, params?: MessageParams): string {
  // Own entries only: a key such as "constructor" must not reach Object.prototype.
  const text = lang === "ja" || !Object.hasOwn(englishMessages, key) ? key : englishMessages[key];
  return fillPlaceholders(text, params);
}
