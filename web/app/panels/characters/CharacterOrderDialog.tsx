import { useTranslate } from "../../../store/translate";
import { DragReorderList, useDragReorder } from "../../dialogs/DragReorderList";
import { Modal } from "../../dialogs/Modal";
import { buttonClass, buttonRowClass, orderBoxClass } from "../../dialogs/looks";

export interface CharacterOrderDialogProps {
  names: readonly string[];
  onSave: (names: string[]) => void;
  onCancel: () => void;
}

/** Sets the custom order of the characters by dragging. */
export function CharacterOrderDialog({ names, onSave, onCancel }: CharacterOrderDialogProps) {
  const t = useTranslate();
  const reorder = useDragReorder(names);
  return (
    <Modal onCancel={onCancel} boxClassName={`w-72 p-5 ${orderBoxClass}`} label="人物の並び順">
      <h2 className="text-sm font-semibold text-slate-800">人物の並び順</h2>
      <p className="mb-3 text-xs text-slate-600">{t("ドラッグして並び替え")}</p>
      {reorder.items.length === 0 ? (
        <p className="text-sm text-slate-600">{t("人物がいません")}</p>
      ) : (
        <DragReorderList
          reorder={reorder}
          itemKey={(n) => n}
          className="max-h-[50vh]"
          renderItem={(n) => <span className="min-w-0 truncate">{n}</span>}
        />
      )}
      <div className={`${buttonRowClass} mt-4`}>
        <button type="button" className={buttonClass("secondary", true)} onClick={onCancel}>
          {t("キャンセル")}
        </button>
        <button type="button" className={buttonClass("primary", true)} onClick={() => onSave(reorder.items.slice())}>
          {t("適用")}
        </button>
      </div>
    </Modal>
  );
}
