import { describe, expect, it } from "vitest";
import { encodeBody } from "../model/body";
import { newCastMember } from "../model/records";
import {
  assignHighlightColors,
  characterColors,
  characterCounts,
  charactersWithCast,
  colorRuns,
  countMentions,
  countOccurrences,
  deriveDocument,
  derivedSignature,
  highlightColor,
  sortCharacters,
} from "./derived";
import { build } from "../testing/pmBuilders";

/** An action line that needs exactly `cols` columns. */
const cols = (n: number) => `a:${"あ".repeat(23 * n)}`;

describe("deriveDocument", () => {
  it.each([
    ["one empty action", ["a:"], 1, [""], []],
    ["three scenes on a page, the next page continues the last", ["s:a", "s:b", "s:c", cols(17)], 2, ["1、2、3", "3"], [[0, "1", 0, 0], [1, "2", 0, 1], [2, "3", 0, 2]]],
    [
      "a skip heading neither numbers nor changes the carried label",
      ["s:a", "s[skip]:b", "s:c", cols(14), "s[skip]:d"],
      2,
      ["1、2", "2"],
      [[0, "1", 0, 0], [1, "", 0, 1], [2, "2", 0, 2], [4, "", 1, 0]],
    ],
    ["letters before any number", ["s[alpha]:a", "s[alpha]:b"], 1, ["1A、1B"], [[0, "1A", 0, 0], [1, "1B", 0, 1]]],
    [
      "a heading that opens page 2 follows the continued scene",
      ["s:a", "s:b", "s:c", cols(14), "s:d"],
      2,
      ["1、2、3", "3、4"],
      [[0, "1", 0, 0], [1, "2", 0, 1], [2, "3", 0, 2], [4, "4", 1, 0]],
    ],
    [
      "a scene heading that no longer fits moves whole to the next page",
      [cols(16), "s:" + "あ".repeat(40)],
      2,
      ["", "1"],
      [[1, "1", 1, 0]],
    ],
  ] as [string, string[], number, string[], [number, string, number, number][]][])(
    "%s",
    (_name, lines, pageCount, labels, scenes) => {
      const d = deriveDocument(build(lines).doc);
      expect(d.pageCount).toBe(pageCount);
      expect(d.pageSceneLabels).toEqual(labels);
      expect(d.scenes.map((s) => [s.blockIndex, s.number, s.page, s.column])).toEqual(scenes);
    },
  );

  it("carries scene text and variant, and signs equal content equally", () => {
    const a = deriveDocument(build(["s[alpha-cross]:公園", "a:x"]).doc);
    expect(a.scenes[0]).toEqual({ blockIndex: 0, number: "1A", text: "公園", variant: "alpha-cross", page: 0, column: 0 });
    const b = deriveDocument(build(["s[alpha-cross]:公園", "a:y"]).doc);
    expect(derivedSignature(a)).toBe(derivedSignature(b));
    expect(derivedSignature(a)).toBe("1|1A|0:1A:公園:alpha-cross:0:0");
    const c = deriveDocument(build(["s[alpha-cross]:公園!", "a:y"]).doc);
    expect(derivedSignature(c)).not.toBe(derivedSignature(a));
  });
});

describe("characters", () => {
  const body = encodeBody([
    { type: "dialog", character: "太郎（Ｍ）", text: "花子、来て" },
    { type: "action", text: "太郎と花子。" },
    { type: "dialog", character: "花子", text: "はい" },
    { type: "dialog", character: "", text: "誰" },
  ]);
  const suffixes = ["（Ｍ）", "（ＯＳ）"];

  it.each([
    ["aaaa", "aa", 2],
    ["abc", "", 0],
    ["太郎太郎", "太郎", 2],
  ])("countOccurrences(%j, %j) = %d", (text, needle, n) => expect(countOccurrences(text, needle)).toBe(n));

  it("counts a suffixed speaker under its base name, then adds the cast once", () => {
    expect(characterCounts(body, ["花子", "次郎", "", "太郎（ＯＳ）"], suffixes)).toEqual([
      { name: "太郎", count: 2 },
      { name: "花子", count: 3 },
      { name: "次郎", count: 0 },
    ]);
    expect(countMentions(body, "花子")).toBe(3);
  });

  it("pairs names with the first cast member of that display name", () => {
    const a = { ...newCastMember("花子"), actor: "A" };
    const b = { ...newCastMember("花子"), actor: "B" };
    const c = newCastMember("三郎");
    const list = charactersWithCast(body, [a, b, c], suffixes);
    expect(list.map((e) => [e.name, e.char?.actor ?? null])).toEqual([
      ["太郎", null],
      ["花子", "A"],
      ["三郎", ""],
    ]);
  });

  const list = [
    { name: "A", count: 2 },
    { name: "B", count: 5 },
    { name: "C", count: 2 },
    { name: "D", count: 1 },
  ];
  it.each([
    ["registration", "asc", ["A", "B", "C", "D"]],
    ["registration", "desc", ["D", "C", "B", "A"]],
    ["count", "asc", ["D", "A", "C", "B"]],
    ["count", "desc", ["B", "C", "A", "D"]],
    ["custom", "desc", ["C", "A", "B", "D"]],
  ] as const)("sorts by %s %s", (mode, dir, names) => {
    const sorted = sortCharacters(list, { mode, dir }, ["C", "X", "A"]);
    expect(sorted.map((e) => e.name)).toEqual(names);
    expect(sorted).not.toBe(list);
  });

  it("gives highlight colours by position, the ninth wrapping to the first", () => {
    expect(highlightColor(8)).toBe(highlightColor(0));
    expect(highlightColor(0)).toBe("#fde047");
    expect(assignHighlightColors(["x", "y"])).toEqual([
      { name: "x", color: "#fde047" },
      { name: "y", color: "#86efac" },
    ]);
  });

  it("colours names, the earlier entry winning where they overlap", () => {
    const entries = [
      { name: "太郎", color: "#1" },
      { name: "郎花", color: "#2" },
      { name: "", color: "#3" },
    ];
    expect(characterColors("太郎花子郎花", entries)).toEqual(["#1", "#1", "#2", null, "#2", "#2"]);
    expect(colorRuns("太郎花子郎花", entries)).toEqual([
      { from: 0, to: 2, color: "#1" },
      { from: 2, to: 3, color: "#2" },
      { from: 4, to: 6, color: "#2" },
    ]);
  });
});
