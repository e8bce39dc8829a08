import { useEffect, useRef, type ReactNode } from "react";
import { boxClass, overlayClass } from "./looks";

export interface ModalProps {
  /** What the dialog's cancel button does; Escape and a press on the veil do the same. */
  onCancel: () => void;
  /** True while the dialog shows a nested confirmation: Escape and the veil then belong to it. */
  suspended?: boolean;
  /** The update and export dialogs stay open when the veil is pressed. */
  ignoreBackdrop?: boolean;
  /** The speaker-suffix dialog does not close on Escape. */
  noEscape?: boolean;
  /** Width and padding of the box; 24 rem when not given. */
  boxClassName?: string;
  /** Accessible name of the dialog box. */
  label?: string;
  children: ReactNode;
}

/** Calls the latest `onCancel` on Escape anywhere in the document while `active` holds. */
export function useEscape(onCancel: () => void, active: boolean): void {
  const latest = useRef(onCancel);
  latest.current = onCancel;
  useEffect(() => {
    if (!active) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") latest.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [active]);
}

/** The modal layer every page-drawn dialog shares: a veil over the window and the box centred on it. */
export function Modal({
  onCancel,
  suspended = false,
  ignoreBackdrop = false,
  noEscape = false,
  boxClassName = "w-96",
  label,
  children,
}: ModalProps) {
  useEscape(onCancel, !noEscape && !suspended);
  return (
    <div
      className={overlayClass}
      data-qrl-overlay=""
      onMouseDown={(e) => {
        // Only a press that starts on the veil itself closes; one inside the box never reaches here.
        if (e.target !== e.currentTarget || suspended || ignoreBackdrop) return;
        onCancel();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={label}
        className={`${boxClass} ${boxClassName}`}
        onMouseDown={(e) => e.stopPropagation()}
      >
        {children}
      </div>
    </div>
  );
}
