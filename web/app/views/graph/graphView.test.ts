import { describe, expect, it } from "vitest";
import { buildCharacterGraph } from "../../../graph/graphModel";
import { a, body, d, s } from "../../../testing/graphScripts";
import { translate } from "../../../i18n/translate";
import { allSuffixes, newCastMember } from "../../../model/records";
import { edgeCard, nodeCard } from "./cards";
import { graphHighlight } from "./highlight";

// 太郎–花子 share scenes −1 and 0, 花子–次郎 and 太郎–次郎 scene 0; 健 is alone in scene 1; scene 2 has nobody.
const model = buildCharacterGraph(
  body(d("太郎", "花子"), s("駅"), d("花子", "…"), d("次郎", "太郎と花子"), s("夜"), d("健", "…"), s("朝"), a("風")),
  [],
  allSuffixes([]),
);
const names = (h: ReturnType<typeof graphHighlight>) => h && [...h.names].sort();
const edges = (h: ReturnType<typeof graphHighlight>) => h && [...h.edges].sort();

describe("graphHighlight", () => {
  it("dims nothing without hover or focus", () => {
    expect(graphHighlight(model, null, null)).toBeNull();
  });

  it.each([
    ["a character focus: the person and their neighbours", { kind: "character", name: "次郎" } as const, null, ["太郎", "次郎", "花子"], [1, 2]],
    ["a hovered circle wins over the focus", { kind: "character", name: "次郎" } as const, "健", ["健"], []],
    ["a scene focus: its members and the edges of that scene", { kind: "scene", sceneIndex: 0 } as const, null, ["太郎", "次郎", "花子"], [0, 1, 2]],
    ["the lines before the first heading", { kind: "scene", sceneIndex: -1 } as const, null, ["太郎", "花子"], [0]],
    ["a scene where nobody is mentioned dims everything", { kind: "scene", sceneIndex: 2 } as const, null, [], []],
    ["so does a scene that is not there", { kind: "scene", sceneIndex: 9 } as const, null, [], []],
    ["a focused name without a circle dims everything drawn", { kind: "character", name: "誰か" } as const, null, ["誰か"], []],
  ])("%s", (_, focus, hovered, expectedNames, expectedEdges) => {
    const h = graphHighlight(model, focus, hovered);
    expect(names(h)).toEqual([...expectedNames].sort());
    expect(edges(h)).toEqual(expectedEdges);
  });
});

describe("cards", () => {
  const en = (key: string) => translate(key, "en");

  it("shows the cast record's details, then the appearances", () => {
    const member = { ...newCastMember("山田"), givenName: "花子", age: "17", note: "転校生\n無口" };
    expect(nodeCard({ name: "山田", count: 4, char: member }, en)).toEqual({
      title: "山田",
      rows: [
        { label: "Full name", value: "山田 花子" },
        { label: "Age", value: "17" },
        { label: "Notes", value: "転校生\n無口" },
        { label: "Appearances", value: "4" },
      ],
    });
  });

  it("leaves out a full name equal to the name and empty fields; says when there is no record", () => {
    expect(nodeCard({ name: "健", count: 0, char: newCastMember("健") }, en).rows).toEqual([{ label: "Appearances", value: "0" }]);
    expect(nodeCard({ name: "太郎", count: 2, char: null }, (k) => translate(k, "ja")).rows).toEqual([
      { label: "登場回数", value: "2" },
      { label: "", value: "人物設定は未登録です" },
    ]);
  });

  it("lists an edge's scenes one per line", () => {
    expect(edgeCard(model.edges[0])).toEqual({ title: "太郎 ⇄ 花子", rows: [{ label: "", value: "\n1 駅" }] });
  });
});
