// What the suffix dialog allows, and the questions it asks before renaming or deleting.
import { builtinSuffixes } from "../../model/records";

export interface SuffixVerdict {
  /** The typed text, trimmed. */
  text: string;
  builtIn: boolean;
  duplicate: boolean;
  refused: boolean;
  changed: boolean;
}

/** Judges the typed text against the edited suffix (empty when adding) and the project's suffixes. */
export function judgeSuffix(typed: string, edited: string, suffixes: readonly string[]): SuffixVerdict {
  const text = typed.trim();
  const builtIn = builtinSuffixes.includes(text);
  const duplicate = text !== edited && suffixes.includes(text);
  return { text, builtIn, duplicate, refused: text === "" || builtIn || duplicate, changed: text !== edited };
}

// Both questions are built without translation: they read in Japanese in both languages.

/** The rename question for `count` speaker names using the old suffix. */
export function renameSuffixQuestion(oldSuffix: string, newSuffix: string, count: number): string {
  return count > 0
    ? `「${oldSuffix}」を使用しているセリフが${count}件あります。\n「${newSuffix}」に変更すると、それらの接尾語も更新されます。よろしいですか？`
    : `接尾語「${oldSuffix}」を「${newSuffix}」に変更しますか？`;
}

/** The delete question for `count` speaker names using the suffix. */
export function deleteSuffixQuestion(suffix: string, count: number): string {
  return count > 0
    ? `「${suffix}」を削除します。使用しているセリフ${count}件の接尾語も削除されます。よろしいですか？`
    : `「${suffix}」を削除しますか？`;
}
