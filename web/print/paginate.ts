// What stands on each printed page and where each page lands on a sheet. Pages are packed with the
// editor's own breaker and packer, so a column that breaks on screen breaks the same way on paper.

import { type Block, type Run, type SceneVariant, decodeBody, numberScenes, runTcyRanges } from "../model/body";
import type { CastSheetPage } from "../model/castSheet";
import {
  breakColumns,
  columnCapacity,
  columnsNeeded,
  defaultMetrics,
  nameExtraCells,
  packPages,
} from "../manuscript/grid";
import type { BlockType } from "../model/body";
import { pageWidthMm, printPageMm, type SheetSpec } from "./layouts";

/** One column-line of a printed manuscript page. */
export interface PrintPageEntry {
  block: Block;
  /** The entry continues a line begun on an earlier page. */
  contBefore: boolean;
  /** The line goes on on a later page. */
  contAfter: boolean;
}

export type PrintPage = PrintPageEntry[];

export type PrintSlot =
  | { kind: "cover"; index: number }
  | { kind: "blank"; index: number }
  | { kind: "cast"; page: CastSheetPage; index: number }
  | { kind: "body"; page: PrintPage; index: number };

const emptyAction = (): PrintPageEntry => ({ block: { type: "action", text: "" }, contBefore: false, contAfter: false });

function lineTypeOf(block: Block): BlockType {
  return block.type === "scene" ? "scene" : block.type === "dialog" ? "dialog" : "action";
}

/** Cells a dialogue's speaker name takes from its first column; 0 for other lines. */
function reduceOf(block: Block): number {
  return block.type === "dialog" ? nameExtraCells(block.character ?? "") : 0;
}

/** The runs' overlap with [start, stop), each kept with its marks, colour and reading. */
export function sliceRuns(runs: readonly Run[] | undefined, start: number, stop: number): Run[] | undefined {
  if (!runs) return undefined;
  const out: Run[] = [];
  let pos = 0;
  for (const run of runs) {
    const from = Math.max(start, pos);
    const to = Math.min(stop, pos + run.text.length);
    if (from < to) out.push({ ...run, text: run.text.slice(from - pos, to - pos) });
    pos += run.text.length;
  }
  return out;
}

/** A whole line as one entry. */
export function wholePrintEntry(block: Block): PrintPageEntry {
  return { block, contBefore: false, contAfter: false };
}

/** The page's entries followed by empty action columns up to a full page. */
export function padPrintPage(entries: readonly PrintPageEntry[], usedColumns: number): PrintPage {
  const out = [...entries];
  for (let c = usedColumns; c < defaultMetrics.cols; c++) out.push(emptyAction());
  return out;
}

/** The body text as printed pages of 17 columns each; never empty. */
export function paginateForPrint(text: string): PrintPage[] {
  const blocks = decodeBody(text);
  if (blocks.length === 0) return [padPrintPage([], 0)];
  const lines = blocks.map((block) => {
    const type = lineTypeOf(block);
    const reduce = reduceOf(block);
    const ranges = runTcyRanges(block.runs);
    const need = columnsNeeded(block.text, type, defaultMetrics, reduce, ranges);
    return { block, type, reduce, ranges, need };
  });
  const pages = packPages(lines.map((l) => ({ cols: l.need, splittable: l.type !== "scene" && l.need > 1 })));
  return pages.map((pieces) => {
    let used = 0;
    const entries = pieces.map((piece): PrintPageEntry => {
      used += piece.cols;
      const line = lines[piece.index];
      if (piece.startCol === 0 && piece.cols === line.need) return wholePrintEntry(line.block);
      const breaks = breakColumns(line.block.text, columnCapacity(line.type, defaultMetrics, line.reduce), line.ranges);
      const start = piece.startCol === 0 ? 0 : breaks[piece.startCol - 1];
      const end = piece.startCol + piece.cols;
      const stop = end >= line.need ? line.block.text.length : breaks[end - 1];
      const block: Block = { ...line.block, text: line.block.text.slice(start, stop) };
      const runs = sliceRuns(line.block.runs, start, stop);
      if (runs) block.runs = runs;
      else delete block.runs;
      return { block, contBefore: start > 0, contAfter: stop < line.block.text.length };
    });
    return padPrintPage(entries, used);
  });
}

/** The scene labels of every scene entry, in page order (a heading never splits, so each appears once). */
export function printSceneLabels(pages: readonly PrintPage[]): string[] {
  const variants: SceneVariant[] = [];
  for (const page of pages) {
    for (const e of page) if (e.block.type === "scene") variants.push(e.block.variant ?? "normal");
  }
  return numberScenes(variants);
}

/** One text per page: the scene carried over from earlier pages, then the scenes that begin on it, joined by "、". */
export function printPageSceneLabels(pages: readonly PrintPage[]): string[] {
  const labels = printSceneLabels(pages);
  let k = 0;
  let carried = "";
  return pages.map((page) => {
    const set = new Set<string>();
    if (carried !== "") set.add(carried);
    for (const e of page) {
      if (e.block.type !== "scene") continue;
      const label = labels[k++];
      if (label !== "") {
        set.add(label);
        carried = label;
      }
    }
    return [...set].join("、");
  });
}

/** Cover, blank, cast pages, blank, body: the manuscript always starts on an even slot. */
export function printSequence(
  pages: readonly PrintPage[],
  castPages: readonly CastSheetPage[],
  includeCover: boolean,
  includeCast: boolean,
): PrintSlot[] {
  const seq: PrintSlot[] = [];
  let blanks = 0;
  const blank = () => seq.push({ kind: "blank", index: blanks++ });
  if (includeCover) seq.push({ kind: "cover", index: 0 });
  if (includeCast && castPages.length > 0) {
    if (seq.length % 2 === 1) blank();
    castPages.forEach((page, index) => seq.push({ kind: "cast", page, index }));
  }
  if (seq.length % 2 === 1) blank();
  pages.forEach((page, index) => seq.push({ kind: "body", page, index }));
  return seq;
}

/** How a manuscript page sits on its sheet: none on one-up sheets. */
export type PageRole = "right" | "left" | "solo" | null;

export interface PlacedSlot {
  slot: PrintSlot;
  /** Millimetres on the sheet, before the page's own scale. */
  left: number;
  top: number;
  width: number;
  role: PageRole;
}

export interface PlacedSheet {
  slots: PlacedSlot[];
  /** Two-up sheets holding only manuscript pages carry one header over their pages. */
  spread: { left: number; right: number; top: number; fontSize: number } | null;
}

/** Cuts the sequence into sheets and places every slot; slot 0 is the right-hand one. */
export function placeSheets(seq: readonly PrintSlot[], spec: SheetSpec): PlacedSheet[] {
  const s = spec.scale;
  const q = (spec.sheetH - printPageMm.h * s) / 2;
  const sheets: PlacedSheet[] = [];
  for (let i = 0; i < seq.length; i += spec.perSheet) {
    const slots = seq.slice(i, i + spec.perSheet);
    const spreadSheet = spec.perSheet === 2 && slots.every((x) => x.kind === "body");
    const full = spreadSheet && slots.length === 2;
    const w = full ? pageWidthMm - printPageMm.side : pageWidthMm;
    const k = (spec.sheetW - spec.perSheet * w * s) / 2;
    const placed = slots.map((slot, t): PlacedSlot => ({
      slot,
      left: k + (spec.perSheet - 1 - t) * w * s,
      top: q,
      width: w,
      role: !spreadSheet ? null : !full ? "solo" : t === 0 ? "right" : "left",
    }));
    const spread = spreadSheet
      ? {
          left: k + (spec.perSheet - slots.length) * w * s + printPageMm.side * s,
          right: spec.sheetW - (k + spec.perSheet * w * s) + printPageMm.side * s,
          top: q + 8 * s,
          fontSize: 3.2 * s,
        }
      : null;
    sheets.push({ slots: placed, spread });
  }
  return sheets;
}

/** "－n－" on one-up layouts, "－sheet－n－" on two-up ones, for body index i. */
export function pageFooterText(i: number, perSheet: number): string {
  const n = i + 1;
  return perSheet === 2 ? `－${Math.floor(i / 2) + 1}－${n}－` : `－${n}－`;
}

/** The labels of a sheet's pages, each once, in order. */
export function spreadLabels(labels: readonly string[]): string {
  const seen: string[] = [];
  for (const text of labels) {
    for (const part of text.split("、")) if (part !== "" && !seen.includes(part)) seen.push(part);
  }
  return seen.join("、");
}
