import { describe, expect, it } from "vitest";
import {
  type CastSheet,
  addSheetPage,
  addSheetRow,
  castSheetNames,
  cellNameGaps,
  defaultCellBorder,
  defaultSheetPage,
  deleteSheetPage,
  deleteSheetRow,
  drawnCellBorder,
  readCastSheet,
  readSheetPage,
  rowBorder,
  setCellIndent,
  setCellNameGaps,
  setRowHeights,
  setRowIndent,
  setSheetColumnCount,
  setSheetRowCount,
  setSheetRowKind,
  sheetPages,
  toggleRowBorder,
  updateSheetPage,
} from "./castSheet";

const empty = (): CastSheet => ({ pages: [] });

function withNames(...names: string[]): CastSheet {
  return updateSheetPage(empty(), 0, (p) => {
    names.forEach((n, i) => (p.columns[i] = n));
  });
}

describe("pages", () => {
  it("treats a sheet with no pages as one default page", () => {
    expect(sheetPages(empty())).toEqual([defaultSheetPage]);
    expect(defaultSheetPage.rowHeights).toEqual([4, 1, 5]);
    expect(defaultSheetPage.indents).toEqual([Array(10).fill(1), Array(10).fill(0), Array(10).fill(0)]);
  });

  it("stores a changed copy of the default page and leaves its input alone", () => {
    const before = empty();
    const after = updateSheetPage(before, 0, (p) => {
      p.columns[0] = "太郎";
    });
    expect(before.pages).toEqual([]);
    expect(after.pages).toHaveLength(1);
    expect(after.pages[0].columns[0]).toBe("太郎");
    expect(defaultSheetPage.columns[0]).toBeNull();
  });

  it("adds pages as copies of page 0 with empty columns", () => {
    let s = withNames("A", "B");
    s = setCellNameGaps(s, 0, 0, 1, [1]);
    s = addSheetPage(s);
    expect(s.pages).toHaveLength(2);
    expect(s.pages[1].columns.every((c) => c === null)).toBe(true);
    expect(s.pages[1].nameGaps).toEqual({ "0,1": [1] });
    expect(s.pages[1].rows).toEqual(s.pages[0].rows);
    expect(s.pages[0].columns[0]).toBe("A");
  });

  it("never deletes page 0 or a page that does not exist", () => {
    const s = addSheetPage(withNames("A"));
    expect(deleteSheetPage(s, 0)).toBe(s);
    expect(deleteSheetPage(s, 2)).toBe(s);
    expect(deleteSheetPage(s, 1).pages).toHaveLength(1);
  });
});

describe("columns and rows", () => {
  it.each([
    [0, 1],
    [31, 30],
    [12, 12],
  ])("column count %i becomes %i", (n, expected) => {
    const s = setSheetColumnCount(empty(), n);
    const p = s.pages[0];
    expect(p.columns).toHaveLength(expected);
    expect(p.borders.every((row) => row.length === expected)).toBe(true);
    expect(p.indents.every((row) => row.length === expected)).toBe(true);
  });

  it("empties columns that were cut and grown back, with default borders and indents", () => {
    let s = withNames("A", "B", "C");
    s = toggleRowBorder(s, 1, "left");
    s = setSheetColumnCount(s, 2);
    s = setSheetColumnCount(s, 4);
    const p = s.pages[0];
    expect(p.columns).toEqual(["A", "B", null, null]);
    expect(p.borders[1][0].left).toBe(false);
    expect(p.borders[1][3]).toEqual(defaultCellBorder(1, 3));
    expect(p.indents[0][3]).toBe(1);
  });

  it("applies column and row changes to every page", () => {
    let s = addSheetPage(withNames("A"));
    s = setSheetColumnCount(s, 5);
    s = addSheetRow(s);
    for (const p of s.pages) {
      expect(p.columns).toHaveLength(5);
      expect(p.rows).toEqual(["name", "age", "note", "note"]);
      expect(p.rowHeights).toEqual([4, 1, 5, 1]);
    }
  });

  it("resets borders when the row count changes and keeps indents cell by cell", () => {
    let s = toggleRowBorder(empty(), 0, "top");
    s = setCellIndent(s, 0, 1, 2, 3);
    s = setSheetRowCount(s, 4);
    const p = s.pages[0];
    expect(p.borders[0][0].top).toBe(true);
    expect(p.borders[2][0].bottom).toBe(false);
    expect(p.borders[3][0].bottom).toBe(true);
    expect(p.indents[1][2]).toBe(3);
    expect(p.indents[3]).toEqual(Array(10).fill(0));
    expect(setSheetRowCount(s, 0).pages[0].rows).toHaveLength(1);
    expect(setSheetRowCount(s, 99).pages[0].rows).toHaveLength(20);
  });

  it("deletes a row, resetting borders, but never the last one", () => {
    let s = toggleRowBorder(empty(), 2, "right");
    s = deleteSheetRow(s, 1);
    const p = s.pages[0];
    expect(p.rows).toEqual(["name", "note"]);
    expect(p.rowHeights).toEqual([4, 5]);
    expect(p.borders[1][0]).toEqual(defaultCellBorder(1, 2));
    const one = setSheetRowCount(empty(), 1);
    expect(deleteSheetRow(one, 0)).toBe(one);
    expect(deleteSheetRow(s, 5)).toBe(s);
  });

  it("sets kinds, heights and indents on every page", () => {
    let s = addSheetPage(empty());
    s = setSheetRowKind(s, 2, "actor");
    s = setRowHeights(s, [1, 2, 3]);
    s = setRowIndent(s, 1, 2.9);
    for (const p of s.pages) {
      expect(p.rows[2]).toBe("actor");
      expect(p.rowHeights).toEqual([1, 2, 3]);
      expect(p.indents[1]).toEqual(Array(10).fill(2));
    }
    expect(setRowIndent(s, 0, -3).pages[1].indents[0][0]).toBe(0);
  });
});

describe("cells", () => {
  it("stores name gaps as whole numbers and removes all-zero entries", () => {
    let s = setCellNameGaps(empty(), 0, 0, 3, [1.7, -2]);
    expect(cellNameGaps(s.pages[0], 0, 3)).toEqual([1, 0]);
    s = setCellNameGaps(s, 0, 0, 3, [0, 0]);
    expect(cellNameGaps(s.pages[0], 0, 3)).toEqual([]);
    expect(s.pages[0].nameGaps).toBeUndefined();
  });

  it("sets one cell's indent", () => {
    const s = setCellIndent(empty(), 0, 2, 4, 2.5);
    expect(s.pages[0].indents[2][4]).toBe(2);
    expect(s.pages[0].indents[2][3]).toBe(0);
  });
});

describe("borders", () => {
  it("toggles from column 0 of page 0 onto every cell of the row", () => {
    let s = updateSheetPage(empty(), 0, (p) => {
      p.borders[1][0].left = false;
    });
    s = addSheetPage(s);
    s = toggleRowBorder(s, 1, "left");
    for (const p of s.pages) expect(p.borders[1].every((b) => b.left)).toBe(true);
    s = toggleRowBorder(s, 1, "left");
    for (const p of s.pages) expect(p.borders[1].every((b) => !b.left)).toBe(true);
  });

  it("draws a shared vertical line once, as the left side of the last column only", () => {
    const p = sheetPages(empty())[0];
    const lefts = p.columns.map((_, c) => drawnCellBorder(p, 1, c).left);
    expect(lefts).toEqual([...Array(9).fill(false), true]);
    expect(p.columns.every((_, c) => drawnCellBorder(p, 1, c).right)).toBe(true);
  });

  it("draws top only on row 0 and bottom only on the last row with the default frame", () => {
    const p = sheetPages(empty())[0];
    expect([0, 1, 2].map((r) => drawnCellBorder(p, r, 0).top)).toEqual([true, false, false]);
    expect([0, 1, 2].map((r) => drawnCellBorder(p, r, 0).bottom)).toEqual([false, false, true]);
  });

  it("draws a line between rows once, as the bottom of the row above", () => {
    let s = toggleRowBorder(empty(), 0, "bottom");
    s = toggleRowBorder(s, 1, "top");
    const p = s.pages[0];
    expect(drawnCellBorder(p, 0, 0).bottom).toBe(true);
    expect(drawnCellBorder(p, 1, 0).top).toBe(false);
  });

  it("falls back to the default frame for a missing cell", () => {
    const p = { ...sheetPages(empty())[0], borders: [] };
    expect(rowBorder(p, 2)).toEqual(defaultCellBorder(2, 3));
  });
});

describe("readers", () => {
  it("reads a damaged page into shape", () => {
    const p = readSheetPage({
      columns: [...Array(40).keys()].map((i) => (i === 1 ? "" : `n${i}`)),
      rows: ["name", "cast"],
      rowHeights: [0.5, "2"],
      borders: [[{ top: 1, left: true }], "x"],
      indents: [[2.8, -1]],
      nameGaps: { "0,1": [1.5, "x", -1], "a,1": [1], "1,2": [0], "2,2": "3" },
    });
    expect(p.columns).toHaveLength(30);
    expect(p.columns[1]).toBeNull();
    expect(p.rows).toEqual(["name", "empty"]);
    expect(p.rowHeights).toEqual([0.5, 1]);
    expect(p.borders[0][0]).toEqual({ top: false, right: false, bottom: false, left: true });
    expect(p.borders[0][1]).toEqual(defaultCellBorder(0, 2));
    expect(p.borders[1][0]).toEqual(defaultCellBorder(1, 2));
    expect(p.indents[0].slice(0, 3)).toEqual([2, 1, 1]);
    expect(p.nameGaps).toEqual({ "0,1": [1, 0, 0] });
  });

  it("reads a non-object page as the default page", () => {
    expect(readSheetPage(7)).toEqual({ ...defaultSheetPage, rows: ["empty", "empty", "empty"], rowHeights: [1, 1, 1] });
  });

  it.each([[[]], [5], [null], [{ pages: "x" }]])("reads %j as a sheet with no pages", (v) => {
    expect(readCastSheet(v)).toEqual({ pages: [] });
  });

  it("is idempotent on what it produces", () => {
    const s = setCellNameGaps(toggleRowBorder(addSheetPage(withNames("A", "B")), 1, "top"), 1, 0, 0, [2]);
    expect(readCastSheet(JSON.parse(JSON.stringify(s)))).toEqual(s);
  });

  it("collects every column name of every page", () => {
    let s = addSheetPage(withNames("A", "B"));
    s = updateSheetPage(s, 1, (p) => {
      p.columns[0] = "C";
      p.columns[1] = "A";
    });
    expect([...castSheetNames(s)].sort()).toEqual(["A", "B", "C"]);
  });

  it("leaves out the entry under the first page's title column", () => {
    const s = readCastSheet({ pages: [{ columns: ["表題に残った名前", "太郎"] }, { columns: [null, "表題に残った名前"] }] });
    expect([...castSheetNames(withNames("表題に残った名前", "太郎"))]).toEqual(["太郎"]);
    // The same name placed in a real column still counts.
    expect([...castSheetNames(s)].sort()).toEqual(["太郎", "表題に残った名前"].sort());
  });
});

describe("page cap", () => {
  it("keeps at most 100 pages when reading, so a small file cannot be written back huge", async () => {
    const { parseProject, serializeProject } = await import("./project");
    const pages = Array.from({ length: 50_000 }, () => ({}));
    expect(readCastSheet({ pages }).pages).toHaveLength(100);
    const header = { version: 1, title: "t", drafts: [{ id: "d1", name: "初稿", created: 1, updated: 1, characterTable: { pages } }], activeDraftId: "d1" };
    const text = JSON.stringify(header) + "\n";
    const written = serializeProject(parseProject(text));
    expect(written.length).toBeLessThan(1_000_000);
  });

  it("adds no page past the cap", () => {
    let sheet: CastSheet = empty();
    for (let i = 0; i < 120; i++) sheet = addSheetPage(sheet);
    expect(sheet.pages).toHaveLength(100);
    expect(addSheetPage(sheet)).toBe(sheet);
  });
});
