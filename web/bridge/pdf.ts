// The host's PDF export: renders each sheet rectangle of this window's page to one PDF page.
import { invoke } from "./host";

/** One sheet's rectangle [left, top, width, height] in CSS pixels at scroll origin. */
export type SheetRect = [number, number, number, number];

/** The document metadata the host writes into the PDF. */
export interface PdfMeta {
  title: string | null;
  author: string | null;
  dateIso: string;
  datePdf: string;
}

export interface ExportPdfArgs {
  path: string;
  rects: SheetRect[];
  /** The sheet size in millimetres. */
  sheet: [number, number] | null;
  meta: PdfMeta;
}

/** Writes the PDF; rejects with the host's error text. */
export async function exportPdf(args: ExportPdfArgs): Promise<void> {
  await invoke("export_pdf", { ...args });
}
