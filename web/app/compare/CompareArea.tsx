// The comparison pane with its split handle at the top of the editor column, and the button over
// the workspace that ends the comparison; both only while a draft is compared in the script view.

import type { Draft } from "../../model/project";
import { useAppStore } from "../../store";
import { useTranslate } from "../../store/translate";
import { ComparePane } from "./ComparePane";

/** The draft being compared while the script view shows, else null. */
export function useComparedDraft(): Draft | null {
  return useAppStore((s) =>
    s.activeView === "body" && s.compareDraftId !== null ? (s.drafts.find((d) => d.id === s.compareDraftId) ?? null) : null,
  );
}

export function CompareArea({ ratio, onHandlePointerDown }: { ratio: number; onHandlePointerDown: (e: React.PointerEvent<HTMLElement>) => void }) {
  const t = useTranslate();
  const draft = useComparedDraft();
  if (!draft) return null;
  return (
    <>
      <ComparePane key={draft.id} name={draft.name} text={draft.body} heightPct={ratio * 100} />
      <div className="qrl-split-handle" title={t("ドラッグして上下の比率を変える")} onPointerDown={onHandlePointerDown} />
    </>
  );
}

export function StopComparingButton() {
  const t = useTranslate();
  const draft = useComparedDraft();
  if (!draft) return null;
  return (
    <button
      type="button"
      className="qrl-stop-comparing absolute left-1/2 top-2 z-30 -translate-x-1/2 cursor-pointer rounded-lg border border-slate-300 bg-white px-3 py-1.5 text-xs text-slate-700 shadow-lg hover:bg-slate-100"
      onClick={() => useAppStore.getState().setCompareDraft(null)}
    >
      {t("「{n}」との比較を解除", { n: draft.name })}
    </button>
  );
}
