// The characters of the draft in the cast-sheet panel: each name marked once it is on the sheet.

import { memo, useEffect, useMemo, useState } from "react";
import { castDisplayName, allSuffixes } from "../../../model/records";
import { characterCounts, sortCharacters } from "../../../manuscript/derived";
import { appStore, useAppStore } from "../../../store";
import { readCharacterSort } from "../../../store/settings";
import { useTranslate } from "../../../store/translate";

/** The store's text, following it `delay` ms after the last change. */
function useDebouncedText(delay: number): string {
  const [text, setText] = useState(() => appStore.getState().text);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const off = appStore.subscribe((s, prev) => {
      if (s.text === prev.text) return;
      clearTimeout(timer);
      timer = setTimeout(() => setText(appStore.getState().text), delay);
    });
    return () => {
      clearTimeout(timer);
      off();
    };
  }, [delay]);
  return text;
}

export interface MarkedCharacterListProps {
  markedNames: ReadonlySet<string>;
  markLabel: string;
}

const sameMarks = (a: MarkedCharacterListProps, b: MarkedCharacterListProps) =>
  a.markLabel === b.markLabel && a.markedNames.size === b.markedNames.size && [...a.markedNames].every((n) => b.markedNames.has(n));

/** Redrawn only when the marks change, not on every edit of the sheet. */
export const MarkedCharacterList = memo(function MarkedCharacterList({ markedNames, markLabel }: MarkedCharacterListProps) {
  const t = useTranslate();
  const text = useDebouncedText(800);
  const cast = useAppStore((s) => s.cast);
  const suffixes = useAppStore((s) => s.characterSuffixes);
  const order = useAppStore((s) => s.characterOrder);
  const [collapsed, setCollapsed] = useState(false);
  const sort = readCharacterSort();
  const rows = useMemo(
    () => sortCharacters(characterCounts(text, cast.map(castDisplayName), allSuffixes(suffixes)), sort, order),
    [text, cast, suffixes, order, sort.mode, sort.dir],
  );

  return (
    <section className="flex min-h-0 flex-col">
      <div className="qrl-section-header flex items-center gap-1 bg-slate-100 pr-2">
        <button
          type="button"
          aria-expanded={!collapsed}
          className="flex flex-1 cursor-pointer items-center gap-1 p-2 text-xs font-semibold tracking-wider text-slate-600 hover:text-slate-700"
          onClick={() => setCollapsed(!collapsed)}
        >
          <span className={`inline-block transition-transform ${collapsed ? "" : "rotate-90"}`}>▶</span>
          {t("人物")}
        </button>
      </div>
      {!collapsed && (
        <div className="min-h-0 flex-1 overflow-y-auto">
          {rows.length === 0 ? (
            <div className="px-3 py-2 text-xs text-slate-500">{t("人物の登録なし")}</div>
          ) : (
            <ul>
              {rows.map(({ name, count }) => {
                const marked = markedNames.has(name);
                return (
                  <li key={name} className="qrl-cast-list-row flex items-center gap-2 px-3 py-1" data-marked={marked}>
                    <span
                      className={`flex h-4 w-4 shrink-0 items-center justify-center rounded-full border text-[10px] ${
                        marked ? "border-slate-700 bg-slate-700 text-white" : "border-slate-300 text-transparent"
                      }`}
                    >
                      ✓
                    </span>
                    <span className={`truncate font-medium ${marked ? "text-slate-800" : "text-slate-600"}`}>{name}</span>
                    {sort.mode === "count" && (
                      <span className="ml-auto text-xs tabular-nums text-slate-600">{count}</span>
                    )}
                    {marked && (
                      <span className={`${sort.mode === "count" ? "" : "ml-auto"} text-[10px] text-slate-600`}>{markLabel}</span>
                    )}
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      )}
    </section>
  );
}, sameMarks);
