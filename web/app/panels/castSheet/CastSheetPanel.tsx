// The sidebar of the cast-sheet view: pages, columns, row kinds, indents and borders of every page,
// and the characters with a mark on those already placed.

import type { ComponentType, SVGProps } from "react";
import {
  addSheetPage,
  addSheetRow,
  type BorderSide,
  castSheetNames,
  castSheetRowKinds,
  type CastSheetRowKind,
  deleteSheetRow,
  maxSheetColumns,
  maxSheetRows,
  rowBorder,
  setRowIndent,
  setSheetColumnCount,
  setSheetRowKind,
  sheetPages,
  toggleRowBorder,
} from "../../../model/castSheet";
import { appStore, useAppStore } from "../../../store";
import { useTranslate } from "../../../store/translate";
import { NumericInput } from "../../dialogs/NumericInput";
import { BorderBottomIcon, BorderLeftIcon, BorderRightIcon, BorderTopIcon } from "./borderIcons";
import { CharacterList } from "../characters/CharacterList";

/** The four border toggles of a row, in the panel's order. */
export const rowBorderChoices: ReadonlyArray<{
  side: BorderSide;
  label: string;
  Icon: ComponentType<SVGProps<SVGSVGElement>>;
}> = [
  { side: "top", label: "罫線・上", Icon: BorderTopIcon },
  { side: "right", label: "罫線・右", Icon: BorderRightIcon },
  { side: "bottom", label: "罫線・下", Icon: BorderBottomIcon },
  { side: "left", label: "罫線・左", Icon: BorderLeftIcon },
];

/** The class list of a sidebar (scrolling unless told). */
function sidebarClasses(isJa: boolean, scroll = true): string {
  return [
    "qrl-sidebar flex h-full shrink-0 flex-col border-r border-slate-300 bg-slate-100 text-sm text-slate-700",
    isJa ? "w-[14rem]" : "w-[18rem]",
    scroll ? "overflow-y-auto" : "overflow-hidden",
  ].join(" ");
}

export interface CastSheetPanelProps {
  onRenameCharacter(oldName: string, newName: string): void;
}

const field = "h-7 rounded border border-slate-300 bg-white px-1 text-sm focus:border-slate-500 focus:outline-none";
const smallButton =
  "flex h-6 w-6 cursor-pointer items-center justify-center rounded text-slate-600 hover:bg-slate-200 hover:text-slate-700 disabled:cursor-default disabled:opacity-40 disabled:hover:bg-transparent";

export function CastSheetPanel({ onRenameCharacter }: CastSheetPanelProps) {
  const t = useTranslate();
  const castSheet = useAppStore((s) => s.castSheet);
  const isJa = useAppStore((s) => s.isJa);
  const pages = sheetPages(castSheet);
  const page0 = pages[0];
  const change = (edit: (sheet: typeof castSheet) => typeof castSheet) => {
    const s = appStore.getState();
    s.setCastSheet(edit(s.castSheet));
  };

  const addPage = () => {
    change(addSheetPage);
    // The new page is the leftmost: bring it into view once it is drawn.
    requestAnimationFrame(() => {
      const screen = document.querySelector<HTMLElement>(".qrl-editor-screen");
      screen?.scrollTo({ left: 0, behavior: "smooth" });
    });
  };

  return (
    <aside className={sidebarClasses(isJa)}>
      <div className="flex items-center gap-2 border-b border-slate-300 px-3 py-2">
        <span className="font-semibold">{t("人物表（{n}ページ）", { n: pages.length })}</span>
        <button
          type="button"
          className="ml-auto cursor-pointer rounded border border-slate-300 bg-white px-2 py-0.5 text-xs hover:bg-slate-200"
          onClick={addPage}
        >
          {t("＋ページ追加")}
        </button>
      </div>

      <label className="flex items-center gap-2 px-3 py-2">
        <span>{t("列数")}</span>
        <NumericInput
          className={`${field} w-16`}
          min={1}
          max={maxSheetColumns}
          value={page0.columns.length}
          onChange={(n) => change((s) => setSheetColumnCount(s, n))}
          data-cast-columns=""
        />
      </label>

      <div className="flex items-center gap-2 px-3 pt-2">
        <span className="font-semibold">{t("行の内容")}</span>
        <button
          type="button"
          className={`${smallButton} qrl-tip ml-auto`}
          data-tip={t("行を追加")}
          aria-label={t("行を追加")}
          disabled={page0.rows.length >= maxSheetRows}
          onClick={() => change(addSheetRow)}
        >
          ＋
        </button>
      </div>

      <ol className="flex flex-col gap-2 px-3 py-2">
        {page0.rows.map((kind, r) => {
          const border = rowBorder(page0, r);
          return (
            <li key={r} className="qrl-cast-row-block flex flex-col gap-1 rounded border border-slate-200 bg-white p-2" data-row={r}>
              <div className="flex items-center gap-1">
                <span className="mr-1 text-xs text-slate-600">{t("{n}行目", { n: r + 1 })}</span>
                <select
                  className={`${field} min-w-0 flex-1`}
                  value={kind}
                  aria-label={t("{n}行目", { n: r + 1 })}
                  onChange={(e) => change((s) => setSheetRowKind(s, r, e.target.value as CastSheetRowKind))}
                >
                  {kind === "empty" && <option value="empty" hidden />}
                  {castSheetRowKinds.map((k) => (
                    <option key={k.kind} value={k.kind}>
                      {t(k.label)}
                    </option>
                  ))}
                </select>
                <NumericInput
                  className={`${field} w-10`}
                  min={0}
                  title={t("字下げ（字）")}
                  value={page0.indents[r]?.[0] ?? 0}
                  onChange={(n) => change((s) => setRowIndent(s, r, n))}
                />
                <button
                  type="button"
                  className={smallButton}
                  title={t("この行を削除")}
                  disabled={page0.rows.length <= 1}
                  onClick={() => change((s) => deleteSheetRow(s, r))}
                >
                  ×
                </button>
              </div>
              <div className="flex items-center gap-1">
                <span className="mr-1 text-xs text-slate-600">{t("枠線")}</span>
                {rowBorderChoices.map(({ side, label, Icon }) => (
                  <button
                    key={side}
                    type="button"
                    className={`qrl-tip flex h-7 w-7 cursor-pointer items-center justify-center rounded border ${
                      border[side]
                        ? "border-slate-700 bg-slate-700 text-white"
                        : "border-slate-300 bg-white text-slate-600 hover:bg-slate-200"
                    }`}
                    data-tip={t(label)}
                    aria-label={t(label)}
                    aria-pressed={border[side]}
                    data-side={side}
                    onClick={() => change((s) => toggleRowBorder(s, r, side))}
                  >
                    <Icon />
                  </button>
                ))}
              </div>
            </li>
          );
        })}
      </ol>

      <CharacterList
        onRenameCharacter={onRenameCharacter}
        markedNames={castSheetNames(castSheet)}
        markLabel={t("済")}
        highlightable={false}
      />
    </aside>
  );
}
