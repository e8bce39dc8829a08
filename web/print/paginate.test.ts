import { describe, expect, it } from "vitest";
import { type Block, encodeBody } from "../model/body";
import { breakColumns, columnCapacity, columnsNeeded, defaultMetrics, nameExtraCells, packPages } from "../manuscript/grid";
import { newDefaultSheetPage } from "../model/castSheet";
import { pdfLayouts } from "./layouts";
import {
  type PrintPage,
  pageFooterText,
  paginateForPrint,
  placeSheets,
  printPageSceneLabels,
  printSequence,
  sliceRuns,
  spreadLabels,
} from "./paginate";

const action = (n: number) => "あ".repeat(n);
const body = (...blocks: Block[]) => encodeBody(blocks);
const columnsOf = (page: PrintPage) =>
  page.reduce((n, e) => {
    const type = e.block.type;
    const reduce = type === "dialog" && !e.contBefore ? nameExtraCells(e.block.character ?? "") : 0;
    return n + columnsNeeded(e.block.text, type, defaultMetrics, reduce);
  }, 0);

describe("paginateForPrint", () => {
  it("prints an empty script as one page of 17 empty action columns", () => {
    const pages = paginateForPrint("");
    expect(pages).toHaveLength(1);
    expect(pages[0]).toHaveLength(17);
    expect(pages[0].every((e) => e.block.type === "action" && e.block.text === "" && !e.contBefore && !e.contAfter)).toBe(true);
  });

  // Action lines hold 23 cells a column.
  it.each([
    { name: "one short line", blocks: [{ type: "action", text: action(5) }], pages: [[1]] },
    { name: "a full page", blocks: Array.from({ length: 17 }, () => ({ type: "action", text: action(23) })), pages: [Array(17).fill(1)] },
    { name: "a line that runs onto the next page", blocks: [...Array.from({ length: 15 }, () => ({ type: "action", text: "" })), { type: "action", text: action(23 * 4) }], pages: [[...Array(15).fill(1), 2], [2]] },
    { name: "a scene heading that would not fit moves whole", blocks: [...Array.from({ length: 16 }, () => ({ type: "action", text: "" })), { type: "scene", text: "場".repeat(40) }], pages: [Array(16).fill(1), [2]] },
  ] as { name: string; blocks: Block[]; pages: number[][] }[])("$name", ({ blocks, pages }) => {
    const printed = paginateForPrint(body(...blocks));
    // Every page is padded to 17 columns; the pieces are the packer's.
    for (const page of printed) expect(columnsOf(page)).toBe(17);
    const items = blocks.map((b) => {
      const need = columnsNeeded(b.text, b.type, defaultMetrics, 0);
      return { cols: need, splittable: b.type !== "scene" && need > 1 };
    });
    expect(packPages(items).map((p) => p.map((x) => x.cols))).toEqual(pages);
    expect(printed).toHaveLength(pages.length);
  });

  it("cuts a line at the breaker's offsets, with its runs, and marks both sides of the cut", () => {
    const text = "雨".repeat(23 * 3) + "、" + "晴".repeat(10);
    const runs = [
      { text: "雨".repeat(50), marks: ["bold" as const] },
      { text: "雨".repeat(19) + "、", ruby: "あめ" },
      { text: "晴".repeat(10), color: "#dc2626" },
    ];
    const blocks: Block[] = [...Array.from({ length: 15 }, () => ({ type: "action" as const, text: "" })), { type: "action", text, runs }];
    const [first, second] = paginateForPrint(body(...blocks));
    const breaks = breakColumns(text, columnCapacity("action"));
    const head = first[15];
    const tail = second[0];
    expect(head.block.text).toBe(text.slice(0, breaks[1]));
    expect(tail.block.text).toBe(text.slice(breaks[1]));
    expect([head.contBefore, head.contAfter, tail.contBefore, tail.contAfter]).toEqual([false, true, true, false]);
    expect(head.block.runs!.map((r) => r.text).join("")).toBe(head.block.text);
    expect(tail.block.runs!.map((r) => r.text).join("")).toBe(tail.block.text);
    expect(tail.block.runs!.map((r) => [r.marks, r.ruby, r.color])).toEqual([[["bold"], undefined, undefined], [undefined, "あめ", undefined], [undefined, undefined, "#dc2626"]]);
  });

  it("breaks a dialogue with a long speaker name where the editor does", () => {
    const name = "佐々木小次郎太";
    const text = "あ".repeat(25 * 2 + 5);
    const blocks: Block[] = [...Array.from({ length: 16 }, () => ({ type: "action" as const, text: "" })), { type: "dialog", character: name, text }];
    const [first, second] = paginateForPrint(body(...blocks));
    const breaks = breakColumns(text, columnCapacity("dialog", defaultMetrics, nameExtraCells(name)));
    expect(breaks[0]).toBe(25 - 4);
    expect(first[16].block).toMatchObject({ type: "dialog", character: name, text: text.slice(0, breaks[0]) });
    expect(second[0].block.text).toBe(text.slice(breaks[0]));
    expect(second[0].contBefore).toBe(true);
  });
});

describe("sliceRuns", () => {
  const runs = [{ text: "abc", marks: ["bold" as const] }, { text: "de", ruby: "x" }, { text: "fgh" }];
  it.each([
    [0, 8, ["abc", "de", "fgh"]],
    [1, 4, ["bc", "d"]],
    [3, 5, ["de"]],
    [5, 5, []],
  ])("[%i, %i)", (start, stop, texts) => {
    const out = sliceRuns(runs, start, stop)!;
    expect(out.map((r) => r.text)).toEqual(texts);
  });
  it("keeps absent runs absent and each run's formatting", () => {
    expect(sliceRuns(undefined, 0, 3)).toBeUndefined();
    expect(sliceRuns(runs, 2, 4)).toEqual([{ text: "c", marks: ["bold"] }, { text: "d", ruby: "x" }]);
  });
});

describe("printPageSceneLabels", () => {
  it("names the scene carried over first, skips unnumbered headings and letters alpha headings", () => {
    const filler = (n: number): Block[] => Array.from({ length: n }, () => ({ type: "action", text: "" }));
    const text = body(
      { type: "scene", text: "一" },
      ...filler(16),
      { type: "scene", text: "二" },
      { type: "scene", text: "回想", variant: "skip" },
      ...filler(15),
      ...filler(3),
      { type: "scene", text: "三", variant: "alpha" },
      ...filler(13),
    );
    expect(printPageSceneLabels(paginateForPrint(text))).toEqual(["1", "1、2", "2、2A"]);
    expect(spreadLabels(["1、2", "2、2A", ""])).toBe("1、2、2A");
  });
});

describe("printSequence", () => {
  const pages = (n: number): PrintPage[] => Array.from({ length: n }, () => []);
  const cast = (n: number) => Array.from({ length: n }, () => newDefaultSheetPage());
  it.each([
    { cover: false, cast: 0, flag: true, kinds: "body body" },
    { cover: true, cast: 0, flag: true, kinds: "cover blank body body" },
    { cover: true, cast: 1, flag: true, kinds: "cover blank cast blank body body" },
    { cover: true, cast: 2, flag: true, kinds: "cover blank cast cast body body" },
    { cover: false, cast: 1, flag: true, kinds: "cast blank body body" },
    { cover: false, cast: 3, flag: true, kinds: "cast cast cast blank body body" },
    { cover: true, cast: 2, flag: false, kinds: "cover blank body body" },
  ])("cover $cover, $cast cast pages, cast wanted $flag", ({ cover, cast: n, flag, kinds }) => {
    const seq = printSequence(pages(2), cast(n), cover, flag);
    expect(seq.map((s) => s.kind).join(" ")).toBe(kinds);
    // The manuscript always starts on an even slot: the right-hand slot of a two-up sheet.
    expect(seq.findIndex((s) => s.kind === "body") % 2).toBe(0);
  });
});

describe("placeSheets", () => {
  const body = (n: number): PrintPage[] => Array.from({ length: n }, () => []);
  const round = (x: number) => Math.round(x * 10000) / 10000;
  it.each([
    { layout: "b5", bodies: 1, sheets: [[[0, 182, null]]], q: 0 },
    { layout: "a4", bodies: 1, sheets: [[[0, 182, null]]], q: 0.2308 },
    { layout: "a4-2up", bodies: 3, sheets: [[[148.5, 166, "right"], [13.0549, 166, "left"]], [[148.5, 182, "solo"]]], q: 0.1525 },
    { layout: "b4-2up", bodies: 3, sheets: [[[182, 166, "right"], [16, 166, "left"]], [[182, 182, "solo"]]], q: 0 },
  ] as const)("$layout", ({ layout, bodies, sheets, q }) => {
    const placed = placeSheets(printSequence(body(bodies), [], false, false), pdfLayouts[layout]);
    expect(placed.map((s) => s.slots.map((p) => [round(p.left), p.width, p.role]))).toEqual(sheets);
    for (const s of placed) for (const p of s.slots) expect(round(p.top)).toBe(q);
  });

  it("puts a cover and a blank side by side without a spread header, and spans the header over the pages", () => {
    const spec = pdfLayouts["b4-2up"];
    const placed = placeSheets(printSequence(body(3), [], true, false), spec);
    expect(placed[0].slots.map((p) => [p.slot.kind, p.left, p.role])).toEqual([
      ["cover", 182, null],
      ["blank", 0, null],
    ]);
    expect(placed[0].spread).toBeNull();
    expect(placed[1].spread).toEqual({ left: 32, right: 32, top: 8, fontSize: 3.2 });
    // A single manuscript page on the last sheet: the header spans the right-hand half only.
    expect(placed[2].spread).toEqual({ left: 198, right: 16, top: 8, fontSize: 3.2 });
  });
});

describe("pageFooterText", () => {
  it.each([
    [0, 1, "－1－"],
    [11, 1, "－12－"],
    [0, 2, "－1－1－"],
    [1, 2, "－1－2－"],
    [2, 2, "－2－3－"],
    [3, 2, "－2－4－"],
  ])("page index %i, %i per sheet", (i, per, text) => expect(pageFooterText(i, per)).toBe(text));
});
