// The host's store of the one recovery record ("recovery.json"), as text.
import { invoke } from "./host";

/** Replaces the stored record with `content`. */
export async function writeRecoveryText(content: string): Promise<void> {
  await invoke("recovery_write", { content });
}

/** The stored record's text; null when there is none. */
export function readRecoveryText(): Promise<string | null> {
  return invoke<string | null>("recovery_read");
}

/** Removes the stored record. */
export async function clearRecoveryText(): Promise<void> {
  await invoke("recovery_clear");
}
