import { useEffect, useRef } from "react";
import { useTranslate } from "../../store/translate";
import { Modal } from "./Modal";
import { buttonClass, buttonRowClass } from "./looks";

export interface ConfirmDialogProps {
  /** Shown with its line breaks kept. */
  message: string;
  /** Defaults to "はい" / "Yes". */
  confirmLabel?: string;
  /** Defaults to "いいえ" / "No". */
  cancelLabel?: string;
  onConfirm: () => void;
  onCancel: () => void;
}

/** Enter confirms only once this long has passed since the question appeared. */
export const CONFIRM_ARM_MS = 250;

/**
 * The shared yes/no question. Escape and the veil cancel; Enter confirms once armed, so a key
 * still held from whatever opened the question cannot answer it.
 */
export function ConfirmDialog({ message, confirmLabel, cancelLabel, onConfirm, onCancel }: ConfirmDialogProps) {
  const t = useTranslate();
  const armed = useRef(false);

  useEffect(() => {
    armed.current = false;
    const timer = setTimeout(() => {
      armed.current = true;
    }, CONFIRM_ARM_MS);
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onCancel();
      else if (e.key === "Enter" && armed.current) onConfirm();
    };
    document.addEventListener("keydown", onKey);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("keydown", onKey);
    };
  }, [onConfirm, onCancel]);

  return (
    <Modal onCancel={onCancel} noEscape boxClassName="w-96 p-5">
      <p className="whitespace-pre-wrap text-sm text-slate-700">{message}</p>
      <div className={`${buttonRowClass} mt-5`}>
        <button type="button" className={buttonClass("secondary")} onClick={onCancel}>
          {cancelLabel ?? t("いいえ")}
        </button>
        <button type="button" className={buttonClass("primary")} onClick={onConfirm}>
          {confirmLabel ?? t("はい")}
        </button>
      </div>
    </Modal>
  );
}
