import { useTranslate } from "../../store/translate";
import { ConfirmDialog } from "../dialogs/ConfirmDialog";
import type { RenameFlow } from "../hooks/useRenameFlow";

/** The rename question and the button that clears the marks of the places a rename changed. */
export function RenameOverlays({ flow }: { flow: RenameFlow }) {
  const t = useTranslate();
  const q = flow.question;
  return (
    <>
      {q && (
        <ConfirmDialog
          message={t("ト書き・シーンにも「{old}」が{count}件含まれています。\n「{next}」に変更しますか？", {
            old: q.oldName,
            count: q.count,
            next: q.newName,
          })}
          confirmLabel={t("変更する")}
          cancelLabel={t("変更しない")}
          onConfirm={flow.confirm}
          onCancel={flow.cancel}
        />
      )}
      {flow.changesShown && (
        <button
          type="button"
          className="qrl-clear-highlights absolute top-3 right-4 z-30 cursor-pointer rounded-lg border border-slate-300 bg-white px-3 py-1.5 text-sm text-slate-700 shadow-lg hover:bg-slate-100"
          onClick={flow.clearChanges}
        >
          {t("変更箇所のハイライトを消す")}
        </button>
      )}
    </>
  );
}
