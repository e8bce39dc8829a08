import { useState } from "react";
import { useTranslate } from "../../../store/translate";
import type { SnippetFields } from "../../../store";
import { snippetListLabel, type Snippet, type SnippetScope } from "../../../model/records";
import type { BlockType } from "../../../model/body";
import { ConfirmDialog } from "../../dialogs/ConfirmDialog";
import { Modal } from "../../dialogs/Modal";
import { useImeGuard } from "../../dialogs/imeGuard";
import {
  buttonClass,
  buttonRowClass,
  destructiveLeadClass,
  fieldClass,
  growingBoxClass,
  labelClass,
  titleStripClass,
} from "../../dialogs/looks";
import { LineTypeIcon } from "../../sidebar/icons";

export interface SnippetEditorDialogProps {
  /** The snippet edited, or none to add one. */
  snippet?: Snippet;
  onSave: (fields: SnippetFields) => void;
  onDelete?: () => void;
  onClose: () => void;
}

const types: ReadonlyArray<{ type: BlockType; label: string }> = [
  { type: "action", label: "ト書き" },
  { type: "dialog", label: "セリフ" },
  { type: "scene", label: "シーン" },
];

const scopes: ReadonlyArray<{ scope: SnippetScope; label: string; note: string }> = [
  { scope: "app", label: "アプリ内に保存", note: "すべてのプロジェクトで使えます" },
  { scope: "project", label: "プロジェクト内に保存", note: "この作品ファイルと一緒に保存されます" },
];

/** Adds or edits one snippet: its line type, text, label and where it is stored. */
export function SnippetEditorDialog({ snippet, onSave, onDelete, onClose }: SnippetEditorDialogProps) {
  const t = useTranslate();
  const [fields, setFields] = useState<SnippetFields>(() =>
    snippet
      ? { type: snippet.type, text: snippet.text, label: snippet.label, scope: snippet.scope }
      : { type: "action", text: "", label: "", scope: "app" },
  );
  const [asking, setAsking] = useState(false);
  // The question names the snippet as it was when the dialog opened.
  const [shownName] = useState(() => (snippet ? snippetListLabel(snippet) : ""));
  const textIme = useImeGuard();
  const labelIme = useImeGuard();

  const save = () => {
    if (fields.text === "") return;
    onSave({ type: fields.type, text: fields.text, label: fields.label.trim(), scope: fields.scope });
    onClose();
  };

  return (
    <>
      <Modal onCancel={onClose} suspended={asking} boxClassName={`w-96 ${growingBoxClass}`} label={t(snippet ? "定型文を編集" : "定型文を追加")}>
        <div className={titleStripClass}>{t(snippet ? "定型文を編集" : "定型文を追加")}</div>
        <div className="flex flex-col gap-3 p-5">
          <div>
            <span className={labelClass}>{t("ブロックの種類")}</span>
            <div className="mt-1 flex gap-2">
              {types.map(({ type, label }) => {
                const on = fields.type === type;
                return (
                  <button
                    key={type}
                    type="button"
                    aria-pressed={on}
                    className={`flex flex-1 cursor-pointer items-center justify-center gap-1 rounded px-2 py-1.5 text-sm ${
                      on ? "bg-slate-700 text-white" : "border border-slate-300 text-slate-700 hover:bg-slate-100"
                    }`}
                    onClick={() => setFields({ ...fields, type })}
                  >
                    <LineTypeIcon type={type} />
                    {t(label)}
                  </button>
                );
              })}
            </div>
          </div>
          <label className="block">
            <span className={labelClass}>{t("入力値")}</span>
            <textarea
              autoFocus
              className={`${fieldClass} mt-1 h-20 resize-none font-mono`}
              value={fields.text}
              onChange={(e) => setFields({ ...fields, text: e.target.value })}
              {...textIme.composition}
            />
            {fields.type === "dialog" && <span className="mt-1 block text-xs text-slate-600">{t("セリフの本文になります（人物名は挿入後に入力）")}</span>}
          </label>
          <label className="block">
            <span className={labelClass}>{t("ラベル")}</span>
            <input
              className={`${fieldClass} mt-1`}
              placeholder={t("例：時間経過")}
              value={fields.label}
              onChange={(e) => setFields({ ...fields, label: e.target.value })}
              {...labelIme.composition}
              onKeyDown={(e) => {
                if (e.key === "Enter" && !labelIme.isImeKey(e)) {
                  e.preventDefault();
                  save();
                }
              }}
            />
          </label>
          <fieldset>
            <legend className={labelClass}>{t("保存先")}</legend>
            {scopes.map(({ scope, label, note }) => (
              <label key={scope} className="mt-1 flex items-start gap-2 text-sm text-slate-700">
                <input
                  type="radio"
                  name="snippet-scope"
                  className="mt-1"
                  checked={fields.scope === scope}
                  onChange={() => setFields({ ...fields, scope })}
                />
                <span>
                  {t(label)}
                  <span className="block text-xs text-slate-600">{t(note)}</span>
                </span>
              </label>
            ))}
          </fieldset>
          <div className={buttonRowClass}>
            {onDelete && (
              <button type="button" className={`${buttonClass("destructive")} ${destructiveLeadClass}`} onClick={() => setAsking(true)}>
                {t("削除")}
              </button>
            )}
            <button type="button" className={buttonClass("secondary")} onClick={onClose}>
              {t("キャンセル")}
            </button>
            <button type="button" className={buttonClass("primary")} disabled={fields.text === ""} onClick={save}>
              {t("保存")}
            </button>
          </div>
        </div>
      </Modal>
      {asking && onDelete && (
        <ConfirmDialog
          message={t("定型文「{n}」を削除しますか？", { n: shownName })}
          confirmLabel={t("削除")}
          cancelLabel={t("キャンセル")}
          onConfirm={() => {
            onDelete();
            setAsking(false);
            onClose();
          }}
          onCancel={() => setAsking(false)}
        />
      )}
    </>
  );
}
