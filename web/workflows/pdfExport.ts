// The PDF export from the page's side: ask for the file, show the print view, measure its sheets and
// hand them to the host, which renders, merges and writes the file.

import { flushSync } from "react-dom";
import { exportPdf, type PdfMeta, type SheetRect } from "../bridge/pdf";
import { translateNow } from "../store/translate";
import { appStore } from "../store";
import { pdfLayouts, type PdfLayoutId } from "../print/layouts";
import { askPdfSavePath, errorText, exportBaseName, showError } from "./fileDialogs";

const pad2 = (n: number) => String(n).padStart(2, "0");

/** The moment in local time as ISO 8601 with offset and as a PDF date string. */
export function pdfDateStrings(date: Date): { iso: string; pdf: string } {
  const offset = -date.getTimezoneOffset();
  const sign = offset >= 0 ? "+" : "-";
  const oh = pad2(Math.floor(Math.abs(offset) / 60));
  const om = pad2(Math.abs(offset) % 60);
  const y = String(date.getFullYear());
  const mo = pad2(date.getMonth() + 1);
  const d = pad2(date.getDate());
  const h = pad2(date.getHours());
  const mi = pad2(date.getMinutes());
  const s = pad2(date.getSeconds());
  return {
    iso: `${y}-${mo}-${d}T${h}:${mi}:${s}${sign}${oh}:${om}`,
    pdf: `D:${y}${mo}${d}${h}${mi}${s}${sign}${oh}'${om}'`,
  };
}

const trimmedOrNull = (v: string | null | undefined): string | null => {
  const t = (v ?? "").trim();
  return t === "" ? null : t;
};

/** The metadata record for a title, an author and a moment. */
export function pdfMeta(title: string | null | undefined, author: string | null | undefined, now: Date): PdfMeta {
  const { iso, pdf } = pdfDateStrings(now);
  return { title: trimmedOrNull(title), author: trimmedOrNull(author), dateIso: iso, datePdf: pdf };
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Every sheet's rectangle in document order, measured at scroll origin. */
export function measureSheets(root: ParentNode = document): SheetRect[] {
  return [...root.querySelectorAll(".qrl-pdf-sheet")].map((el) => {
    const r = el.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
}

/** Where an export spends its time, in milliseconds (read by the benchmark). */
export interface PdfExportTimings {
  sheets: number;
  /** Rendering the print view until the second frame, and measuring it. */
  build: number;
  /** The host's answer: printing, merging and writing. */
  host: number;
  total: number;
}

let lastTimings: PdfExportTimings | null = null;

/** The split of the last finished export, or null. */
export function lastPdfExportTimings(): PdfExportTimings | null {
  return lastTimings;
}

let running = false;

/**
 * Exports the script as a PDF in the given layout. A cancelled file dialog changes nothing; a
 * failure shows "PDF出力エラー" and leaves the editor as it was; the print view goes away in every case.
 */
export async function runPdfExport(layoutId: PdfLayoutId, includeCover: boolean, includeCast: boolean): Promise<void> {
  // One export at a time: the print view and the host's print job belong to one export.
  if (running) return;
  running = true;
  try {
    const path = await askPdfSavePath(exportBaseName());
    if (path === null) return;
    await exportToPath(path, layoutId, includeCover, includeCast);
  } finally {
    running = false;
  }
}

/** The export after the file was chosen. */
async function exportToPath(path: string, layoutId: PdfLayoutId, includeCover: boolean, includeCast: boolean): Promise<void> {
  const store = appStore.getState();
  const spec = pdfLayouts[layoutId] ?? pdfLayouts.b5;
  store.setPdfLayout(layoutId);
  store.setExportCover(includeCover);
  store.setExportCast(includeCast);
  const t0 = performance.now();
  let failure: string | null = null;
  try {
    // The sheets must be in the document when this returns.
    flushSync(() => appStore.getState().setExporting(true));
    await nextFrame();
    await nextFrame();
    window.scrollTo(0, 0);
    const rects = measureSheets();
    const rootStyle = document.documentElement.style;
    rootStyle.setProperty("--qrl-sheet-w", `${spec.sheetW}mm`);
    rootStyle.setProperty("--qrl-sheet-h", `${spec.sheetH}mm`);
    const s = appStore.getState();
    const meta = pdfMeta(s.title, s.author, new Date());
    const t1 = performance.now();
    await exportPdf({ path, rects, sheet: [spec.sheetW, spec.sheetH], meta });
    const t2 = performance.now();
    lastTimings = { sheets: rects.length, build: t1 - t0, host: t2 - t1, total: t2 - t0 };
  } catch (e) {
    failure = errorText(e);
  } finally {
    appStore.getState().setExporting(false);
  }
  // The editor is back behind the message.
  if (failure !== null) await showError(translateNow("PDF出力エラー"), failure);
}

declare global {
  interface Window {
    __qrlPdfExport?: { run: typeof runPdfExport; timings: typeof lastPdfExportTimings };
  }
}

// The benchmark drives the export from WebDriver, as the export dialog would.
if (typeof navigator !== "undefined" && navigator.webdriver === true) {
  window.__qrlPdfExport = { run: runPdfExport, timings: lastPdfExportTimings };
}
