// The host's update, process and application-information services, as the self-update uses them.
import { invoke, listen } from "./host";

/** An update the feed offers: the host keeps it under `rid` until it is installed. */
export interface FoundUpdate {
  rid: number;
  version: string;
  notes: string;
}

export type DownloadEvent =
  | { event: "Started"; contentLength: number | null }
  | { event: "Progress"; chunkLength: number }
  | { event: "Finished" };

/** Asks the update feed; null when the running version is the newest. */
export async function checkUpdate(): Promise<FoundUpdate | null> {
  const found = await invoke<FoundUpdate | null>("plugin:updater|check");
  return found ?? null;
}

/** Downloads, verifies and installs the update, reporting its download on the way. */
export async function downloadAndInstall(update: FoundUpdate, onEvent: (e: DownloadEvent) => void): Promise<void> {
  // Listening first: the first events may come before the command's answer.
  const stop = await listen<DownloadEvent & { rid: number }>("updater-download", (e) => {
    if (e.payload.rid === update.rid) onEvent(e.payload);
  });
  try {
    await invoke("plugin:updater|download_and_install", { rid: update.rid });
  } finally {
    stop();
  }
}

/** Ends the program and starts it again (after an installed update). */
export async function restartApp(): Promise<void> {
  await invoke("plugin:process|restart");
}

/** Whether a store package installed this build (never on this platform). */
export function hasPackageIdentity(): Promise<boolean> {
  return invoke<boolean>("has_package_identity");
}

/** The running program's version, as the host reports it. */
export function hostAppVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}
