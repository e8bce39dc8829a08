// Application-wide settings: auto-save interval, interface language and theme, each applied at once.
import { useId } from "react";
import { useTranslate } from "../../store/translate";
import type { LanguageSetting, ThemeSetting } from "../../store/settings";
import { useAppStore } from "../../store";
import { Modal } from "./Modal";
import { buttonClass, buttonRowClass, fieldClass, labelClass } from "./looks";

/** The intervals offered, in minutes; 0 is off. */
export const autoSaveChoices: readonly number[] = [0, 1, 3, 5, 10, 15, 30];

export const languageChoices: ReadonlyArray<{ value: LanguageSetting; label: string }> = [
  { value: "system", label: "システムに合わせる" },
  { value: "ja", label: "日本語" },
  { value: "en", label: "英語" },
];

export const themeChoices: ReadonlyArray<{ value: ThemeSetting; label: string }> = [
  { value: "system", label: "システムに合わせる" },
  { value: "light", label: "ライト" },
  { value: "dark", label: "ダーク" },
];

export function PreferencesDialog({ onClose }: { onClose: () => void }) {
  const t = useTranslate();
  const interval = useAppStore((s) => s.autoSaveInterval);
  const langSetting = useAppStore((s) => s.langSetting);
  const themeSetting = useAppStore((s) => s.themeSetting);
  const setAutoSaveInterval = useAppStore((s) => s.setAutoSaveInterval);
  const setLangSetting = useAppStore((s) => s.setLangSetting);
  const setThemeSetting = useAppStore((s) => s.setThemeSetting);
  const id = useId();
  // A stored interval outside the choices (a fraction set by hand) selects nothing until one is chosen.
  const intervalValue = autoSaveChoices.includes(interval) ? String(interval) : "";

  return (
    <Modal onCancel={onClose} boxClassName="w-80 p-5" label={t("アプリケーション設定")}>
      <h2 className="mb-4 text-sm font-bold text-slate-800">{t("アプリケーション設定")}</h2>
      <div className="space-y-4">
        <div>
          <label className={labelClass} htmlFor={`${id}-interval`}>
            {t("保存間隔")}
          </label>
          <select
            id={`${id}-interval`}
            className={`${fieldClass} mt-1`}
            value={intervalValue}
            onChange={(e) => setAutoSaveInterval(Number(e.target.value))}
          >
            {intervalValue === "" && <option value="" disabled hidden />}
            {autoSaveChoices.map((n) => (
              <option key={n} value={String(n)}>
                {n === 0 ? t("オフ") : t("{n}分ごと", { n })}
              </option>
            ))}
          </select>
          <p className="mt-1 text-xs text-slate-500">
            {t("一定間隔で作業内容を復旧用に保存します。プロジェクトファイルは上書きされません。アプリやパソコンが落ちても、次回起動時に復元できます。")}
          </p>
        </div>
        <div>
          <label className={labelClass} htmlFor={`${id}-lang`}>
            {t("言語")}
          </label>
          <select
            id={`${id}-lang`}
            className={`${fieldClass} mt-1`}
            value={langSetting}
            onChange={(e) => setLangSetting(e.target.value as LanguageSetting)}
          >
            {languageChoices.map((c) => (
              <option key={c.value} value={c.value}>
                {t(c.label)}
              </option>
            ))}
          </select>
        </div>
        <div>
          <label className={labelClass} htmlFor={`${id}-theme`}>
            {t("テーマ")}
          </label>
          <select
            id={`${id}-theme`}
            className={`${fieldClass} mt-1`}
            value={themeSetting}
            onChange={(e) => setThemeSetting(e.target.value as ThemeSetting)}
          >
            {themeChoices.map((c) => (
              <option key={c.value} value={c.value}>
                {t(c.label)}
              </option>
            ))}
          </select>
        </div>
      </div>
      <div className={`${buttonRowClass} mt-5`}>
        <button type="button" className={buttonClass("secondary")} onClick={onClose}>
          {t("閉じる")}
        </button>
      </div>
    </Modal>
  );
}
