// The Word and text exports of the export dialog, on the real store, dialogs and host.
import { writeByteFile } from "../bridge/files";
import { type ExportServices, runTextExport, runWordExport } from "../interchange/exportHandlers";
import type { WordExportOptions } from "../interchange/wordOptions";
import { appStore } from "../store";
import { translateNow } from "../store/translate";
import { askDocxSavePath, askTextSavePath, exportBaseName, showError, writeTextToPath } from "./fileDialogs";

function services(closeDialog: () => void): ExportServices {
  return {
    closeDialog,
    readSource: () => appStore.getState(),
    exportBaseName,
    askDocxSavePath,
    askTextSavePath,
    writeByteFile,
    writeTextFile: writeTextToPath,
    translate: (key) => translateNow(key),
    showError,
  };
}

/** Word export with the dialog's layout and choices; the dialog is closed first. */
export function exportWordDocument(
  closeDialog: () => void,
  options: WordExportOptions,
  includeCover: boolean,
  includeCast: boolean,
): Promise<void> {
  const cast = includeCast && appStore.getState().castSheet.pages.length > 0;
  return runWordExport(services(closeDialog), options, includeCover, cast);
}

/** Plain-text export; the dialog is closed first. */
export function exportPlainText(closeDialog: () => void): Promise<void> {
  return runTextExport(services(closeDialog));
}
