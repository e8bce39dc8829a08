// A small script with every kind of printed line: scene headings of several variants, action with
// ruby, tate-chu-yoko, bold and colour, dialogue with short and long speaker names, a line that
// runs across a page; a title page and a one-page cast sheet.
import { type Block, encodeBody } from "../web/model/body";
import { newDefaultSheetPage } from "../web/model/castSheet";
import { type Project, emptyDraftContent, newDraft } from "../web/model/project";
import { newDefaultCover } from "../web/model/records";

const rain = "雨の降る夕方、駅のホームに立つ二人。遠くで踏切の音が鳴っている。";

export function sampleBlocks(): Block[] {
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
    { type: "dialog", character: "花子", text: "おはよう。今日は朝から雨が降っていて、駅までの道がとても長く感じられたの。" },
    { type: "dialog", character: "佐々木小次郎太", text: "それは大変だったね。僕のほうは傘を忘れてしまって、コンビニで一本買ったところだよ。" },
    { type: "scene", text: "ホーム（夜）", variant: "normal-cross" },
    { type: "action", text: rain + rain },
    { type: "scene", text: "改札口", variant: "alpha" },
  ];
  for (let i = 0; i < 8; i++) {
    blocks.push({ type: "action", text: rain + rain });
    blocks.push({ type: "dialog", character: i % 2 ? "花子" : "太郎", text: "「もう行かないと」" + rain });
  }
  blocks.push({ type: "scene", text: "回想・夏の海", variant: "skip" });
  blocks.push({ type: "scene", text: "駅前のロータリー（朝）" });
  for (let i = 0; i < 6; i++) blocks.push({ type: "action", text: rain + rain + rain });
  blocks.push({ type: "action", text: "" });
  blocks.push({ type: "dialog", character: "太郎", text: "行ってきます。" });
  return blocks;
}

export function sampleProject(): Project {
  const cover = newDefaultCover();
  cover.title.content = [[{ text: "夏の終わりの駅" }]];
  cover.title.fontSize = 28;
  cover.right.content = [[{ text: "連続ドラマ　第" }, { text: "3", marks: ["tcy"] }, { text: "話" }]];
  cover.left.content = [[{ text: "脚本　" }, { text: "山田太郎", ruby: "やまだたろう" }], [{ text: "第二稿" }]];
  const sheet = newDefaultSheetPage();
  sheet.columns = [null, "花子", "太郎", "佐々木小次郎太", null, null, null, null, null, null];
  const content = {
    ...emptyDraftContent(),
    body: encodeBody(sampleBlocks()),
    cast: [
      { familyName: "山田", givenName: "花子", displayGiven: true, familyReading: "やまだ", givenReading: "はなこ", age: "28", note: "駅員", actor: "" },
      { familyName: "鈴木", givenName: "太郎", displayGiven: true, familyReading: "すずき", givenReading: "たろう", age: "30歳", note: "会社員", actor: "" },
    ],
    cover,
    castSheet: { pages: [sheet] },
  };
  const draft = newDraft(content, "第二稿");
  return { title: "夏の終わりの駅", author: "山田太郎", drafts: [draft], activeId: draft.id, snippets: [] };
}
