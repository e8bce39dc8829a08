import { useEffect, useRef } from "react";
import { useAppStore } from "../../store";
import { useTranslate } from "../../store/translate";

export interface FindBarProps {
  onNext: () => void;
  onPrev: () => void;
  onReplace: () => void;
  onReplaceAll: () => void;
  onClose: () => void;
}

/** "3/5" for the third of five matches, "0/0" for none, nothing while the term is empty. */
export function findCounterText(term: string, index: number, count: number): string {
  if (term === "") return "";
  return count > 0 ? `${index + 1}/${count}` : "0/0";
}

const squareButton =
  "qrl-tip inline-flex h-7 w-7 shrink-0 cursor-pointer items-center justify-center rounded text-slate-600 hover:bg-slate-200 disabled:cursor-default disabled:opacity-30";
const textButton = "h-7 shrink-0 cursor-pointer rounded px-2 text-xs text-slate-700 hover:bg-slate-200 disabled:cursor-default disabled:opacity-30";
const fieldClass = "h-7 w-44 rounded border border-slate-300 px-2 text-sm focus:border-slate-500 focus:outline-none";

/** The floating find and replace bar; everything it shows lives in the store. */
export function FindBar({ onNext, onPrev, onReplace, onReplaceAll, onClose }: FindBarProps) {
  const t = useTranslate();
  const searchTerm = useAppStore((s) => s.searchTerm);
  const replaceTerm = useAppStore((s) => s.replaceTerm);
  const openReplace = useAppStore((s) => s.openReplace);
  const matchIndex = useAppStore((s) => s.matchIndex);
  const matchCount = useAppStore((s) => s.matchCount);
  const setFind = useAppStore((s) => s.setFind);
  const field = useRef<HTMLInputElement>(null);

  // Opening selects the previous term, so typing replaces it.
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);

  const none = matchCount === 0;
  return (
    <div className="qrl-find-bar absolute top-3 right-4 z-30 flex flex-col gap-1 rounded-lg border border-slate-300 bg-white p-2 shadow-lg" role="search">
      <div className="flex items-center gap-1">
        <button
          type="button"
          className={squareButton}
          data-tip={openReplace ? "置換を隠す" : "置換を表示"}
          aria-label={openReplace ? "置換を隠す" : "置換を表示"}
          aria-expanded={openReplace}
          onClick={() => setFind({ openReplace: !openReplace })}
        >
          {openReplace ? "▾" : "▸"}
        </button>
        <input
          ref={field}
          className={fieldClass}
          placeholder={t("検索")}
          value={searchTerm}
          data-find-field=""
          onChange={(e) => setFind({ searchTerm: e.target.value })}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              if (e.shiftKey) onPrev();
              else onNext();
            } else if (e.key === "Escape") {
              e.preventDefault();
              onClose();
            }
          }}
        />
        <span className="w-14 text-center text-xs tabular-nums text-slate-600" data-find-counter="" aria-live="polite">
          {findCounterText(searchTerm, matchIndex, matchCount)}
        </span>
        <button type="button" className={squareButton} data-tip="前へ (⇧+Enter)" aria-label="前へ (⇧+Enter)" disabled={none} onClick={onPrev}>
          ↑
        </button>
        <button type="button" className={squareButton} data-tip="次へ (Enter)" aria-label="次へ (Enter)" disabled={none} onClick={onNext}>
          ↓
        </button>
        <button type="button" className={squareButton} data-tip="閉じる (Esc)" aria-label="閉じる (Esc)" onClick={onClose}>
          ✕
        </button>
      </div>
      {openReplace && (
        <div className="flex items-center gap-1">
          <span className="w-7 shrink-0" />
          <input
            className={fieldClass}
            placeholder="置換後"
            value={replaceTerm}
            data-replace-field=""
            onChange={(e) => setFind({ replaceTerm: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === "Escape") {
                e.preventDefault();
                onClose();
              }
            }}
          />
          <button type="button" className={textButton} disabled={none} onClick={onReplace}>
            置換
          </button>
          <button type="button" className={textButton} disabled={none} onClick={onReplaceAll}>
            すべて置換
          </button>
        </div>
      )}
    </div>
  );
}
