// Texts written in both languages here rather than looked up in `englishMessages`: the save question,
// the close error and (with the native menu) the menu's labels. Every such text lives in this folder,
// so that no other file spells a text per language.

/** A text in both interface languages. */
export interface Bilingual {
  readonly ja: string;
  readonly en: string;
}

/** The text in Japanese when `isJa`, else in English. */
export function inLanguage(text: Bilingual, isJa: boolean): string {
  return isJa ? text.ja : text.en;
}

/** The title of the message shown when closing or quitting fails. */
export const closeErrorTitle: Bilingual = { ja: "終了エラー", en: "Close error" };

/** The three-way question before unsaved changes are replaced or dropped. */
export const saveQuestion = {
  title: { ja: "ファイル保存の確認", en: "Confirm" },
  message: {
    ja: "編集済みのファイルを保存していません。\n自動保存の内容は破棄されます。",
    en: "You haven't saved the work yet.\nAuto saved data will be discarded.",
  },
  save: { ja: "保存する", en: "Save" },
  notSave: { ja: "保存しない", en: "Don't save" },
  cancel: { ja: "キャンセル", en: "Cancel" },
} as const satisfies Record<string, Bilingual>;

/** The labels of the commands the native menu carries, as it shows them. */
export const menuLabels = {
  new: { ja: "新規プロジェクト", en: "New Project" },
  open: { ja: "開く", en: "Open" },
  save: { ja: "保存", en: "Save" },
  saveAs: { ja: "別名で保存", en: "Save As..." },
  quit: { ja: "Quorlin Writerを終了する", en: "Quit Quorlin Writer" },
  pastePlain: { ja: "平文で貼り付け", en: "Paste as Plain Text" },
  find: { ja: "探す", en: "Find" },
  export: { ja: "書き出し…", en: "Export…" },
  zoomIn: { ja: "拡大", en: "Zoom In" },
  zoomOut: { ja: "縮小", en: "Zoom Out" },
  zoomReset: { ja: "実際のサイズ", en: "Actual Size" },
} as const satisfies Record<string, Bilingual>;
