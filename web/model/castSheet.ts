// The cast sheet (人物表): pages of character columns and information rows, with their pure edits and reader.
// Every operation returns a new sheet and leaves its input untouched.

/** What a row of the cast sheet shows. */
export type CastSheetRowKind = "name" | "age" | "note" | "actor" | "empty";

/** The sides of one cell's border. */
export interface CellBorder {
  top: boolean;
  right: boolean;
  bottom: boolean;
  left: boolean;
}

export type BorderSide = keyof CellBorder;

/** One page of the cast sheet. */
export interface CastSheetPage {
  /** One entry per column (column 0 is drawn rightmost); null is an empty column. */
  columns: Array<string | null>;
  rows: CastSheetRowKind[];
  /** Relative heights, one per row. */
  rowHeights: number[];
  /** Per row, per column; drawing and toggling use column 0 of each row. */
  borders: CellBorder[][];
  /** Per row, per column: full-width spaces before the cell's text. */
  indents: number[][];
  /** "row,col" → blank cells before each character of the name; an entry exists only while some value is above 0. */
  nameGaps?: Record<string, number[]>;
}

/** The printable cast sheet; with no pages it behaves as one default page and is not written to files. */
export interface CastSheet {
  pages: CastSheetPage[];
}

export const maxSheetColumns = 30;
export const maxSheetRows = 20;
/** Pages enough for far more characters than a script has; more would only let a small file grow huge when written back. */
export const maxSheetPages = 100;

const rowKindSet: readonly CastSheetRowKind[] = ["name", "age", "note", "actor", "empty"];

/** The row kinds offered in the row menu, with their Japanese labels (translated through the message table). */
export const castSheetRowKinds: ReadonlyArray<{ kind: CastSheetRowKind; label: string }> = Object.freeze([
  { kind: "name", label: "名前" },
  { kind: "age", label: "年齢" },
  { kind: "note", label: "設定" },
  { kind: "actor", label: "俳優" },
]);

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

function clampInt(n: number, min: number, max: number, fallback: number): number {
  if (!Number.isFinite(n)) return fallback;
  return Math.min(max, Math.max(min, Math.floor(n)));
}

function wholeAtLeastZero(n: number): number {
  return Number.isFinite(n) ? Math.max(0, Math.floor(n)) : 0;
}

/** The default border of a cell in row r of a page with `rowCount` rows. */
export function defaultCellBorder(r: number, rowCount: number): CellBorder {
  return { top: r === 0, right: true, bottom: r === rowCount - 1, left: true };
}

/** The default indent of a cell in row r. */
export function defaultIndent(r: number): number {
  return r === 0 ? 1 : 0;
}

function defaultFrame(rowCount: number, colCount: number): CellBorder[][] {
  return Array.from({ length: rowCount }, (_, r) =>
    Array.from({ length: colCount }, () => defaultCellBorder(r, rowCount)),
  );
}

/** A fresh default page: 10 empty columns, rows name/age/note of heights 4, 1, 5, the default frame. */
export function newDefaultSheetPage(): CastSheetPage {
  const rows: CastSheetRowKind[] = ["name", "age", "note"];
  return {
    columns: Array.from({ length: 10 }, () => null),
    rows,
    rowHeights: [4, 1, 5],
    borders: defaultFrame(3, 10),
    indents: rows.map((_, r) => Array.from({ length: 10 }, () => defaultIndent(r))),
  };
}

/** The default page; frozen, copy it (`newDefaultSheetPage`) to build on it. */
export const defaultSheetPage: CastSheetPage = (() => {
  const page = newDefaultSheetPage();
  page.borders.forEach((row) => row.forEach((b) => Object.freeze(b)));
  [page.columns, page.rows, page.rowHeights, page.borders, page.indents, ...page.borders, ...page.indents].forEach(
    (a) => Object.freeze(a),
  );
  return Object.freeze(page);
})();

/** A deep copy of a page. */
export function copySheetPage(page: CastSheetPage): CastSheetPage {
  const out: CastSheetPage = {
    columns: [...page.columns],
    rows: [...page.rows],
    rowHeights: [...page.rowHeights],
    borders: page.borders.map((row) => row.map((b) => ({ ...b }))),
    indents: page.indents.map((row) => [...row]),
  };
  if (page.nameGaps) {
    out.nameGaps = {};
    for (const [k, v] of Object.entries(page.nameGaps)) out.nameGaps[k] = [...v];
  }
  return out;
}

/** The sheet's pages, or one default page when it has none. */
export function sheetPages(sheet: CastSheet): CastSheetPage[] {
  return sheet.pages.length > 0 ? sheet.pages : [newDefaultSheetPage()];
}

/** A sheet with no pages. */
export function emptyCastSheet(): CastSheet {
  return { pages: [] };
}

/** A deep copy of a sheet. */
export function cloneCastSheet(sheet: CastSheet): CastSheet {
  return { pages: sheet.pages.map(copySheetPage) };
}

/** Page i replaced by `change` applied to a copy of it (the change may edit the copy or return a new page). */
export function updateSheetPage(
  sheet: CastSheet,
  i: number,
  change: (page: CastSheetPage) => CastSheetPage | void,
): CastSheet {
  const pages = sheetPages(sheet);
  if (!Number.isInteger(i) || i < 0 || i >= pages.length) return sheet;
  const copy = copySheetPage(pages[i]);
  const next = change(copy) ?? copy;
  return { pages: pages.map((p, k) => (k === i ? next : p)) };
}

function mapPages(sheet: CastSheet, change: (page: CastSheetPage) => CastSheetPage): CastSheet {
  return { pages: sheetPages(sheet).map((p) => change(copySheetPage(p))) };
}

/** A page appended: a copy of page 0 with every column emptied. */
export function addSheetPage(sheet: CastSheet): CastSheet {
  const pages = sheetPages(sheet);
  if (pages.length >= maxSheetPages) return sheet;
  const page = copySheetPage(pages[0]);
  page.columns = page.columns.map(() => null);
  return { pages: [...pages, page] };
}

/** Page i removed; page 0 is never removed and an index past the last page changes nothing. */
export function deleteSheetPage(sheet: CastSheet, i: number): CastSheet {
  if (!Number.isInteger(i) || i <= 0 || i >= sheet.pages.length) return sheet;
  return { pages: sheet.pages.filter((_, k) => k !== i) };
}

function resize<T>(list: readonly T[], n: number, fill: (index: number) => T): T[] {
  return Array.from({ length: n }, (_, k) => (k < list.length ? list[k] : fill(k)));
}

/** Every page cut or extended to n columns (1–30); new columns are empty with default borders and indents. */
export function setSheetColumnCount(sheet: CastSheet, n: number): CastSheet {
  const count = clampInt(n, 1, maxSheetColumns, 1);
  return mapPages(sheet, (page) => {
    const rowCount = page.rows.length;
    page.columns = resize(page.columns, count, () => null);
    page.borders = page.rows.map((_, r) =>
      resize(page.borders[r] ?? [], count, () => defaultCellBorder(r, rowCount)),
    );
    page.indents = page.rows.map((_, r) => resize(page.indents[r] ?? [], count, () => defaultIndent(r)));
    return page;
  });
}

/** Every page cut or extended to n rows (1–20); new rows show notes at height 1; borders reset to the default frame. */
export function setSheetRowCount(sheet: CastSheet, n: number): CastSheet {
  const count = clampInt(n, 1, maxSheetRows, 1);
  return mapPages(sheet, (page) => {
    const colCount = page.columns.length;
    page.rows = resize(page.rows, count, () => "note" as const);
    page.rowHeights = resize(page.rowHeights, count, () => 1);
    page.indents = Array.from({ length: count }, (_, r) =>
      resize(page.indents[r] ?? [], colCount, () => defaultIndent(r)),
    );
    page.borders = defaultFrame(count, colCount);
    return page;
  });
}

/** One row more on every page. */
export function addSheetRow(sheet: CastSheet): CastSheet {
  return setSheetRowCount(sheet, sheetPages(sheet)[0].rows.length + 1);
}

/** Row i removed from every page that has more than one row and such a row; borders of changed pages reset. */
export function deleteSheetRow(sheet: CastSheet, i: number): CastSheet {
  let changed = false;
  const pages = sheetPages(sheet).map((page) => {
    if (page.rows.length <= 1 || !Number.isInteger(i) || i < 0 || i >= page.rows.length) return page;
    changed = true;
    const next = copySheetPage(page);
    next.rows.splice(i, 1);
    next.rowHeights.splice(i, 1);
    next.indents.splice(i, 1);
    next.borders = defaultFrame(next.rows.length, next.columns.length);
    return next;
  });
  return changed ? { pages } : sheet;
}

/** Row i shows `kind` on every page. */
export function setSheetRowKind(sheet: CastSheet, i: number, kind: CastSheetRowKind): CastSheet {
  return mapPages(sheet, (page) => {
    if (i >= 0 && i < page.rows.length) page.rows[i] = kind;
    return page;
  });
}

/** A copy of `heights` as the row heights of every page. */
export function setRowHeights(sheet: CastSheet, heights: readonly number[]): CastSheet {
  return mapPages(sheet, (page) => {
    page.rowHeights = [...heights];
    return page;
  });
}

/** Every cell of row i on every page indented by n (whole, at least 0). */
export function setRowIndent(sheet: CastSheet, i: number, n: number): CastSheet {
  const value = wholeAtLeastZero(n);
  return mapPages(sheet, (page) => {
    if (page.indents[i]) page.indents[i] = page.indents[i].map(() => value);
    return page;
  });
}

/** One cell's indent set to n (whole, at least 0). */
export function setCellIndent(sheet: CastSheet, pageIndex: number, row: number, col: number, n: number): CastSheet {
  return updateSheetPage(sheet, pageIndex, (page) => {
    if (page.indents[row] && col >= 0 && col < page.indents[row].length) page.indents[row][col] = wholeAtLeastZero(n);
  });
}

function gapKey(row: number, col: number): string {
  return `${row},${col}`;
}

/** The blank cells inserted before each character of the name in a cell; empty when none. */
export function cellNameGaps(page: CastSheetPage, row: number, col: number): number[] {
  return page.nameGaps?.[gapKey(row, col)] ?? [];
}

/** A cell's name gaps set (whole, at least 0); all zeros removes the entry. */
export function setCellNameGaps(
  sheet: CastSheet,
  pageIndex: number,
  row: number,
  col: number,
  gaps: readonly number[],
): CastSheet {
  return updateSheetPage(sheet, pageIndex, (page) => {
    const values = gaps.map(wholeAtLeastZero);
    const map = { ...(page.nameGaps ?? {}) };
    if (values.some((v) => v > 0)) map[gapKey(row, col)] = values;
    else delete map[gapKey(row, col)];
    if (Object.keys(map).length > 0) page.nameGaps = map;
    else delete page.nameGaps;
  });
}

/** The stored border of cell (row, column 0), or the row's default frame when missing. */
export function rowBorder(page: CastSheetPage, row: number): CellBorder {
  return page.borders[row]?.[0] ?? defaultCellBorder(row, page.rows.length);
}

/** Flips one side of a row on every cell of every page, taking page 0's column-0 cell as the current value. */
export function toggleRowBorder(sheet: CastSheet, row: number, side: BorderSide): CastSheet {
  const pages = sheetPages(sheet);
  const value = !(pages[0].borders[row]?.[0]?.[side] ?? false);
  return mapPages(sheet, (page) => {
    if (page.borders[row]) page.borders[row] = page.borders[row].map((b) => ({ ...b, [side]: value }));
    return page;
  });
}

/** The sides to draw for a cell; a line shared by two cells is drawn once. */
export function drawnCellBorder(page: CastSheetPage, row: number, col: number): CellBorder {
  const b = rowBorder(page, row);
  const above = row > 0 ? rowBorder(page, row - 1) : undefined;
  const isLast = col === page.columns.length - 1;
  return {
    top: b.top && !(above && above.bottom),
    right: b.right,
    bottom: b.bottom,
    left: b.left && !(!isLast && b.right),
  };
}

function isRowKind(v: unknown): v is CastSheetRowKind {
  return typeof v === "string" && (rowKindSet as readonly string[]).includes(v);
}

const gapKeyPattern = /^\d+,\d+$/;

/** Tolerant reader of one stored page; anything missing or ill-typed takes its default. */
export function readSheetPage(value: unknown): CastSheetPage {
  const v = isObject(value) ? value : {};
  const cols = Array.isArray(v.columns) ? v.columns : undefined;
  const rws = Array.isArray(v.rows) ? v.rows : undefined;
  const C = clampInt(cols ? cols.length : 10, 1, maxSheetColumns, 10);
  const R = clampInt(rws ? rws.length : 3, 1, maxSheetRows, 3);
  const heights = Array.isArray(v.rowHeights) ? v.rowHeights : [];
  const indents = Array.isArray(v.indents) ? v.indents : [];
  const borders = Array.isArray(v.borders) ? v.borders : [];

  const page: CastSheetPage = {
    columns: Array.from({ length: C }, (_, c) => {
      const name = cols?.[c];
      return typeof name === "string" && name !== "" ? name : null;
    }),
    rows: Array.from({ length: R }, (_, r) => (isRowKind(rws?.[r]) ? (rws[r] as CastSheetRowKind) : "empty")),
    rowHeights: Array.from({ length: R }, (_, r) => {
      const h = heights[r];
      return typeof h === "number" && h > 0 && Number.isFinite(h) ? h : 1;
    }),
    borders: Array.from({ length: R }, (_, r) => {
      const row: unknown[] = Array.isArray(borders[r]) ? borders[r] : [];
      return Array.from({ length: C }, (_, c) => {
        const b = row[c];
        if (!isObject(b)) return defaultCellBorder(r, R);
        return { top: b.top === true, right: b.right === true, bottom: b.bottom === true, left: b.left === true };
      });
    }),
    indents: Array.from({ length: R }, (_, r) => {
      const row: unknown[] = Array.isArray(indents[r]) ? indents[r] : [];
      return Array.from({ length: C }, (_, c) => {
        const n = row[c];
        return typeof n === "number" && n >= 0 && Number.isFinite(n) ? Math.floor(n) : defaultIndent(r);
      });
    }),
  };

  if (isObject(v.nameGaps)) {
    const gaps: Record<string, number[]> = {};
    for (const [key, list] of Object.entries(v.nameGaps)) {
      if (!gapKeyPattern.test(key) || !Array.isArray(list)) continue;
      const values = list.map((n) => (typeof n === "number" && n >= 0 && Number.isFinite(n) ? Math.floor(n) : 0));
      if (values.some((n) => n > 0)) gaps[key] = values;
    }
    if (Object.keys(gaps).length > 0) page.nameGaps = gaps;
  }
  return page;
}

/** Tolerant reader of a stored sheet; anything but an object with a page list gives no pages; pages past the cap are dropped. */
export function readCastSheet(value: unknown): CastSheet {
  if (!isObject(value) || !Array.isArray(value.pages)) return { pages: [] };
  return { pages: value.pages.slice(0, maxSheetPages).map(readSheetPage) };
}

/**
 * Every non-empty column name on every page, but for page 0's column 0: the title column stands
 * there, so an entry left in it from a file is never shown and cannot be cleared.
 */
export function castSheetNames(sheet: CastSheet): Set<string> {
  const names = new Set<string>();
  sheet.pages.forEach((page, p) => {
    page.columns.forEach((c, k) => {
      if (c && !(p === 0 && k === 0)) names.add(c);
    });
  });
  return names;
}
