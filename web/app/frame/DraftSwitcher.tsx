// The toolbar's draft switcher: the active draft (and the one compared with it) on a button whose
// list switches to another draft or shows one beside the editor.

import { useEffect, useRef, useState } from "react";
import { useAppStore } from "../../store";
import { useTranslate } from "../../store/translate";
import { formatDraftTime } from "./formatDraftTime";

export function DraftSwitcher() {
  const t = useTranslate();
  const drafts = useAppStore((s) => s.drafts);
  const activeId = useAppStore((s) => s.activeId);
  const compareId = useAppStore((s) => s.compareDraftId);
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (!(e.target instanceof Node && root.current?.contains(e.target))) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const active = drafts.find((d) => d.id === activeId);
  if (!active) return null;
  const compared = compareId === null ? undefined : drafts.find((d) => d.id === compareId);
  const others = drafts.filter((d) => d.id !== activeId);
  const store = () => useAppStore.getState();

  return (
    <div ref={root} className="qrl-draft-switcher relative">
      <button
        type="button"
        className="flex max-w-[14rem] cursor-pointer items-center gap-1 rounded bg-slate-200 px-2 py-1 text-xs text-slate-800 hover:bg-slate-300"
        onClick={() => setOpen((o) => !o)}
      >
        <span className="truncate">{active.name}</span>
        {compared && <span className="truncate">⇄ {compared.name}</span>}
        <span className="text-[0.6rem]">▼</span>
      </button>
      {open && (
        <div className="absolute left-0 top-full z-40 mt-1 w-[18rem] rounded border border-slate-300 bg-white p-2 shadow-lg">
          <div className="mb-1 text-xs font-bold text-slate-600">{t("他の稿（名前を選ぶと切り替え）")}</div>
          {others.length === 0 ? (
            <div className="px-1 py-2 text-xs text-slate-500">{t("他の稿はありません")}</div>
          ) : (
            <ul className="max-h-[16rem] overflow-y-auto">
              {others.map((d) => {
                const isCompared = d.id === compareId;
                return (
                  <li key={d.id} className="flex items-center gap-1 py-0.5">
                    <button
                      type="button"
                      className="qrl-tip min-w-0 flex-1 cursor-pointer rounded px-2 py-1 text-left hover:bg-slate-100"
                      data-tip={t("この稿に切り替え")}
                      data-draft-switch={d.id}
                      onClick={() => {
                        store().switchDraft(d.id);
                        setOpen(false);
                      }}
                    >
                      <div className="truncate text-sm text-slate-800">{d.name}</div>
                      <div className="text-[0.65rem] text-slate-500">
                        {t("更新")} {formatDraftTime(d.updated)}
                      </div>
                    </button>
                    {isCompared ? (
                      <button
                        type="button"
                        className="qrl-tip shrink-0 cursor-pointer rounded bg-slate-700 px-2 py-1 text-xs text-white hover:bg-slate-800"
                        data-tip={t("比較表示をやめる")}
                        data-draft-compare={d.id}
                        onClick={() => store().setCompareDraft(null)}
                      >
                        {t("比較解除")}
                      </button>
                    ) : (
                      <button
                        type="button"
                        className="qrl-tip shrink-0 cursor-pointer rounded border border-slate-300 px-2 py-1 text-xs text-slate-700 hover:bg-slate-100"
                        data-tip={t("この稿を編集画面の上に並べて表示")}
                        data-draft-compare={d.id}
                        onClick={() => {
                          store().setCompareDraft(d.id);
                          setOpen(false);
                        }}
                      >
                        {t("比較")}
                      </button>
                    )}
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
