import { describe, expect, it } from "vitest";
import { EditorState, TextSelection } from "prosemirror-state";
import type { Run } from "../model/body";
import {
  CoverLineSchema,
  coverDocToLines,
  coverLineItems,
  coverLineRuns,
  coverLinesToDoc,
  fragmentToCoverLine,
  mergeCoverItems,
  splitCoverItems,
  type CoverLineItem,
  runsTextLength,
  splitCoverLineAtCursor,
} from "./coverLine";

const lines = (...ls: Run[][]) => ls;

describe("title-page lines and their document", () => {
  it.each<[string, Run[][]]>([
    ["plain", lines([{ text: "題名" }])],
    ["every mark in rank order", lines([{ text: "全部", marks: ["bold", "italic", "underline", "strike", "tcy"] }])],
    ["tate-chu-yoko digits between text", lines([{ text: "第" }, { text: "12", marks: ["tcy"] }, { text: "話" }])],
    ["colour", lines([{ text: "赤", color: "#ff0000" }])],
    ["ruby", lines([{ text: "脚本", ruby: "きゃくほん" }])],
    ["ruby, colour and marks together", lines([{ text: "漢字", marks: ["bold", "underline"], color: "#112233", ruby: "かんじ" }])],
    ["two rubies side by side stay apart", lines([{ text: "東", ruby: "ひがし" }, { text: "京", ruby: "きょう" }])],
    ["several lines", lines([{ text: "一行目" }], [{ text: "二", marks: ["italic"] }, { text: "行目" }], [{ text: "三行目" }])],
    ["an empty line between two", lines([{ text: "上" }], [], [{ text: "下" }])],
    ["surrogate pairs", lines([{ text: "𠮷野家", marks: ["strike"] }])],
    ["no lines", []],
  ])("%s round-trips", (_name, input) => {
    expect(coverDocToLines(coverLinesToDoc(input))).toEqual(input);
  });

  it("reads marks in rank order whatever order they were stored in", () => {
    const doc = coverLinesToDoc([[{ text: "字", marks: ["tcy", "strike", "bold"] }]]);
    expect(coverDocToLines(doc)).toEqual([[{ text: "字", marks: ["bold", "strike", "tcy"] }]]);
  });

  it("drops empty runs and gives no lines when nothing has text", () => {
    expect(coverDocToLines(coverLinesToDoc([[{ text: "" }], []]))).toEqual([]);
    expect(coverDocToLines(coverLinesToDoc([[{ text: "" }, { text: "あ" }]]))).toEqual([[{ text: "あ" }]]);
  });

  it("no lines give one empty paragraph", () => {
    const doc = coverLinesToDoc([]);
    expect(doc.childCount).toBe(1);
    expect(doc.firstChild!.childCount).toBe(0);
  });

  it("takes the first line of a fragment", () => {
    const para = coverLinesToDoc([[{ text: "前", marks: ["bold"] }], [{ text: "後" }]]).firstChild!;
    expect(fragmentToCoverLine(para.content)).toEqual([{ text: "前", marks: ["bold"] }]);
    expect(fragmentToCoverLine(para.content.cut(0, 0))).toEqual([]);
  });
});

function lineState(runs: Run[], from: number, to = from): EditorState {
  const doc = coverLinesToDoc([runs]);
  return EditorState.create({ schema: CoverLineSchema, doc, selection: TextSelection.create(doc, from, to) });
}

describe("splitting a line at the caret", () => {
  const runs: Run[] = [{ text: "脚本", ruby: "きゃくほん", marks: ["bold"] }, { text: "：" }, { text: "12", marks: ["tcy"] }];
  it.each<[string, number, Run[], Run[]]>([
    ["at the start", 1, [], runs],
    ["at the end", 6, runs, []],
    ["between runs", 4, runs.slice(0, 2), runs.slice(2)],
    [
      "inside a ruby run",
      2,
      [{ text: "脚", marks: ["bold"], ruby: "きゃくほん" }],
      [{ text: "本", marks: ["bold"], ruby: "きゃくほん" }, ...runs.slice(1)],
    ],
    ["inside tate-chu-yoko", 5, [...runs.slice(0, 2), { text: "1", marks: ["tcy"] }], [{ text: "2", marks: ["tcy"] }]],
  ])("%s", (_name, pos, before, after) => {
    expect(splitCoverLineAtCursor(lineState(runs, pos))).toEqual({ before, after });
  });

  it("splits at the start of a range", () => {
    expect(splitCoverLineAtCursor(lineState([{ text: "あいう" }], 2, 4))).toEqual({ before: [{ text: "あ" }], after: [{ text: "いう" }] });
  });
});

describe("runs of a line", () => {
  it("reads the first line of the editor's document", () => {
    const state = EditorState.create({ schema: CoverLineSchema, doc: coverLinesToDoc([[{ text: "一" }], [{ text: "二" }]]) });
    expect(coverLineRuns(state)).toEqual([{ text: "一" }]);
    expect(coverLineRuns(lineState([], 1))).toEqual([]);
  });

  it.each<[string, Run[], number]>([
    ["nothing", [], 0],
    ["kana", [{ text: "あいう" }], 3],
    ["a surrogate pair counts two", [{ text: "𠮷" }], 2],
    ["across runs", [{ text: "𠮷野", marks: ["bold"] }, { text: "家" }, { text: "12", marks: ["tcy"] }], 6],
  ])("text length: %s", (_name, runs, n) => {
    expect(runsTextLength(runs)).toBe(n);
    // Editor positions count the same units: the caret after the text sits at length + 1.
    expect(lineState(runs, 1).doc.content.size - 2).toBe(n);
  });

  it("gives one empty item when there are no lines, ids by index", () => {
    expect(coverLineItems([])).toEqual([{ id: 0, ver: 0, content: [] }]);
    expect(coverLineItems([[{ text: "a" }], [{ text: "b" }]]).map((i) => [i.id, i.ver])).toEqual([
      [0, 0],
      [1, 0],
    ]);
  });
});

describe("splitting and joining a field's lines", () => {
  const items: CoverLineItem[] = [
    { id: 0, ver: 0, content: [{ text: "脚本：山田" }] },
    { id: 1, ver: 2, content: [{ text: "𠮷日", marks: ["bold"] }] },
  ];
  const shape = (list: CoverLineItem[] | null) => list?.map((it) => [it.id, it.ver, it.content.map((r) => r.text).join(""), it.focus]);

  it.each<[string, number, Run[], Run[], unknown]>([
    ["in the middle: the caret goes to the new line", 0, [{ text: "脚本：" }], [{ text: "山田" }], [[0, 1, "脚本：", undefined], [9, 0, "山田", "start"], [1, 2, "𠮷日", undefined]]],
    ["at the end: the line keeps its editor", 0, [{ text: "脚本：山田" }], [], [[0, 0, "脚本：山田", undefined], [9, 0, "", "start"], [1, 2, "𠮷日", undefined]]],
    ["at the start: an empty line above keeps the caret", 1, [], [{ text: "𠮷日", marks: ["bold"] }], [[0, 0, "脚本：山田", undefined], [1, 3, "", "start"], [9, 0, "𠮷日", undefined]]],
    ["of a line no longer there: nothing", 9, [], [], undefined],
  ])("split %s", (_n, id, before, after, expected) => {
    expect(shape(splitCoverItems(items, id, before, after, 9))).toEqual(expected);
  });

  it("an empty line split stays put and gains an empty line after it", () => {
    const one: CoverLineItem[] = [{ id: 0, ver: 0, content: [] }];
    expect(shape(splitCoverItems(one, 0, [], [], 1))).toEqual([[0, 0, "", undefined], [1, 0, "", undefined]]);
  });

  it("joins a line to the one before, the caret at the old length in code units", () => {
    const joined = mergeCoverItems([items[1], { id: 5, ver: 0, content: [{ text: "x" }] }], 5, [{ text: "x" }]);
    expect(shape(joined)).toEqual([[1, 3, "𠮷日x", 3]]);
    expect(joined![0].content).toEqual([{ text: "𠮷日", marks: ["bold"] }, { text: "x" }]);
  });

  it("does nothing at the first line", () => {
    expect(mergeCoverItems(items, 0, items[0].content)).toBeNull();
  });
});
