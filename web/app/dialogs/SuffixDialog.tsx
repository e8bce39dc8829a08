import { useState } from "react";
import { useTranslate } from "../../store/translate";
import type { SuffixEditorContext } from "../../store";
import { useAppStore } from "../../store";
import { ConfirmDialog } from "./ConfirmDialog";
import { useImeGuard } from "./imeGuard";
import { Modal } from "./Modal";
import { buttonClass, fieldClass } from "./looks";
import { deleteSuffixQuestion, judgeSuffix, renameSuffixQuestion } from "./suffixRules";

export interface SuffixDialogProps {
  editor: SuffixEditorContext;
  countUsage(suffix: string): number;
  onAdd(suffix: string): void;
  onRename(oldSuffix: string, newSuffix: string): void;
  onRemove(suffix: string): void;
  onClose(): void;
}

type Question = { kind: "rename"; next: string; count: number } | { kind: "delete"; count: number } | null;

/** Adds, renames or deletes one of the project's speaker-name suffixes. */
export function SuffixDialog({ editor, countUsage, onAdd, onRename, onRemove, onClose }: SuffixDialogProps) {
  const t = useTranslate();
  const suffixes = useAppStore((s) => s.characterSuffixes);
  const editing = editor.mode === "edit";
  const edited = editor.mode === "edit" ? editor.suffix : "";
  const [typed, setTyped] = useState(edited);
  const [question, setQuestion] = useState<Question>(null);
  const ime = useImeGuard();
  const verdict = judgeSuffix(typed, edited, suffixes);
  const disabled = verdict.refused || (editing && !verdict.changed);

  const submit = () => {
    if (disabled) return;
    if (!editing) {
      onAdd(verdict.text);
      onClose();
    } else {
      setQuestion({ kind: "rename", next: verdict.text, count: countUsage(edited) });
    }
  };

  return (
    <>
      <Modal onCancel={onClose} noEscape suspended={question !== null} boxClassName="w-80 p-5">
        <h2 className="text-sm font-bold text-slate-800">{t(editing ? "接尾語の設定" : "接尾語を追加")}</h2>
        <p className="mt-1 text-xs text-slate-600">
          {t("セリフの人物名に付ける接尾語です（例：（回想）（電話））。このプロジェクトに保存されます。")}
        </p>
        <div className="mt-3 flex items-center gap-2">
          <input
            type="text"
            autoFocus
            className={fieldClass}
            placeholder="例：（回想）"
            value={typed}
            onChange={(e) => setTyped(e.target.value)}
            {...ime.composition}
            onKeyDown={(e) => {
              if (e.key !== "Enter" || ime.isImeKey(e)) return;
              e.preventDefault();
              e.stopPropagation();
              submit();
            }}
          />
          <button type="button" className={`${buttonClass("primary")} shrink-0`} disabled={disabled} onClick={submit}>
            {t(editing ? "修正" : "追加")}
          </button>
        </div>
        {verdict.builtIn ? (
          <p className="mt-2 text-xs text-red-700">{t("「{n}」は標準の接尾語です。", { n: verdict.text })}</p>
        ) : verdict.duplicate ? (
          <p className="mt-2 text-xs text-red-700">{t("「{n}」はすでに登録されています。", { n: verdict.text })}</p>
        ) : null}
        <div className="mt-4 flex items-center gap-2">
          {editing ? (
            <button
              type="button"
              className={`${buttonClass("destructive")} mr-auto`}
              onClick={() => setQuestion({ kind: "delete", count: countUsage(edited) })}
            >
              {t("削除")}
            </button>
          ) : null}
          <button type="button" className={`${buttonClass("secondary")} ml-auto`} onClick={onClose}>
            {t(editing ? "閉じる" : "キャンセル")}
          </button>
        </div>
      </Modal>
      {question?.kind === "rename" ? (
        <ConfirmDialog
          message={renameSuffixQuestion(edited, question.next, question.count)}
          confirmLabel={t("更新する")}
          cancelLabel={t("キャンセル")}
          onConfirm={() => {
            onRename(edited, question.next);
            onClose();
          }}
          onCancel={() => setQuestion(null)}
        />
      ) : question?.kind === "delete" ? (
        <ConfirmDialog
          message={deleteSuffixQuestion(edited, question.count)}
          confirmLabel="削除する"
          cancelLabel={t("キャンセル")}
          onConfirm={() => {
            onRemove(edited);
            onClose();
          }}
          onCancel={() => setQuestion(null)}
        />
      ) : null}
    </>
  );
}
