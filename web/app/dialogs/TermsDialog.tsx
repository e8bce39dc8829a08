import { useTranslate } from "../../store/translate";
import { useAppStore } from "../../store";
import { Modal } from "./Modal";
import { buttonClass, buttonRowClass } from "./looks";
import { termsTextFor } from "./terms";

/** The terms of use in the interface language. */
export function TermsDialog({ onClose }: { onClose: () => void }) {
  const t = useTranslate();
  const lang = useAppStore((s) => s.lang);
  return (
    <Modal onCancel={onClose} boxClassName="flex max-h-[85vh] w-[36rem] flex-col p-5" label={t("利用規約")}>
      <h2 className="mb-3 text-sm font-bold text-slate-800">{t("利用規約")}</h2>
      <div className="min-h-0 flex-1 overflow-y-auto whitespace-pre-wrap break-words font-sans text-[0.75rem] leading-relaxed text-slate-700">
        {termsTextFor(lang)}
      </div>
      <div className={`${buttonRowClass} mt-4`}>
        <button type="button" className={buttonClass("secondary")} onClick={onClose}>
          {t("閉じる")}
        </button>
      </div>
    </Modal>
  );
}
