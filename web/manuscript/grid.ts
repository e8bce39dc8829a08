// The manuscript grid: 17 columns of 33 cells per page, kinsoku column breaking and page packing.
// The editor, the comparison pane and the print view all lay out through these functions, so a line
// breaks at the same places on screen and on paper. Offsets count UTF-16 code units.

import type { BlockType } from "../model/body";

/** The grid record. One default exists and nothing passes another. */
export interface ManuscriptMetrics {
  /** Size of one character cell on screen, in CSS px. */
  fontPx: number;
  /** Cells per column. */
  rows: number;
  /** Columns per page. */
  cols: number;
  /** Column pitch in cells: the text cell and the space beside it. */
  lineHeight: number;
}

export const defaultMetrics: ManuscriptMetrics = Object.freeze({ fontPx: 16, rows: 33, cols: 17, lineHeight: 2 });

/** Cells of the header band at the top of every column. */
export const headerCells = 3;
/** Cell between the header band and a line's first character. */
export const gapCells = 1;
/** Cells reserved for a speaker name. */
export const nameBaseCells = 3;
/** A scene heading's continuation columns begin this many cells lower. */
export const sceneHangCells = 1;
/** Cells from the column top to a line's first character, by line type. */
export const lineIndents: Readonly<Record<BlockType, number>> = Object.freeze({
  scene: headerCells + gapCells,
  action: 10,
  dialog: headerCells + gapCells + nameBaseCells + 1,
});

const m = defaultMetrics;
export const columnHeight = m.rows * m.fontPx;
export const pageWidth = m.cols * m.lineHeight * m.fontPx;
export const sheetPad = Math.round((16 / 150) * pageWidth);
export const sheetWidth = pageWidth + 2 * sheetPad;
export const sheetHeight = Math.round(sheetWidth * Math.SQRT2);
export const verticalMargin = Math.max(0, sheetHeight - columnHeight);
export const sheetMarginTop = Math.round((verticalMargin * 83) / 106);
export const sheetMarginBottom = verticalMargin - sheetMarginTop;
export const sheetGap = 28;
export const sheetPitch = sheetWidth + sheetGap;

/** Closing brackets, in the order of the kinsoku table. */
export const closingBrackets =
  ")]}\uFF63\uFF09\uFF3D\uFF5D\uFF60\u3015\u3009\u300B\u300D\u300F\u3011\u3019\u3017\u301B\u232A" +
  "\u2019\u201D\u301E\u301F\uFE18\uFE36\uFE38\uFE3A\uFE3C\uFE3E\uFE40\uFE42\uFE44\uFE48\uFE5A\uFE5C\uFE5E";

/** Characters that may not begin a column. */
export const lineStartProhibited =
  "\u3001\u3002\uFF0C\uFF0E\uFF64\uFF61" +
  closingBrackets +
  "\uFF01\uFF1F!?\u203C\u2047\u2048\u2049\uFE57\uFE56\u30FB\uFF1A\uFF1B:;\uFF65\u2010\u30A0\u2013\u301C\uFF5E\u30FC\uFF70" +
  "\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096" +
  "\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6" +
  "\uFF67\uFF68\uFF69\uFF6A\uFF6B\uFF6C\uFF6D\uFF6E\uFF6F" +
  "\u3005\u303B\u309D\u309E\u30FD\u30FE" +
  "\u00B0\u2032\u2033\u2103\u2030\uFF05%";

const enum Cls {
  Known = 1,
  Closing = 2,
  Prohibited = 4,
  Combining = 8,
}

// Class bits per BMP code unit, filled lazily: the breaker asks for the same few thousand units
// over and over, and a property-escape regex per character would dominate the scan.
const classTable = new Uint8Array(0x10000);
const combiningRe = /^[\p{Mn}\p{Me}]$/u;
for (const ch of closingBrackets) classTable[ch.charCodeAt(0)] |= Cls.Closing;
for (const ch of lineStartProhibited) classTable[ch.charCodeAt(0)] |= Cls.Prohibited;

function classOf(unit: number): number {
  let c = classTable[unit];
  if (!(c & Cls.Known)) {
    // A lone surrogate is category Cs, never a mark.
    if (combiningRe.test(String.fromCharCode(unit))) c |= Cls.Combining;
    c |= Cls.Known;
    classTable[unit] = c;
  }
  return c;
}

function unitClass(ch: string | undefined): number {
  return ch === undefined || ch.length === 0 ? 0 : classOf(ch.charCodeAt(0));
}

/** Whether one code unit is a closing bracket; a missing character is in no class. */
export function isClosingBracket(ch: string | undefined): boolean {
  return (unitClass(ch) & Cls.Closing) !== 0;
}

/** Whether one code unit may not begin a column. */
export function isLineStartProhibited(ch: string | undefined): boolean {
  return (unitClass(ch) & Cls.Prohibited) !== 0;
}

/** Whether one code unit is a nonspacing or enclosing mark. */
export function isCombiningMark(ch: string | undefined): boolean {
  return (unitClass(ch) & Cls.Combining) !== 0;
}

function unitCells(unit: number): number {
  if (unit < 128) return 0.5;
  return classOf(unit) & Cls.Combining ? 0 : 1;
}

/** Cells one code unit takes: 0 for a combining mark, 0.5 for ASCII, 1 otherwise. */
export function charCells(unit: string): number {
  return unit.length === 0 ? 0 : unitCells(unit.charCodeAt(0));
}

/** Number of code points of a text (a surrogate pair counts once). */
export function codePoints(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
      const d = text.charCodeAt(i + 1);
      if (d >= 0xdc00 && d <= 0xdfff) i++;
    }
    n++;
  }
  return n;
}

/** Cells a speaker name occupies: at least the three reserved cells, else one per code point. */
export function nameCells(name: string): number {
  return Math.max(nameBaseCells, codePoints(name));
}

/** Cells by which a long speaker name pushes the speech down in its first column. */
export function nameExtraCells(name: string): number {
  return Math.max(0, nameCells(name) - nameBaseCells);
}

/** Cells of a full column of the given line type. */
export function baseCapacity(type: BlockType, metrics: ManuscriptMetrics = defaultMetrics): number {
  return Math.max(1, metrics.rows - lineIndents[type]);
}

/** Cells per column index for a line type; `reduce` shortens a dialogue's first column. */
export function columnCapacity(
  type: BlockType,
  metrics: ManuscriptMetrics = defaultMetrics,
  reduce = 0,
): (col: number) => number {
  const base = baseCapacity(type, metrics);
  if (type === "scene") return (col) => (col === 0 ? base : base - sceneHangCells);
  const first = base - reduce;
  return (col) => (col === 0 ? first : base);
}

function isHigh(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}
function isLow(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

/**
 * Offsets at which each continuation column starts, strictly increasing, each inside the text.
 * Prohibited characters hang at the foot of a full column; `ranges` ([start, end) pairs) are never
 * split; a combining mark never begins a column, and neither does the second half of a surrogate pair.
 */
export function breakColumns(
  text: string,
  capacity: (col: number) => number,
  ranges: readonly (readonly [number, number])[] = [],
): number[] {
  const out: number[] = [];
  const len = text.length;
  let k = 0;
  let s = 0;
  let w = 0;
  let cap = capacity(0);
  let i = 0;
  while (i < len) {
    w += unitCells(text.charCodeAt(i));
    if (w < cap) {
      i++;
      continue;
    }
    let e = i;
    if (i + 1 < len && classOf(text.charCodeAt(i + 1)) & Cls.Prohibited) {
      let j = i + 1;
      while (j + 1 < len && classOf(text.charCodeAt(j + 1)) & Cls.Closing) j++;
      e = j + 1 < len && classOf(text.charCodeAt(j + 1)) & Cls.Prohibited ? i - 1 : j;
    }
    if (e < s) e = s;
    let b = e + 1;
    for (const [a, z] of ranges) {
      if (a < b && b < z) {
        b = a > s ? a : z;
        break;
      }
    }
    e = b - 1;
    for (;;) {
      const next = e + 1 < len ? text.charCodeAt(e + 1) : -1;
      if (next < 0) break;
      if (next >= 128 && classOf(next) & Cls.Combining) e++;
      else if (isLow(next) && e >= 0 && isHigh(text.charCodeAt(e))) e++;
      else break;
    }
    if (e + 1 < len) out.push(e + 1);
    k++;
    s = e + 1;
    w = 0;
    cap = capacity(k);
    i = s;
  }
  return out;
}

/** Columns a line needs: its breaks plus one; an empty text needs one column. */
export function columnsNeeded(
  text: string,
  type: BlockType,
  metrics: ManuscriptMetrics = defaultMetrics,
  reduce = 0,
  ranges: readonly (readonly [number, number])[] = [],
): number {
  return breakColumns(text, columnCapacity(type, metrics, reduce), ranges).length + 1;
}

/** One line to pack: the columns it needs and whether it may continue on the next page. */
export interface PackItem {
  cols: number;
  splittable: boolean;
}

/** The part of one line that lies on a page. */
export interface PagePiece {
  /** The item's position in the input. */
  index: number;
  /** First column of the line on this page, 0-based. */
  startCol: number;
  /** How many of its columns lie on this page. */
  cols: number;
}

/** Packs lines into pages of `cols` columns; never empty. */
export function packPages(items: readonly PackItem[], metrics: ManuscriptMetrics = defaultMetrics): PagePiece[][] {
  const per = metrics.cols;
  const pages: PagePiece[][] = [[]];
  let page = pages[0];
  let u = 0;
  const open = () => {
    page = [];
    pages.push(page);
    u = 0;
  };
  for (let index = 0; index < items.length; index++) {
    const item = items[index];
    if (u >= per) open();
    if (u + item.cols > per && !item.splittable) {
      if (page.length > 0) open();
      page.push({ index, startCol: 0, cols: item.cols });
      u = item.cols;
      continue;
    }
    let start = 0;
    let rest = item.cols;
    while (u + rest > per) {
      const take = per - u;
      page.push({ index, startCol: start, cols: take });
      start += take;
      rest -= take;
      open();
    }
    page.push({ index, startCol: start, cols: rest });
    u += rest;
  }
  return pages;
}

/** Editor width for a page count: from the first page's text to the left edge of the last sheet. */
export function editorWidthForPages(pageCount: number): number {
  const n = Math.max(1, pageCount);
  return Math.ceil(n * sheetWidth + (n - 1) * sheetGap - sheetPad);
}

/** Custom properties that carry the grid into the stylesheet. */
export function manuscriptCssVars(metrics: ManuscriptMetrics = defaultMetrics): Record<string, string> {
  const colH = metrics.rows * metrics.fontPx;
  const pageW = metrics.cols * metrics.lineHeight * metrics.fontPx;
  const pad = Math.round((16 / 150) * pageW);
  const sheetW = pageW + 2 * pad;
  const vm = Math.max(0, Math.round(sheetW * Math.SQRT2) - colH);
  const top = Math.round((vm * 83) / 106);
  return {
    "--qrl-font": `${metrics.fontPx}px`,
    "--qrl-lh": `${metrics.lineHeight}`,
    "--qrl-col-h": `${colH}px`,
    "--qrl-page-w": `${pageW}px`,
    "--qrl-pad": `${pad}px`,
    "--qrl-margin-top": `${top}px`,
    "--qrl-margin-bottom": `${vm - top}px`,
    "--qrl-indent-scene": `${lineIndents.scene}`,
    "--qrl-indent-action": `${lineIndents.action}`,
    "--qrl-indent-dialog": `${lineIndents.dialog}`,
    "--qrl-name-base": `${nameBaseCells}`,
    "--qrl-header": `${headerCells}`,
    "--qrl-gap": `${gapCells}`,
    "--qrl-scene-hang": `${sceneHangCells}`,
    "--qrl-sheet-gap": `${sheetGap}px`,
  };
}
