// The auto-saved recovery record, kept by the host in "recovery.json". Outside the desktop host
// every function does nothing.
import { inDesktopHost } from "../bridge/host";
import { clearRecoveryText, readRecoveryText, writeRecoveryText } from "../bridge/recovery";

/** Unsaved work as the auto-save tick wrote it. */
export interface RecoveryRecord {
  /** The project file's path at the time, or null for a project never opened or saved. */
  path: string | null;
  /** The whole project as project-file text. */
  content: string;
  /** Milliseconds since the epoch. */
  savedAt: number;
}

/** Hands the record to the host, which replaces any earlier one. */
export async function writeRecovery(record: RecoveryRecord): Promise<void> {
  if (!inDesktopHost) return;
  // Key order is part of the stored form.
  const json = JSON.stringify({ path: record.path, content: record.content, savedAt: record.savedAt });
  await writeRecoveryText(json);
}

/** The stored record, or null when there is none or it cannot be read as one. */
export async function readRecovery(): Promise<RecoveryRecord | null> {
  if (!inDesktopHost) return null;
  const text = await readRecoveryText();
  return parseRecoveryRecord(text);
}

/** Removes the stored record. */
export async function clearRecovery(): Promise<void> {
  if (!inDesktopHost) return;
  await clearRecoveryText();
}

/** Reads the record's text; null for nothing, bad JSON or a record without text content. */
export function parseRecoveryRecord(text: string | null | undefined): RecoveryRecord | null {
  if (typeof text !== "string" || text === "") return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.content !== "string") return null;
  const savedAt = Number(v.savedAt);
  return {
    path: typeof v.path === "string" ? v.path : null,
    content: v.content,
    savedAt: Number.isFinite(savedAt) ? savedAt : 0,
  };
}
