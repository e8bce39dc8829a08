// Deterministic synthetic scripts and projects for the benchmarks: scene headings of every variant, action,
// dialogue, ruby readings, tate-chu-yoko digits and the occasional bold word.

import { type Block, type Run, type SceneVariant, encodeBody, sceneVariants } from "../web/model/body";
import { seededRandom } from "../web/testing/seededRandom";
import { type CastSheet, newDefaultSheetPage } from "../web/model/castSheet";
import { type Draft, type Project, defaultDraftName } from "../web/model/project";
import { type CastMember, type Snippet, fillCoverCredit, fillCoverTitle, newCastMember, newDefaultCover } from "../web/model/records";

const kana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";
const kanji = "夜朝雨風海山街駅家部屋窓扉机声顔手目心光影道空時間";
/** The speakers of the synthetic script. */
export const syntheticNames = ["太郎", "花子", "健一", "美咲", "先生", "刑事", "母", "少年"];
const rubyWords: Array<[string, string]> = [
  ["東京", "とうきょう"],
  ["刹那", "せつな"],
  ["黄昏", "たそがれ"],
  ["所謂", "いわゆる"],
];

function phrase(r: () => number, length: number): string {
  let s = "";
  for (let i = 0; i < length; i++) {
    const pool = r() < 0.3 ? kanji : kana;
    s += pool[Math.floor(r() * pool.length)];
    if (r() < 0.08) s += "、";
  }
  return s + "。";
}

function formattedRuns(r: () => number, length: number): Run[] {
  const runs: Run[] = [{ text: phrase(r, Math.max(1, length >> 1)) }];
  const k = r();
  if (k < 0.4) {
    const [word, reading] = rubyWords[Math.floor(r() * rubyWords.length)];
    runs.push({ text: word, ruby: reading });
  } else if (k < 0.8) {
    runs.push({ text: String(10 + Math.floor(r() * 90)), marks: ["tcy"] });
  } else {
    runs.push({ text: phrase(r, 3), marks: ["bold"] });
  }
  runs.push({ text: phrase(r, Math.max(1, length >> 1)) });
  return runs;
}

function line(r: () => number, type: Block["type"], length: number): Block {
  const block: Block = { type, text: "" };
  if (r() < 0.1) {
    block.runs = formattedRuns(r, length);
    block.text = block.runs.map((x) => x.text).join("");
  } else {
    block.text = phrase(r, length);
  }
  return block;
}

/** A script of `lines` blocks (6,000 by default: about 200 manuscript pages of mixed lines). */
export function syntheticScript(seed = 1, lines = 6000): Block[] {
  const r = seededRandom(seed);
  const blocks: Block[] = [];
  while (blocks.length < lines) {
    const k = r();
    if (k < 0.05 || blocks.length === 0) {
      const b = line(r, "scene", 6);
      const variant: SceneVariant = r() < 0.8 ? "normal" : sceneVariants[Math.floor(r() * sceneVariants.length)];
      if (variant !== "normal") b.variant = variant;
      blocks.push(b);
    } else if (k < 0.45) {
      blocks.push(line(r, "action", 4 + Math.floor(r() * 20)));
    } else {
      const b = line(r, "dialog", 4 + Math.floor(r() * 22));
      b.character = syntheticNames[Math.floor(r() * syntheticNames.length)];
      blocks.push(b);
    }
  }
  return blocks;
}

function cast(): CastMember[] {
  return syntheticNames.map((n, i) => ({ ...newCastMember(n), age: String(20 + i), note: "設定".repeat(10), actor: "俳優" + i }));
}

function castSheet(): CastSheet {
  const page = newDefaultSheetPage();
  syntheticNames.forEach((n, i) => (page.columns[i] = n));
  return { pages: [page] };
}

/** A project of `drafts` drafts, each a different synthetic script of `lines` lines, with cast, cover and sheet. */
export function syntheticProject(drafts = 5, lines = 6000): Project {
  const list: Draft[] = Array.from({ length: drafts }, (_, i) => ({
    id: `d-bench-${i}`,
    name: defaultDraftName(i),
    created: 1_700_000_000_000 + i,
    updated: 1_700_000_000_000 + i,
    body: encodeBody(syntheticScript(i + 1, lines)),
    cast: cast(),
    suffixes: ["（回想）"],
    cover: fillCoverCredit(fillCoverTitle(newDefaultCover(), "夜の駅"), "山田"),
    characterOrder: [...syntheticNames],
    castSheet: castSheet(),
  }));
  const snippets: Snippet[] = [{ id: "s-bench", type: "action", text: "暗転。", label: "", scope: "project", order: 1 }];
  return { title: "夜の駅", author: "山田", drafts: list, activeId: list[0].id, snippets };
}
