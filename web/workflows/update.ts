// Self-update: the feed check, installing a found update, the silent check at start and the menu's check.
import { inDesktopHost } from "../bridge/host";
import {
  checkUpdate,
  downloadAndInstall,
  hasPackageIdentity,
  hostAppVersion,
  restartApp,
  type FoundUpdate,
} from "../bridge/updater";
import { readSkippedUpdateVersion } from "../store/settings";
import { translateNow } from "../store/translate";
import { showError, showInfo } from "./fileDialogs";

export interface UpdateInfo {
  version: string;
  notes: string;
  /** The host's record of this update, used to install it. */
  handle: FoundUpdate;
}

export type UpdateCheckResult =
  | { status: "available"; info: UpdateInfo }
  | { status: "current" }
  | { status: "managed" }
  | { status: "error"; message: string };

let allowance: Promise<boolean> | null = null;

/** Whether this build updates itself; the host is asked once per page load. */
export function isSelfUpdateAllowed(): Promise<boolean> {
  if (!inDesktopHost) return Promise.resolve(false);
  allowance ??= hasPackageIdentity().then(
    (managed) => !managed,
    () => true,
  );
  return allowance;
}

function failureText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export async function checkForUpdate(): Promise<UpdateCheckResult> {
  if (!inDesktopHost) return { status: "error", message: "not running in the app" };
  if (!(await isSelfUpdateAllowed())) return { status: "managed" };
  try {
    const found = await checkUpdate();
    if (!found) return { status: "current" };
    return { status: "available", info: { version: found.version, notes: found.notes ?? "", handle: found } };
  } catch (e) {
    return { status: "error", message: failureText(e) };
  }
}

export async function findAvailableUpdate(): Promise<UpdateInfo | null> {
  const result = await checkForUpdate();
  return result.status === "available" ? result.info : null;
}

/** Downloads and installs, reporting progress 0 to 1 when the size is known, then restarts. */
export async function installUpdate(info: UpdateInfo, onProgress: (fraction: number) => void): Promise<void> {
  let total = 0;
  let received = 0;
  await downloadAndInstall(info.handle, (e) => {
    if (e.event === "Started") total = e.contentLength ?? 0;
    else if (e.event === "Progress") {
      received += e.chunkLength;
      if (total > 0) onProgress(Math.min(1, received / total));
    }
  });
  await restartApp();
}

/** The check at start: offers a newer version unless the writer skipped it. Failures stay silent. */
export async function silentUpdateCheck(gone: () => boolean, offer: (info: UpdateInfo) => void): Promise<void> {
  try {
    if (!(await isSelfUpdateAllowed())) return;
    const info = await findAvailableUpdate();
    if (gone() || !info) return;
    if (info.version === readSkippedUpdateVersion()) return;
    offer(info);
  } catch {
    // Nothing to tell at start.
  }
}

let manualCheckRunning = false;

/** The menu's check: always reports its outcome; a second one while the first runs is ignored. */
export async function checkForUpdatesManually(offer: (info: UpdateInfo) => void): Promise<void> {
  if (manualCheckRunning) return;
  manualCheckRunning = true;
  try {
    const result = await checkForUpdate();
    switch (result.status) {
      case "available":
        offer(result.info);
        break;
      case "current": {
        const version = await hostAppVersion();
        await showInfo(translateNow("アップデート"), translateNow("最新版をお使いです（バージョン {n}）。", { n: version }));
        break;
      }
      case "managed":
        await showInfo(translateNow("アップデート"), translateNow("このバージョンの更新は Microsoft Store から配信されます。"));
        break;
      case "error":
        await showError(
          translateNow("アップデートを確認できませんでした"),
          translateNow("ネットワーク接続を確認して、もう一度お試しください。") + "\n\n" + result.message,
        );
        break;
    }
  } catch (e) {
    console.error("update check:", e);
  } finally {
    manualCheckRunning = false;
  }
}
