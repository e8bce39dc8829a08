import { useState } from "react";
import { useImeGuard } from "./imeGuard";
import { Modal } from "./Modal";
import { buttonClass, fieldClass } from "./looks";

export interface RubyDialogProps {
  /** The selected text the reading belongs to. */
  base: string;
  /** Its present reading; empty when it has none. */
  reading: string;
  onApply(reading: string): void;
  onCancel(): void;
}

// This dialog's texts have no English entries: they read in Japanese in both languages.

/** Asks for the reading of the selected text; an empty reading removes the ruby. */
export function RubyDialog({ base, reading, onApply, onCancel }: RubyDialogProps) {
  const [value, setValue] = useState(reading);
  const ime = useImeGuard();
  return (
    <Modal onCancel={onCancel} boxClassName="w-80 p-5" label="ルビ（振り仮名）">
      <h2 className="text-sm font-bold text-slate-800">ルビ（振り仮名）</h2>
      <p className="mt-1 truncate text-xs text-slate-600">{`対象：${base === "" ? "（選択なし）" : base}`}</p>
      <input
        type="text"
        autoFocus
        className={`${fieldClass} mt-3`}
        placeholder="読みを入力"
        value={value}
        onChange={(e) => setValue(e.target.value)}
        {...ime.composition}
        onKeyDown={(e) => {
          if (e.key !== "Enter" || ime.isImeKey(e)) return;
          e.preventDefault();
          onApply(e.currentTarget.value);
        }}
      />
      <div className="mt-4 flex items-center gap-2">
        <button
          type="button"
          className={`qrl-tip ${buttonClass("destructive")} mr-auto disabled:cursor-default disabled:opacity-40`}
          data-tip="ルビを削除"
          disabled={reading === ""}
          onClick={() => onApply("")}
        >
          削除
        </button>
        <button type="button" className={buttonClass("secondary")} onClick={onCancel}>
          キャンセル
        </button>
        <button
          type="button"
          className={buttonClass("primary")}
          disabled={value.trim() === ""}
          onClick={() => onApply(value)}
        >
          適用
        </button>
      </div>
    </Modal>
  );
}
