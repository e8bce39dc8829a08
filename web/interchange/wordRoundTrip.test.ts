// Our own Word export read back by our Word reader: the script's lines come back in order, whatever the
// runs, ruby and tate-chu-yoko inside them, after the title page and the cast lines.

import { describe, expect, it } from "vitest";
import { type Block, encodeBody, numberScenes } from "../model/body";
import { newDefaultCover } from "../model/records";
import { buildWordDocument } from "./wordDocument";
import { readWordFile } from "./wordReader";

const blocks: Block[] = [
  { type: "scene", text: "駅前のロータリー（夜）" },
  {
    type: "action",
    text: "台本の締め切りは12月。花子、傘を閉じる。",
    runs: [
      { text: "台本", ruby: "だいほん" },
      { text: "の締め切りは" },
      { text: "12", marks: ["tcy"] },
      { text: "月。" },
      { text: "花子", marks: ["bold"] },
      { text: "、傘を閉じる。", color: "#dc2626" },
    ],
  },
  { type: "dialog", character: "花子（Ｍ）", text: "おはよう。" },
  { type: "dialog", text: "名前のないセリフ" },
  { type: "action", text: "" },
  { type: "scene", text: "ホーム", variant: "normal-cross" },
  { type: "scene", text: "回想", variant: "skip" },
  { type: "scene", text: "改札口", variant: "alpha" },
  { type: "action", text: "A & B <c> \"d\"" },
];

const bodyLines = (scenePrefix: (n: string) => string) => {
  const numbers = numberScenes(blocks.filter((b) => b.type === "scene").map((b) => b.variant ?? "normal"));
  let k = 0;
  return blocks.map((b) =>
    // A skipped scene has no number, so no mark and no space either.
    b.type === "scene" ? (numbers[k++] === "" ? "" : scenePrefix(numbers[k - 1])) + b.text : b.type === "dialog" ? `${b.character ?? ""}「${b.text}」` : b.text,
  );
};

async function readBack(bytes: Uint8Array): Promise<string[]> {
  return (await readWordFile("/w/台本.docx", async (path) => (expect(path).toBe("/w/台本.docx"), bytes))).split("\n");
}

describe("Word export read back", () => {
  it.each([
    { name: "scene numbers", options: {}, prefix: (n: string) => n + "　" },
    { name: "scene circles", options: { sceneCircle: true }, prefix: () => "〇　" },
  ])("gives the script's lines ($name)", async ({ options, prefix }) => {
    const lines = await readBack(buildWordDocument(encodeBody(blocks), "夏の駅", options));
    expect(lines).toEqual(bodyLines(prefix));
  });

  it("keeps the title page and the cast lines ahead of the script", async () => {
    const cover = newDefaultCover();
    cover.title.content = [[{ text: "夏の終わりの駅" }]];
    const cast = [[{ text: "山田", ruby: "やまだ" }, { text: "花子" }, { text: "　" }, { text: "（" }, { text: "28", tcy: true }, { text: "）" }]];
    const lines = await readBack(buildWordDocument(encodeBody(blocks), "夏の終わりの駅", {}, cover, cast));
    const body = bodyLines((n) => n + "　");
    expect(lines.slice(-body.length)).toEqual(body);
    const front = lines.slice(0, -body.length).join("\n");
    expect(front).toContain("夏の終わりの駅");
    expect(front).toContain("山田花子　（28）");
  });
});
