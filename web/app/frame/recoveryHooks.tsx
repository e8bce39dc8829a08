// The frame's two recovery effects: the auto-save timer and the start-up offer with its dialog.
import { type ReactNode, useCallback, useEffect, useState } from "react";
import { inDesktopHost } from "../../bridge/host";
import { useTranslate } from "../../store/translate";
import { useAppStore } from "../../store";
import { discardRecovery, restoreRecovery, startAutoSave, startupRecoveryPrompt } from "../../workflows/autoSave";
import type { RecoveryRecord } from "../../workflows/recovery";
import { ConfirmDialog } from "../dialogs/ConfirmDialog";

/** Runs the auto-save tick every interval; restarts the count whenever the interval changes. */
export function useAutoSaveTimer(): void {
  const minutes = useAppStore((s) => s.autoSaveInterval);
  useEffect(() => startAutoSave(minutes), [minutes]);
}

/** Reads the record once at start and, when there is one, answers the offer to restore it. */
export function useRecoveryOffer(): ReactNode {
  const t = useTranslate();
  const [offer, setOffer] = useState<RecoveryRecord | null>(null);

  useEffect(() => {
    if (!inDesktopHost) return;
    let gone = false;
    void startupRecoveryPrompt((record) => {
      if (!gone) setOffer(record);
    });
    return () => {
      gone = true;
    };
  }, []);

  const restore = useCallback(() => {
    if (offer) restoreRecovery(offer);
    setOffer(null);
  }, [offer]);

  const discard = useCallback(() => {
    setOffer(null);
    void discardRecovery();
  }, []);

  if (!offer) return null;
  return (
    <ConfirmDialog
      message={t(
        "前回のセッションが正常に終了しませんでした。\n自動保存された作業内容を復元しますか？\n（「破棄」を選ぶと復元データは削除されます）",
      )}
      confirmLabel={t("復元する")}
      cancelLabel={t("破棄")}
      onConfirm={restore}
      onCancel={discard}
    />
  );
}
