import { useState } from "react";
import { useTranslate } from "../../store/translate";
import { installUpdate, type UpdateInfo } from "../../workflows/update";
import { Modal } from "./Modal";
import { buttonClass, titleStripClass } from "./looks";

export interface UpdateDialogProps {
  info: UpdateInfo;
  onDismiss: (skip: boolean) => void;
}

/** Offers a newer version; installing downloads it with a progress bar and restarts the program. */
export function UpdateDialog({ info, onDismiss }: UpdateDialogProps) {
  const t = useTranslate();
  const [updating, setUpdating] = useState(false);
  const [progress, setProgress] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [skip, setSkip] = useState(false);

  const install = () => {
    setUpdating(true);
    setError(null);
    installUpdate(info, setProgress).catch((e: unknown) => {
      setError(e instanceof Error ? e.message : String(e));
      setUpdating(false);
    });
  };

  return (
    <Modal
      onCancel={() => onDismiss(skip)}
      noEscape={updating}
      ignoreBackdrop
      boxClassName="w-[28rem] overflow-hidden"
      label={t("アップデート")}
    >
      <div className={titleStripClass}>{t("アップデート")}</div>
      <div className="space-y-3 p-5 text-sm text-slate-700">
        <p>{t("最新版 {v} があります。更新しますか？", { v: info.version })}</p>
        {info.notes !== "" && (
          <div className="qrl-update-notes max-h-40 overflow-y-auto whitespace-pre-wrap rounded border border-slate-200 p-2 text-xs">
            {info.notes}
          </div>
        )}
        {updating && (
          <div>
            <div className="h-1.5 w-full overflow-hidden rounded bg-slate-200">
              <div
                className="qrl-update-progress h-full bg-slate-700 transition-[width] duration-200"
                style={{ width: `${Math.round(progress * 100)}%` }}
              />
            </div>
            <p className="mt-1 text-xs text-slate-500">{t("ダウンロード中… 完了するとアプリが再起動します")}</p>
          </div>
        )}
        {error !== null && (
          <div className="qrl-alert-error whitespace-pre-wrap rounded p-2 text-xs">
            {t("更新に失敗しました。")}
            <br />
            {error}
          </div>
        )}
      </div>
      <div className="flex items-center gap-2 px-5 pb-4">
        {!updating && (
          <label className="flex cursor-pointer items-center gap-1.5 text-xs text-slate-600">
            <input type="checkbox" checked={skip} onChange={(e) => setSkip(e.target.checked)} />
            {t("このバージョンの更新確認を表示しない")}
          </label>
        )}
        <div className="ml-auto flex gap-2">
          <button type="button" className={buttonClass("secondary")} disabled={updating} onClick={() => onDismiss(skip)}>
            {t("あとで")}
          </button>
          <button type="button" className={buttonClass("primary")} disabled={updating} onClick={install}>
            {updating ? t("更新中…") : t("更新する")}
          </button>
        </div>
      </div>
    </Modal>
  );
}
