import { describe, expect, it } from "vitest";
import {
  baseCapacity,
  breakColumns,
  charCells,
  closingBrackets,
  columnCapacity,
  columnsNeeded,
  editorWidthForPages,
  isClosingBracket,
  isCombiningMark,
  isLineStartProhibited,
  lineStartProhibited,
  manuscriptCssVars,
  nameCells,
  nameExtraCells,
  packPages,
  sheetHeight,
  sheetMarginBottom,
  sheetMarginTop,
  sheetPitch,
  sheetWidth,
} from "./grid";

const fw = (n: number) => "あ".repeat(n);
const action = columnCapacity("action");

describe("character classes", () => {
  it("hold the kinsoku table", () => {
    expect(closingBrackets.length).toBe(35);
    expect(lineStartProhibited.length).toBe(110);
    expect(new Set(lineStartProhibited).size).toBe(110);
    for (const ch of closingBrackets) expect(isLineStartProhibited(ch)).toBe(true);
  });

  it.each([
    ["」", true, true, false],
    ["。", false, true, false],
    ["ー", false, true, false],
    ["%", false, true, false],
    ["—", false, false, false],
    ["…", false, false, false],
    ["あ", false, false, false],
    ["\u3099", false, false, true],
    ["\u20DD", false, false, true],
    ["\uD83D", false, false, false],
    [undefined, false, false, false],
  ])("%s: closing %s, prohibited %s, mark %s", (ch, closing, prohibited, mark) => {
    expect(isClosingBracket(ch)).toBe(closing);
    expect(isLineStartProhibited(ch)).toBe(prohibited);
    expect(isCombiningMark(ch)).toBe(mark);
  });

  it.each([
    ["a", 0.5],
    ["\u007F", 0.5],
    ["あ", 1],
    ["\u3099", 0],
    ["\uD83D", 1],
  ])("charCells(%j) = %d", (ch, cells) => expect(charCells(ch)).toBe(cells));
});

describe("capacities and names", () => {
  it("gives the per-type capacities", () => {
    expect([baseCapacity("scene"), baseCapacity("action"), baseCapacity("dialog")]).toEqual([29, 23, 25]);
    const scene = columnCapacity("scene", undefined, 5);
    expect([scene(0), scene(1), scene(7)]).toEqual([29, 28, 28]);
    const dialog = columnCapacity("dialog", undefined, 2);
    expect([dialog(0), dialog(1)]).toEqual([23, 25]);
    expect([action(0), action(1)]).toEqual([23, 23]);
  });

  it.each([
    ["", 3, 0],
    ["太", 3, 0],
    ["太郎", 3, 0],
    ["山田太郎", 4, 1],
    ["𠮷野家の人", 5, 2],
  ])("nameCells(%j) = %d, extra %d", (name, cells, extra) => {
    expect(nameCells(name)).toBe(cells);
    expect(nameExtraCells(name)).toBe(extra);
  });
});

describe("breakColumns", () => {
  const cases: [string, string, ((c: number) => number) | null, [number, number][], number[]][] = [
    ["30 full-width break once at 23", fw(30), null, [], [23]],
    ["a hanging 。 gives 24 characters", fw(23) + "。" + fw(5), null, [], [24]],
    ["。 and 」 both hang", fw(23) + "。」" + fw(5), null, [], [25]],
    ["」 then 。 gives the last character back", fw(23) + "」。" + fw(5), null, [], [22]],
    ["two small っ give the last character back", fw(23) + "っっ" + fw(5), null, [], [22]],
    ["50 ASCII letters break at 46", "a".repeat(50), null, [], [46]],
    ["a half cell lets a column hold 23.5 cells", fw(22) + "a" + fw(10), null, [], [24]],
    ["a range moves the break back", fw(30), null, [[20, 25]], [20]],
    ["a range from the column start moves it forward", fw(30), null, [[0, 25]], [25]],
    ["a range ending at the break does not move it", fw(22) + "ab" + fw(10), null, [[22, 24]], [24]],
    ["a combining mark stays with its base", fw(22) + "か\u3099" + fw(10), null, [], [24]],
    ["a column keeps its first character", "。。。。", () => 1, [], [1, 2]],
    ["an empty text has no breaks", "", null, [], []],
    ["text ending exactly at capacity records no break", fw(23), null, [], []],
    ["hanging at the very end records no break", fw(23) + "。", null, [], []],
    ["a surrogate pair is never split", fw(22) + "𠮷" + fw(10), null, [], [24]],
    ["a pair ending the column stays whole", fw(21) + "𠮷" + fw(10), null, [], [23]],
    ["scene columns after the first hold 28", fw(60), columnCapacity("scene"), [], [29, 57]],
    ["a first range that does not contain the break is skipped", fw(40), null, [[0, 3], [20, 25]], [20]],
  ];
  it.each(cases)("%s", (_name, text, cap, ranges, expected) => {
    const breaks = breakColumns(text, cap ?? action, ranges);
    expect(breaks).toEqual(expected);
    for (let i = 0; i < breaks.length; i++) {
      expect(breaks[i]).toBeGreaterThan(i ? breaks[i - 1] : 0);
      expect(breaks[i]).toBeLessThan(text.length);
    }
  });

  it("a 30-character speaker name leaves one character in the first column", () => {
    const cap = columnCapacity("dialog", undefined, nameExtraCells(fw(30)));
    expect(cap(0)).toBe(-2);
    expect(breakColumns(fw(60), cap)).toEqual([1, 26, 51]);
    expect(breakColumns("あ。" + fw(30), cap)).toEqual([2, 27]);
  });

  it("a slice begun at a column start re-breaks unchanged", () => {
    const text = fw(23) + "。」" + "ab".repeat(9) + fw(40) + "っっ" + fw(30);
    const cap = columnCapacity("dialog", undefined, 2);
    const breaks = breakColumns(text, cap);
    expect(breaks.length).toBeGreaterThan(2);
    for (let c = 1; c < breaks.length; c++) {
      const rest = breakColumns(text.slice(breaks[c - 1]), (k) => cap(k + c));
      expect(rest.map((b) => b + breaks[c - 1])).toEqual(breaks.slice(c));
    }
  });

  it("columnsNeeded counts the breaks plus one", () => {
    expect(columnsNeeded("", "action")).toBe(1);
    expect(columnsNeeded(fw(47), "action")).toBe(3);
    expect(columnsNeeded(fw(30), "action", undefined, 0, [[0, 25]])).toBe(2);
    expect(columnsNeeded(fw(25), "dialog", undefined, 1)).toBe(2);
  });
});

describe("packPages", () => {
  const pieces = (pages: ReturnType<typeof packPages>) => pages.map((p) => p.map((x) => [x.index, x.startCol, x.cols]));

  it("packs the mixed case into four pages", () => {
    const items = [
      { cols: 5, splittable: true },
      { cols: 15, splittable: true },
      { cols: 3, splittable: false },
      { cols: 20, splittable: false },
      { cols: 2, splittable: true },
    ];
    expect(pieces(packPages(items))).toEqual([
      [[0, 0, 5], [1, 0, 12]],
      [[1, 12, 3], [2, 0, 3]],
      [[3, 0, 20]],
      [[4, 0, 2]],
    ]);
  });

  it.each([
    ["an empty list gives one empty page", [], [[]]],
    ["a long splittable line spans pages", [{ cols: 40, splittable: true }], [[[0, 0, 17]], [[0, 17, 17]], [[0, 34, 6]]]],
    ["an exactly full page opens the next", [{ cols: 17, splittable: false }, { cols: 1, splittable: false }], [[[0, 0, 17]], [[1, 0, 1]]]],
    ["an overlong first line stays on page one", [{ cols: 20, splittable: false }, { cols: 1, splittable: false }], [[[0, 0, 20]], [[1, 0, 1]]]],
  ] as const)("%s", (_n, items, expected) => {
    expect(pieces(packPages(items))).toEqual(expected);
  });
});

describe("geometry", () => {
  it("has the sheet sizes", () => {
    expect([sheetWidth, sheetHeight, sheetMarginTop, sheetMarginBottom, sheetPitch]).toEqual([660, 933, 317, 88, 688]);
  });

  it("gives editor widths", () => {
    expect([1, 2, 3, 0].map(editorWidthForPages)).toEqual([602, 1290, 1978, 602]);
  });

  it("writes the custom properties", () => {
    expect(manuscriptCssVars()).toEqual({
      "--qrl-font": "16px",
      "--qrl-lh": "2",
      "--qrl-col-h": "528px",
      "--qrl-page-w": "544px",
      "--qrl-pad": "58px",
      "--qrl-margin-top": "317px",
      "--qrl-margin-bottom": "88px",
      "--qrl-indent-scene": "4",
      "--qrl-indent-action": "10",
      "--qrl-indent-dialog": "8",
      "--qrl-name-base": "3",
      "--qrl-header": "3",
      "--qrl-gap": "1",
      "--qrl-scene-hang": "1",
      "--qrl-sheet-gap": "28px",
    });
  });
});
