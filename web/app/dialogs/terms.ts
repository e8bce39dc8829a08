// The terms of use, as plain text in both interface languages.
import type { Language } from "../../store/settings";

export const termsTextJa = `Quorlin Writer 利用規約

1. 本ソフトウェアは、脚本の執筆を目的として、現状のまま提供されます。
2. 本ソフトウェアで作成した原稿の権利は、すべて作成者に帰属します。作成した原稿が開発者に送信されることはありません。
3. 大切な原稿は、定期的に保存し、別の場所にも控えを取ってください。自動保存は復旧のための補助であり、保存の代わりにはなりません。
4. 開発者は、本ソフトウェアの使用または使用できなかったことにより生じたいかなる損害についても、法令で認められる範囲で責任を負いません。
5. 本ソフトウェアに含まれるオープンソースソフトウェアには、それぞれのライセンスが適用されます。一覧は「オープンソースライセンス」から確認できます。
6. 本規約は、予告なく改定されることがあります。改定後に本ソフトウェアを使用した場合、改定後の規約に同意したものとみなします。`;

export const termsTextEn = `Quorlin Writer Terms of Use

1. This software is provided as is, for writing scripts.
2. Everything you write with this software belongs to you. Your scripts are never sent to the developer.
3. Save important work regularly and keep a copy elsewhere. Auto-save is an aid for recovery, not a substitute for saving.
4. To the extent permitted by law, the developer is not liable for any damage arising from the use of, or the inability to use, this software.
5. The open-source software included in this application is covered by its own licences, listed under "Open-source licences".
6. These terms may change without notice. Using the software after a change means you accept the changed terms.`;

/** The English text in English unless it is blank; the Japanese text otherwise. */
export function termsTextFor(language: Language, en: string = termsTextEn, ja: string = termsTextJa): string {
  return language === "en" && en.trim() !== "" ? en : ja;
}
