import { useTranslate } from "../../../store/translate";
import { snippetShortcutLabel, type Snippet } from "../../../model/records";
import { DragReorderList, useDragReorder } from "../../dialogs/DragReorderList";
import { Modal } from "../../dialogs/Modal";
import { buttonClass, buttonRowClass, orderBoxClass } from "../../dialogs/looks";
import { formatShortcutLabel } from "../../frame/shortcutLabel";
import { LineTypeIcon } from "../../sidebar/icons";
import { SnippetTitle } from "./SnippetTitle";

export interface SnippetOrderDialogProps {
  snippets: readonly Snippet[];
  onSave: (ids: string[]) => void;
  onCancel: () => void;
}

/** Reorders the snippets by dragging; the position sets each one's shortcut. */
export function SnippetOrderDialog({ snippets, onSave, onCancel }: SnippetOrderDialogProps) {
  const t = useTranslate();
  const reorder = useDragReorder(snippets);
  return (
    <Modal onCancel={onCancel} boxClassName={`w-80 p-5 ${orderBoxClass}`} label={t("定型文の並び順")}>
      <h2 className="text-sm font-semibold text-slate-800">{t("定型文の並び順")}</h2>
      <p className="mb-3 text-xs text-slate-600">{t("ドラッグして並び替え（順番がショートカットになります）")}</p>
      {reorder.items.length === 0 ? (
        <p className="text-sm text-slate-600">{t("定型文がありません")}</p>
      ) : (
        <DragReorderList
          reorder={reorder}
          itemKey={(s) => s.id}
          className="max-h-[50vh]"
          rowClassName="h-[46px] text-sm"
          renderItem={(s, i) => (
            <>
              <LineTypeIcon type={s.type} className="shrink-0 text-slate-600" />
              <SnippetTitle snippet={s} />
              <span className="ml-auto shrink-0 text-xs tabular-nums text-slate-600" data-shortcut="">
                {formatShortcutLabel(snippetShortcutLabel(i) ?? "")}
              </span>
            </>
          )}
        />
      )}
      <div className={`${buttonRowClass} mt-4`}>
        <button type="button" className={buttonClass("secondary", true)} onClick={onCancel}>
          {t("キャンセル")}
        </button>
        <button type="button" className={buttonClass("primary", true)} onClick={() => onSave(reorder.items.map((s) => s.id))}>
          {t("適用")}
        </button>
      </div>
    </Modal>
  );
}
