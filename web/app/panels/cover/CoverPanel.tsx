// The title page's side panel: each field's font size and vertical position.

import type { CoverAlign, CoverPartKey } from "../../../model/records";
import { useAppStore } from "../../../store";
import { useTranslate } from "../../../store/translate";
import { NumericInput } from "../../dialogs/NumericInput";
import { sidebarClassName } from "../../sidebar/SidebarSection";

export const coverAlignChoices: readonly { value: CoverAlign; label: string }[] = [
  { value: "top", label: "上" },
  { value: "center", label: "中央" },
  { value: "bottom", label: "下" },
];

const sections: readonly { part: CoverPartKey; title: string }[] = [
  { part: "right", title: "稿 / プロジェクトタイトルなど" },
  { part: "title", title: "作品タイトル" },
  { part: "left", title: "日付 / クレジットなど" },
];

const controlClass = "h-7 rounded border border-slate-300 bg-white px-1 text-sm focus:border-slate-600 focus:outline-none";

function CoverPartSection({ part, title }: { part: CoverPartKey; title: string }) {
  const t = useTranslate();
  const fontSize = useAppStore((s) => s.cover[part].fontSize);
  const align = useAppStore((s) => s.cover[part].align);
  const updateCover = useAppStore((s) => s.updateCover);
  return (
    <section className="qrl-cover-panel-section border-b border-slate-300 px-3 py-3" data-part={part}>
      <h3 className="mb-2 font-semibold text-slate-800">{t(title)}</h3>
      <label className="mb-2 flex items-center justify-between gap-2">
        <span>{t("文字サイズ")}</span>
        <span className="flex items-center gap-1">
          <NumericInput
            className={`${controlClass} w-16 text-right`}
            value={fontSize}
            min={1}
            max={200}
            onChange={(v) => updateCover(part, { fontSize: v })}
            data-cover-size={part}
          />
          <span>pt</span>
        </span>
      </label>
      <label className="flex items-center justify-between gap-2">
        <span>{t("上下位置")}</span>
        <select
          className={controlClass}
          value={align}
          onChange={(e) => updateCover(part, { align: e.target.value as CoverAlign })}
          data-cover-align={part}
        >
          {coverAlignChoices.map((c) => (
            <option key={c.value} value={c.value}>
              {t(c.label)}
            </option>
          ))}
        </select>
      </label>
    </section>
  );
}

/** Takes the sidebar's place in the title-page view. */
export function CoverPanel() {
  const isJa = useAppStore((s) => s.isJa);
  return (
    <aside className={`${sidebarClassName(isJa)} qrl-cover-panel`}>
      {sections.map((s) => (
        <CoverPartSection key={s.part} part={s.part} title={s.title} />
      ))}
    </aside>
  );
}
