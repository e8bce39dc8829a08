// The Word and text exports chosen in the export dialog: ask for a path, build the whole file in memory, hand it
// to the host in one call (which writes through a temporary file and a rename), and report any failure.
// The host, the dialogs and the store come in as `ExportServices`, so the flow runs the same in tests.

import type { CastSheet } from "../model/castSheet";
import type { CastMember, Cover } from "../model/records";
import { allSuffixes } from "../model/records";
import { castSheetToRuns } from "./castLines";
import { plainTextExport } from "./plainTextExport";
import { buildWordDocument } from "./wordDocument";
import type { WordExportOptions } from "./wordOptions";

/** What an export reads from the open project, once, when it starts. */
export interface ExportSource {
  text: string;
  title: string | null;
  cover: Cover;
  cast: CastMember[];
  castSheet: CastSheet;
  characterSuffixes: string[];
}

/** Everything the export flows need from the window, the store and the host. */
export interface ExportServices {
  /** Closes the export dialog. */
  closeDialog(): void;
  /** The project as it is now. */
  readSource(): ExportSource;
  /** The proposed file name without extension. */
  exportBaseName(): string;
  /** The Word save dialog proposing base + ".docx"; null when cancelled. */
  askDocxSavePath(base: string): Promise<string | null>;
  /** The text save dialog proposing base + ".txt"; null when cancelled. */
  askTextSavePath(base: string): Promise<string | null>;
  /** Writes the bytes as the whole file. */
  writeByteFile(path: string, bytes: Uint8Array): Promise<void>;
  /** Writes the text (UTF-8) as the whole file. */
  writeTextFile(path: string, text: string): Promise<void>;
  /** The message key in the current interface language. */
  translate(key: string): string;
  /** An error message box; completes when it is closed. */
  showError(title: string, message: string): Promise<void>;
}

/** The title of the error dialog of both exports. */
export const exportErrorTitle = "書き出しエラー";

/** A failure as the error dialog shows it: the host's text as it is, the page's own errors as "Error: …". */
function failureText(e: unknown): string {
  return typeof e === "string" ? e : String(e);
}

async function reportFailure(services: ExportServices, e: unknown): Promise<void> {
  await services.showError(services.translate(exportErrorTitle), failureText(e));
}

/** The Word export: dialog closed, path asked, document built whole, then written; a cancel ends it silently. */
export async function runWordExport(
  services: ExportServices,
  options: WordExportOptions,
  includeCover: boolean,
  includeCast: boolean,
): Promise<void> {
  services.closeDialog();
  // Read before the first wait: edits made while the save dialog is open are not part of this export.
  const source = services.readSource();
  try {
    const path = await services.askDocxSavePath(services.exportBaseName());
    if (path === null) return;
    const castLines = includeCast ? castSheetToRuns(source.castSheet, source.cast, allSuffixes(source.characterSuffixes)) : [];
    const bytes = buildWordDocument(source.text, source.title ?? "", options, includeCover ? source.cover : undefined, castLines);
    await services.writeByteFile(path, bytes);
  } catch (e) {
    await reportFailure(services, e);
  }
}

/** The plain-text export of the body. */
export async function runTextExport(services: ExportServices): Promise<void> {
  services.closeDialog();
  const { text } = services.readSource();
  try {
    const path = await services.askTextSavePath(services.exportBaseName());
    if (path === null) return;
    await services.writeTextFile(path, plainTextExport(text));
  } catch (e) {
    await reportFailure(services, e);
  }
}
