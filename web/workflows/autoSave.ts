// Auto-save and crash recovery: the repeating tick that keeps the recovery record in step with the
// edited state, and the start-up offer with its two answers. The project file is never written here.
import { inDesktopHost } from "../bridge/host";
import { autoSavePeriodMs } from "../lib/debounce";
import { parseProject, serializeProject } from "../model/project";
import { type AppStore, appStore } from "../store";
import { baseName } from "./fileDialogs";
import { type RecoveryRecord, clearRecovery, readRecovery, writeRecovery } from "./recovery";

type StoreLike = { getState(): AppStore };

/** What one tick does: keep the work while the project is edited, drop the record otherwise. */
export function autoSaveAction(edited: boolean): "write" | "clear" {
  return edited ? "write" : "clear";
}

/** The record of the store's project as it is now; the store is not changed. */
export function recoveryRecordOf(s: AppStore, now: number = Date.now()): RecoveryRecord {
  return { path: s.path, content: serializeProject(s.currentProject()), savedAt: now };
}

/**
 * One auto-save tick. Failures are swallowed: the record is a safety net, and the next tick tries
 * again. Answers what the tick did.
 */
export async function autoSaveTick(store: StoreLike = appStore): Promise<"write" | "clear"> {
  const s = store.getState();
  const action = autoSaveAction(s.isEdited());
  try {
    if (action === "write") await writeRecovery(recoveryRecordOf(s));
    else await clearRecovery();
  } catch {
    // A read-only or full data folder: nothing to tell the writer on every tick.
  }
  return action;
}

/**
 * A tick still waiting for the host after this long, and after three periods, is taken for lost (a
 * reply that never came), so it no longer holds back the ticks after it: one lost reply must not end
 * auto-saving for the session.
 */
export const tickGiveUpMs = 60_000;

/**
 * Starts the repeating tick for an interval in minutes and answers the function that stops it.
 * No timer runs outside the desktop host or while the interval is 0. A tick that is still waiting
 * for the host when the next one is due lets that one pass, so slow writes never pile up, unless it
 * is taken for lost.
 */
export function startAutoSave(
  minutes: number,
  tick: () => Promise<unknown> = autoSaveTick,
  host: boolean = inDesktopHost,
): () => void {
  const period = autoSavePeriodMs(minutes);
  if (!host || period === 0) return () => undefined;
  const giveUp = Math.max(tickGiveUpMs, 3 * period);
  // When the tick in flight began (0: none); a lost one is replaced, and only the latest clears it.
  let since = 0;
  const handle = setInterval(() => {
    // The page's own clock: a change of the system's clock must not hold ticks back.
    const now = performance.now();
    if (since !== 0 && now - since < giveUp) return;
    const mine = (since = now);
    void tick()
      .catch(() => undefined)
      .finally(() => {
        if (since === mine) since = 0;
      });
  }, period);
  return () => clearInterval(handle);
}

/** Reads the record left by a session that did not end in order and hands it to `offer`. */
export async function startupRecoveryPrompt(offer: (record: RecoveryRecord) => void): Promise<void> {
  let record: RecoveryRecord | null;
  try {
    record = await readRecovery();
  } catch {
    // An unreadable file (bad bytes, no permission) is no offer; it stays until the next clearing.
    return;
  }
  if (record) offer(record);
}

/**
 * Puts the recovered project in place of the current one, without the unsaved-changes question.
 * It counts as edited until saved, so the next tick keeps it and quitting asks first.
 */
export function restoreRecovery(record: RecoveryRecord, store: StoreLike = appStore): void {
  const project = parseProject(record.content);
  if (project.title === "" && record.path !== null) project.title = baseName(record.path);
  const s = store.getState();
  s.loadProject(project, record.path);
  s.forceDirty();
}

/** Drops the record; a failure leaves it for the next clearing. */
export async function discardRecovery(): Promise<void> {
  try {
    await clearRecovery();
  } catch {
    // The next tick with an unedited project removes it.
  }
}
