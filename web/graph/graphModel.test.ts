import { describe, expect, it } from "vitest";
import { allSuffixes, newCastMember } from "../model/records";
import { buildCharacterGraph, pairKey } from "./graphModel";
import { a, body, d, s } from "../testing/graphScripts";

const suffixes = allSuffixes([]);
const edgesOf = (text: string, castNames: string[]) =>
  buildCharacterGraph(text, castNames.map((n) => newCastMember(n)), suffixes).edges.map((e) => [e.a, e.b, e.scenes, e.sceneIndexes]);

describe("buildCharacterGraph", () => {
  it("is empty for an empty script and cast", () => {
    const g = buildCharacterGraph("", [], suffixes);
    expect(g).toEqual({ nodes: [], edges: [], isolated: [], peopleByScene: new Map() });
  });

  it.each([
    ["lines before the first heading form group −1", body(a("太郎と花子")), ["太郎", "花子"], [["太郎", "花子", [""], [-1]]]],
    [
      "three shared scenes give one edge with three entries; repeated mentions in a scene add none",
      body(d("太郎", "花子"), s("A"), d("花子", "太郎、太郎"), d("太郎", "花子"), s("B"), a("太郎花子"), s("C"), a("花子")),
      [],
      [["太郎", "花子", ["", "1 A", "2 B"], [-1, 0, 1]]],
    ],
    [
      "labels follow the scene variants; an empty heading is its number alone",
      body(s("朝"), a("太郎花子"), s("昼", "skip"), a("太郎花子"), s("夜"), a("太郎花子"), s(""), a("太郎花子")),
      ["太郎", "花子"],
      [["太郎", "花子", ["1 朝", " 昼", "2 夜", "3"], [0, 1, 2, 3]]],
    ],
    [
      "a name inside a longer name joins wherever the longer one is mentioned",
      body(d("山田", "…"), d("山田太郎", "…"), s("X"), a("山田太郎が来る")),
      [],
      [["山田", "山田太郎", ["", "1 X"], [-1, 0]]],
    ],
    [
      "edges come in order of creation with their ends in member order",
      body(d("花子", "…"), d("太郎", "…"), s("X"), a("次郎"), a("花子と太郎"), s("Y"), a("太郎と次郎")),
      ["次郎"],
      [["花子", "太郎", ["", "1 X"], [-1, 0]], ["次郎", "花子", ["1 X"], [0]], ["次郎", "太郎", ["1 X", "2 Y"], [0, 1]]],
    ],
  ])("%s", (_, text, castNames, expected) => {
    expect(edgesOf(text, castNames)).toEqual(expected);
  });

  it("lists speakers without suffix, then cast names, with counts, cast records and the isolated", () => {
    const hanako = { ...newCastMember("花子"), age: "17" };
    const ken = newCastMember("健");
    const jiro = { ...newCastMember("山本"), givenName: "次郎", displayGiven: true };
    const text = body(s("駅"), d("太郎（Ｍ）", "花子！"), d("花子", "はい"), s("家"), d("次郎", "ただいま"));
    const g = buildCharacterGraph(text, [hanako, ken, jiro], suffixes);
    expect(g.nodes).toEqual([
      { name: "太郎", count: 1, char: null },
      { name: "花子", count: 2, char: hanako },
      { name: "次郎", count: 1, char: jiro },
      { name: "健", count: 0, char: ken },
    ]);
    expect(g.isolated).toEqual(["次郎", "健"]);
    expect(g.peopleByScene).toEqual(new Map([[0, ["太郎", "花子"]], [1, ["次郎"]]]));
  });
});

describe("pairKey", () => {
  it("is the same for both orders and tells pairs apart that plain joining would not", () => {
    expect(pairKey("b", "a")).toBe(pairKey("a", "b"));
    expect(pairKey("ab", "c")).not.toBe(pairKey("a", "bc"));
  });
});
