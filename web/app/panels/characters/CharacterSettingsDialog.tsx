import { useMemo, useState } from "react";
import { appStore, useAppStore } from "../../../store";
import { useTranslate } from "../../../store/translate";
import { castDisplayName, newCastMember, type CastMember } from "../../../model/records";
import { ConfirmDialog } from "../../dialogs/ConfirmDialog";
import { Modal } from "../../dialogs/Modal";
import {
  buttonClass,
  buttonRowClass,
  destructiveLeadClass,
  fieldClass,
  growingBoxClass,
  labelClass,
  titleStripClass,
} from "../../dialogs/looks";
import { candidateOf, isDuplicate, mayDelete, otherNames } from "./characterRules";

export interface CharacterSettingsDialogProps {
  /** The display name of the character edited. */
  name: string;
  onClose: () => void;
  onRename: (oldName: string, next: string) => void;
}

type TextField = "familyName" | "givenName" | "familyReading" | "givenReading" | "age" | "actor";

/** Edits one character's cast record; renames it everywhere or deletes an unused entry. */
export function CharacterSettingsDialog({ name, onClose, onRename }: CharacterSettingsDialogProps) {
  const t = useTranslate();
  const cast = useAppStore((s) => s.cast);
  const suffixes = useAppStore((s) => s.characterSuffixes);
  const text = useAppStore((s) => s.text);
  const upsertCharacter = useAppStore((s) => s.upsertCharacter);
  const removeCharacter = useAppStore((s) => s.removeCharacter);
  // The copy is taken when the dialog opens; later store changes do not reach it.
  const [edit, setEdit] = useState<CastMember>(() => {
    const found = appStore.getState().cast.find((m) => castDisplayName(m) === name);
    return found ? { ...found } : newCastMember(name);
  });
  const [asking, setAsking] = useState(false);

  const others = useMemo(() => otherNames(text, cast, suffixes, name), [text, cast, suffixes, name]);
  const candidate = candidateOf(edit);
  const display = castDisplayName(candidate);
  const duplicate = isDuplicate(display, others);
  const canSave = display !== "" && !duplicate;
  const deletable = mayDelete(text, cast, name);

  const save = () => {
    if (!canSave) return;
    upsertCharacter(name, candidate);
    if (display !== name) onRename(name, display);
    onClose();
  };

  const field = (key: TextField, label: string) => (
    <label className="block min-w-0 flex-1">
      <span className={labelClass}>{label}</span>
      <input
        className={`${fieldClass} mt-1`}
        value={edit[key]}
        onChange={(e) => setEdit({ ...edit, [key]: e.target.value })}
        data-field={key}
      />
    </label>
  );

  return (
    <>
      <Modal onCancel={onClose} suspended={asking} boxClassName={`w-96 ${growingBoxClass}`} label="人物設定">
        <div className={titleStripClass}>人物設定</div>
        <div className="flex flex-col gap-3 p-5">
          <div className="flex gap-3">
            {field("familyName", t("姓"))}
            {field("givenName", t("名"))}
          </div>
          <div className="flex gap-3">
            {field("familyReading", "姓のふりがな")}
            {field("givenReading", "名のふりがな")}
          </div>
          <label className="flex items-center gap-2 text-sm text-slate-700">
            <input type="checkbox" checked={edit.displayGiven} onChange={(e) => setEdit({ ...edit, displayGiven: e.target.checked })} />
            {t("セリフには名（下の名前）で表示する")}
          </label>
          {field("age", t("年齢"))}
          {field("actor", t("担当俳優"))}
          <label className="block">
            <span className={labelClass}>{t("設定")}</span>
            <textarea
              className={`${fieldClass} mt-1 h-24 resize-none`}
              value={edit.note}
              onChange={(e) => setEdit({ ...edit, note: e.target.value })}
            />
          </label>
          {duplicate && (
            <p className="qrl-alert-error rounded px-3 py-2 text-sm" role="alert">
              {t("「{n}」という表示名の人物がすでに存在します。別の名前を入力してください。", { n: display })}
            </p>
          )}
          <div className={buttonRowClass}>
            {deletable && (
              <button type="button" className={`${buttonClass("destructive")} ${destructiveLeadClass}`} onClick={() => setAsking(true)}>
                {t("削除")}
              </button>
            )}
            <button type="button" className={buttonClass("secondary")} onClick={onClose}>
              {t("キャンセル")}
            </button>
            <button type="button" className={buttonClass("primary")} disabled={!canSave} onClick={save}>
              {t("登録")}
            </button>
          </div>
        </div>
      </Modal>
      {asking && (
        <ConfirmDialog
          message={t("「{n}」を削除しますか？\n登録した人物設定は失われます。", { n: name })}
          confirmLabel={t("削除")}
          cancelLabel={t("キャンセル")}
          onConfirm={() => {
            removeCharacter(name);
            setAsking(false);
            onClose();
          }}
          onCancel={() => setAsking(false)}
        />
      )}
    </>
  );
}
