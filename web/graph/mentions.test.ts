import { describe, expect, it } from "vitest";
import { blockMentions, sceneGroups } from "./mentions";
import { a, d, s } from "../testing/graphScripts";

describe("blockMentions", () => {
  it.each([
    ["a name in the text", a("太郎が来る"), "太郎", true],
    ["the speaker", d("花子", "はい"), "花子", true],
    ["across the seam of speaker and text", d("山", "田です"), "山田", true],
    ["a scene heading", s("太郎の部屋"), "太郎", true],
    ["an empty name", a("太郎"), "", false],
    ["case matters", a("Bob runs"), "bob", false],
    ["absent", a("誰もいない"), "太郎", false],
  ])("%s", (_, block, name, expected) => {
    expect(blockMentions(block, name)).toBe(expected);
  });
});

describe("sceneGroups", () => {
  const names = ["太郎", "花子", "山田", "山田太郎"];

  it("groups the mentions by scene, in name order within a line and first-mention order across lines", () => {
    const blocks = [
      a("太郎が歩く。"),
      d("花子", "こんにちは太郎。"),
      s("駅"),
      d("太郎", "山田太郎さん"),
      s("夜", "skip"),
      a("花子と山田"),
      a("山田、花子"),
      s(""),
      s("花子の家", "alpha"),
    ];
    expect(sceneGroups(blocks, names)).toEqual([
      { index: -1, label: "", members: ["太郎", "花子"] },
      { index: 0, label: "1 駅", members: ["太郎", "山田", "山田太郎"] },
      { index: 1, label: " 夜", members: ["花子", "山田"] },
      { index: 2, label: "2", members: [] },
      { index: 3, label: "2A 花子の家", members: ["花子"] },
    ]);
  });

  it("gives no groups for no lines, and no group −1 when the script opens with a heading", () => {
    expect(sceneGroups([], names)).toEqual([]);
    expect(sceneGroups([s("朝"), a("太郎")], names)).toEqual([{ index: 0, label: "1 朝", members: ["太郎"] }]);
  });
});
