// The open-source software the application is built from, with each package's licence text.
import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslate } from "../../store/translate";
import { createImeGuard } from "./imeGuard";
import {
  type LicenseNotices,
  type NoticePackage,
  filterNotices,
  licenseNoticesPath,
  noticeKey,
  noticeText,
  readLicenseNotices,
} from "./licenseNotices";
import { Modal } from "./Modal";
import { buttonClass, fieldClass } from "./looks";

type Loading = { state: "loading" } | { state: "failed" } | { state: "loaded"; notices: LicenseNotices };

async function loadNotices(): Promise<LicenseNotices> {
  const res = await fetch(licenseNoticesPath);
  if (!res.ok) throw new Error(`HTTP ${res.status}`);
  const notices = readLicenseNotices(await res.json());
  if (!notices) throw new Error("not a notices file");
  return notices;
}

export function OpenSourceLicensesDialog({ onClose }: { onClose: () => void }) {
  const t = useTranslate();
  const [loading, setLoading] = useState<Loading>({ state: "loading" });
  const [filter, setFilter] = useState("");
  const [openKey, setOpenKey] = useState<string | null>(null);
  const ime = useRef(createImeGuard()).current;

  useEffect(() => {
    let gone = false;
    loadNotices().then(
      (notices) => !gone && setLoading({ state: "loaded", notices }),
      () => !gone && setLoading({ state: "failed" }),
    );
    return () => {
      gone = true;
    };
  }, []);

  const shown = useMemo(
    () => (loading.state === "loaded" ? filterNotices(loading.notices.packages, filter) : []),
    [loading, filter],
  );

  return (
    <Modal
      onCancel={onClose}
      boxClassName="flex max-h-[85vh] w-[42rem] flex-col"
      label={t("オープンソースライセンス")}
    >
      <div className="border-b border-slate-200 p-4">
        <h2 className="text-sm font-bold text-slate-800">{t("オープンソースライセンス")}</h2>
        <p className="mt-1 text-xs text-slate-600">
          {t("このアプリケーションには、以下のオープンソースソフトウェアが含まれています。")}
        </p>
        <input
          type="text"
          className={`${fieldClass} mt-3`}
          placeholder={t("名前またはライセンスで絞り込み")}
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          {...ime.composition}
        />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto p-2" data-qrl-notices="">
        {loading.state === "loading" && <p className="p-2 text-sm text-slate-500">{t("読み込み中…")}</p>}
        {loading.state === "failed" && (
          <p className="p-2 text-sm text-red-700">{t("ライセンス情報を読み込めませんでした。")}</p>
        )}
        {loading.state === "loaded" && shown.length === 0 && (
          <p className="p-2 text-sm text-slate-500">{t("該当なし")}</p>
        )}
        {loading.state === "loaded" &&
          shown.map((p) => {
            const key = noticeKey(p);
            return (
              <NoticeRow
                key={key}
                pkg={p}
                notices={loading.notices}
                open={openKey === key}
                onToggle={() => setOpenKey(openKey === key ? null : key)}
              />
            );
          })}
      </div>
      <div className="flex items-center justify-between border-t border-slate-200 p-3">
        <span className="text-xs text-slate-500">
          {loading.state === "loaded" ? t("{n}件", { n: shown.length }) : ""}
        </span>
        <button type="button" className={buttonClass("secondary")} onClick={onClose}>
          {t("閉じる")}
        </button>
      </div>
    </Modal>
  );
}

function NoticeRow({
  pkg,
  notices,
  open,
  onToggle,
}: {
  pkg: NoticePackage;
  notices: LicenseNotices;
  open: boolean;
  onToggle: () => void;
}) {
  const t = useTranslate();
  const text = open ? noticeText(notices, pkg) : null;
  return (
    <div className="border-b border-slate-100 last:border-b-0">
      <button
        type="button"
        className="flex w-full cursor-pointer items-baseline gap-2 rounded px-2 py-1.5 text-left hover:bg-slate-50"
        aria-expanded={open}
        onClick={onToggle}
      >
        <span className="min-w-0 truncate text-sm text-slate-800">{pkg.name}</span>
        <span className="shrink-0 text-xs text-slate-500">{pkg.version}</span>
        <span className="ml-auto shrink-0 text-xs text-slate-600">{pkg.license ?? "—"}</span>
      </button>
      {open && (
        <div className="space-y-1 px-2 pb-3 text-xs text-slate-600">
          {pkg.authors.length > 0 && <p>{pkg.authors.join(", ")}</p>}
          {pkg.repository && <p className="break-all">{pkg.repository}</p>}
          {text !== null ? (
            <>
              {pkg.inherited && (
                <p>{t("（配布物にライセンス本文が含まれないため、宣言されたライセンスの全文を表示しています）")}</p>
              )}
              {/* Rendered as text: a licence file is never markup. */}
              <pre className="max-h-64 overflow-y-auto whitespace-pre-wrap break-words rounded bg-slate-50 p-2 font-mono text-[11px] text-slate-700">
                {text}
              </pre>
            </>
          ) : (
            <p>{t("ライセンス本文は配布物に含まれていません。")}</p>
          )}
        </div>
      )}
    </div>
  );
}
