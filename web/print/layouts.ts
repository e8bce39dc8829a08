// Paper layouts of the printed script and the lengths of a printed manuscript page, in millimetres.
// A manuscript page is always laid out on a B5 page (182 × 257 mm) and scaled onto the sheet.

import { manuscriptCssVars } from "../manuscript/grid";
import type { PdfLayoutId } from "../store";

export type { PdfLayoutId } from "../store";

/** One paper layout: the sheet in millimetres, manuscript pages per sheet and the page's scale on it. */
export interface SheetSpec {
  sheetW: number;
  sheetH: number;
  perSheet: 1 | 2;
  scale: number;
}

export const pageWidthMm = 182;
export const pageHeightMm = 257;

/** Page size, top and bottom margins, side margin and the width of the edge strips. */
export const printPageMm = Object.freeze({ w: 182, h: 257, top: 83, bottom: 23, side: 16, edge: 3 });
export const printHeaderTopMm = 8;
export const printHeaderFontMm = 3.2;
export const printTextWidthMm = printPageMm.w - 2 * printPageMm.side;
export const printColumnHeightMm = printPageMm.h - printPageMm.top - printPageMm.bottom;

export const pdfLayouts: Readonly<Record<PdfLayoutId, SheetSpec>> = Object.freeze({
  b5: { sheetW: 182, sheetH: 257, perSheet: 1, scale: 1 },
  a4: { sheetW: 210, sheetH: 297, perSheet: 1, scale: Math.min(210 / 182, 297 / 257) },
  "a4-2up": { sheetW: 297, sheetH: 210, perSheet: 2, scale: Math.min(297 / (2 * 182), 210 / 257) },
  "b4-2up": { sheetW: 364, sheetH: 257, perSheet: 2, scale: 1 },
});

/** The page-layout choices of the export dialog, in order; labels are translation keys. */
export const pdfLayoutChoices: ReadonlyArray<{ id: PdfLayoutId; label: string }> = Object.freeze([
  { id: "b5", label: "B5・縦\u30001ページ" },
  { id: "a4", label: "A4・縦\u30001ページ" },
  { id: "a4-2up", label: "A4・横\u30002ページ" },
  { id: "b4-2up", label: "B4・横\u30002ページ" },
]);

export function isPdfLayoutId(id: unknown): id is PdfLayoutId {
  return typeof id === "string" && Object.prototype.hasOwnProperty.call(pdfLayouts, id);
}

/** The custom properties of the print root: the screen grid's, with the page lengths in millimetres. */
export function printVariables(): Record<string, string> {
  return printPageVariables(1);
}

/** The page lengths of a manuscript page laid out at `scale` times its size. */
export function printPageVariables(scale: number): Record<string, string> {
  const cells = 33;
  const cols = 17;
  const mm = (v: number) => `${v * scale}mm`;
  return {
    ...manuscriptCssVars(),
    "--qrl-s": `${scale}`,
    "--qrl-pg-top": mm(printPageMm.top),
    "--qrl-pg-bottom": mm(printPageMm.bottom),
    "--qrl-pg-side": mm(printPageMm.side),
    "--qrl-edge": mm(printPageMm.edge),
    "--qrl-font": mm(printColumnHeightMm / cells),
    "--qrl-col-h": mm(printColumnHeightMm),
    "--qrl-page-w": mm(printTextWidthMm),
    "--qrl-lh": `${(printTextWidthMm * cells) / (cols * printColumnHeightMm)}`,
    "--qrl-scene-pad": mm(1.5),
  };
}
