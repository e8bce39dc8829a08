// The about box: icon, name and version, and the way to the open-source notices and the terms.
import { useState } from "react";
import { useTranslate } from "../../store/translate";
import { useAppStore } from "../../store";
import { appIconPath, appVersion, productName } from "./appVersion";
import { Modal } from "./Modal";
import { OpenSourceLicensesDialog } from "./OpenSourceLicensesDialog";
import { TermsDialog } from "./TermsDialog";
import { buttonClass } from "./looks";

const linkClass = "cursor-pointer text-sky-700 underline decoration-sky-700/40 hover:text-sky-900";

export function AboutDialog({ onClose }: { onClose: () => void }) {
  const t = useTranslate();
  const isJa = useAppStore((s) => s.isJa);
  const [inner, setInner] = useState<"licenses" | "terms" | null>(null);
  const closeInner = () => setInner(null);
  return (
    <>
      <Modal onCancel={onClose} suspended={inner !== null} boxClassName="w-80 p-6 text-center" label={productName}>
        <img src={appIconPath} alt="" width={96} height={96} className="mx-auto h-24 w-24" draggable={false} />
        <p className="mt-3 font-semibold text-slate-800">{productName}</p>
        <p className="text-sm text-slate-600">{t("バージョン {v}", { v: appVersion })}</p>
        <p className="mt-2 text-xs text-slate-500">© Quorlin Writer contributors</p>
        <p className="mt-4 text-left text-xs text-slate-600">
          {t("Quorlin Writer はこれらの")}
          {/* The English pieces carry no spaces of their own; Japanese runs on without one. */}
          {isJa ? "" : " "}
          <button type="button" className={linkClass} onClick={() => setInner("licenses")}>
            {t("オープンソースライセンス")}
          </button>
          {t("のおかげで開発できています。")}
        </p>
        <button type="button" className={`${linkClass} mt-4 block w-full text-sm`} onClick={() => setInner("terms")}>
          {t("利用規約")}
        </button>
        <button type="button" className={`${buttonClass("secondary")} mt-2 w-full`} onClick={onClose}>
          {t("閉じる")}
        </button>
      </Modal>
      {inner === "licenses" && <OpenSourceLicensesDialog onClose={closeInner} />}
      {inner === "terms" && <TermsDialog onClose={closeInner} />}
    </>
  );
}
