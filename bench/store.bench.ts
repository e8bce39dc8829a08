// The edited check runs after every keystroke: one `setText` with one changed line, then `isEdited()`,
// on a 200-page project with 5 drafts. Prints medians (target: at most 1 ms) and the ratio against
// serialising the whole project for each check.

import { expect, it } from "vitest";
import { type Block, encodeBody } from "../web/model/body";
import { type CastSheet, newDefaultSheetPage } from "../web/model/castSheet";
import { type Draft, type Project, newDraft } from "../web/model/project";
import { type CastMember, type Snippet, fillCoverCredit, fillCoverTitle, newCastMember, newDefaultCover } from "../web/model/records";
import { createAppStore } from "../web/model/store";
import { columnCapacity, breakColumns, nameExtraCells, packPages } from "../web/editor/grid";

// A small deterministic generator, so every run measures the same script.
function rng(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const kana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";
const kanji = "夜朝雨風海山街駅家部屋窓扉机声顔手目心光影道空時間";
const names = ["太郎", "花子", "健一", "美咲", "先生", "刑事", "母", "少年"];

function phrase(r: () => number, length: number): string {
  let s = "";
  for (let i = 0; i < length; i++) {
    const pool = r() < 0.3 ? kanji : kana;
    s += pool[Math.floor(r() * pool.length)];
    if (r() < 0.08) s += "、";
  }
  return s + "。";
}

function pageCount(blocks: readonly Block[]): number {
  const items = blocks.map((b) => {
    const reduce = b.type === "dialog" ? nameExtraCells(b.character ?? "") : 0;
    const cols = breakColumns(b.text, columnCapacity(b.type, undefined, reduce)).length + 1;
    return { cols, splittable: b.type !== "scene" && cols > 1 };
  });
  return packPages(items).length;
}

/** A script of at least `pages` manuscript pages. */
function script(seed: number, pages: number): Block[] {
  const r = rng(seed);
  const blocks: Block[] = [];
  while (blocks.length % 200 !== 0 || blocks.length === 0 || pageCount(blocks) < pages) {
    const k = r();
    if (k < 0.06) blocks.push({ type: "scene", text: phrase(r, 6) });
    else if (k < 0.5) blocks.push({ type: "action", text: phrase(r, 10 + Math.floor(r() * 40)) });
    else blocks.push({ type: "dialog", character: names[Math.floor(r() * names.length)], text: phrase(r, 8 + Math.floor(r() * 50)) });
  }
  return blocks;
}

function cast(): CastMember[] {
  return names.map((n, i) => ({ ...newCastMember(n), age: String(20 + i), note: "設定".repeat(10), actor: "俳優" + i }));
}

function castSheet(): CastSheet {
  const page = { ...newDefaultSheetPage(), columns: [...names, null, null] };
  return { pages: [page, { ...newDefaultSheetPage(), columns: [...names.slice(0, 4), null, null, null, null, null, null] }] };
}

function project(blocks: Block[]): Project {
  const drafts: Draft[] = [];
  for (let d = 0; d < 5; d++) {
    const body = encodeBody(blocks.map((b, i) => (i % 97 === d ? { ...b, text: b.text + "改" + d } : b)));
    const cover = fillCoverCredit(fillCoverTitle(newDefaultCover(), "長い作品"), "作者");
    drafts.push(
      newDraft(
        { body, cast: cast(), suffixes: ["（回想）"], cover, characterOrder: [...names], castSheet: castSheet() },
        d === 0 ? "初稿" : "第" + (d + 1) + "稿",
      ),
    );
  }
  const snippets: Snippet[] = [{ id: "s1", type: "action", text: "テキスト", label: "", scope: "project", order: 0 }];
  return { title: "長い作品", author: "作者", drafts, activeId: drafts[4].id, snippets };
}

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function measure(runs: number, body: (i: number) => void): number {
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    body(i);
    times.push(performance.now() - t0);
  }
  return median(times);
}

it("setText of one changed line, then isEdited, on 200 pages × 5 drafts", () => {
  const blocks = script(7, 200);
  const p = project(blocks);
  const store = createAppStore();
  store.getState().loadProject(p, "/tmp/bench.qrlproj");
  const saved = store.getState().text;
  const lines = saved.split("\n");

  // Texts with one line changed, spread over the script, built before timing.
  const edits = Array.from({ length: 64 }, (_, i) => {
    const k = Math.floor(((i + 0.5) / 64) * lines.length);
    const copy = [...lines];
    copy[k] = copy[k].replace("。", "あ。");
    return copy.join("\n");
  });

  const runs = 2000;
  for (let i = 0; i < 200; i++) store.getState().setText(edits[i % edits.length]);

  const edited = measure(runs, (i) => {
    store.getState().setText(edits[i % edits.length]);
    if (!store.getState().isEdited()) throw new Error("an edit must count");
  });
  // The editor hands over a new string equal to the saved one, so the bodies are compared in full.
  const savedCopy = lines.join("\n");
  const reverted = measure(runs, () => {
    store.getState().setText(savedCopy);
    if (store.getState().isEdited()) throw new Error("the saved text must not count");
  });
  // A new but equal cast list: the one case that walks a side record.
  const equalCast = measure(runs, () => {
    store.getState().setCharacterOrder([...store.getState().characterOrder]);
    store.getState().upsertCharacter(names[0], { ...store.getState().cast[0] });
    if (store.getState().isEdited()) throw new Error("equal records must not count");
  });
  // What a check costs that serialises the whole project each time.
  const naive = measure(200, (i) => {
    store.getState().setText(edits[i % edits.length]);
    const s = store.getState();
    const now = JSON.stringify(s.currentProject());
    const then = JSON.stringify({ title: p.title, author: p.author, drafts: s.savedSnapshot?.drafts, snippets: p.snippets });
    if (now === then) throw new Error("unreachable");
  });

  const pages = pageCount(blocks);
  console.log(
    `store: ${pages} pages, ${blocks.length} lines, body ${(saved.length / 1024).toFixed(0)} K chars per draft, 5 drafts`,
  );
  console.log(`store: setText + isEdited, one line changed: median ${edited.toFixed(4)} ms`);
  console.log(`store: setText back to the saved text + isEdited: median ${reverted.toFixed(4)} ms`);
  console.log(`store: equal but new cast records + isEdited: median ${equalCast.toFixed(4)} ms`);
  console.log(`store: serialising the whole project per check: median ${naive.toFixed(3)} ms (ratio ${(naive / edited).toFixed(0)}×)`);
  expect(pages).toBeGreaterThanOrEqual(200);
});
