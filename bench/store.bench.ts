// The edited check runs after every keystroke: one `setText` with one changed line, then `isEdited()`,
// on a 200-page project with 5 drafts. Prints medians (target: at most 1 ms) and the ratio against
// serialising the whole project for each check.

import { expect, it } from "vitest";
import { breakColumns, columnCapacity, nameExtraCells, packPages } from "../web/manuscript/grid";
import { type Block, decodeBody } from "../web/model/body";
import { createAppStore } from "../web/store";
import { syntheticNames, syntheticProject, syntheticScript } from "./fixtures";

function pageCount(blocks: readonly Block[]): number {
  const items = blocks.map((b) => {
    const reduce = b.type === "dialog" ? nameExtraCells(b.character ?? "") : 0;
    const cols = breakColumns(b.text, columnCapacity(b.type, undefined, reduce)).length + 1;
    return { cols, splittable: b.type !== "scene" && cols > 1 };
  });
  return packPages(items).length;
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
  // The fixture's line count that first reaches 200 manuscript pages.
  let lineCount = 2000;
  while (pageCount(syntheticScript(1, lineCount)) < 200) lineCount += 100;
  const p = syntheticProject(5, lineCount);
  const store = createAppStore();
  store.getState().loadProject(p, "/tmp/bench.qrlproj");
  // The fixture's snippet order is renumbered on loading; saving settles it, as in a real session.
  store.getState().markSaved({ title: p.title, path: "/tmp/bench.qrlproj" });
  const saved = store.getState().text;
  const blocks = decodeBody(saved);
  const lines = saved.split("\n");

  // Texts with one line changed, spread over the script, built before timing: a character typed in
  // (the length changes), or one typed over (same length, so the bodies compare up to the change).
  const variants = (change: (line: string) => string) =>
    Array.from({ length: 64 }, (_, i) => {
      const k = Math.floor(((i + 0.5) / 64) * lines.length);
      const copy = [...lines];
      copy[k] = change(copy[k]);
      return copy.join("\n");
    });
  const inserted = variants((l) => l.replace("。", "あ。"));
  const replaced = variants((l) => l.replace(/。(?!.*。)/, "！"));

  const runs = 2000;
  const editCheck = (edits: string[]) =>
    measure(runs, (i) => {
      store.getState().setText(edits[i % edits.length]);
      if (!store.getState().isEdited()) throw new Error("an edit must count");
    });
  editCheck(inserted);
  const typedIn = editCheck(inserted);
  const typedOver = editCheck(replaced);
  const edited = Math.max(typedIn, typedOver);
  // The editor hands over a new string equal to the saved one, so the bodies are compared in full.
  const savedCopy = lines.join("\n");
  const reverted = measure(runs, () => {
    store.getState().setText(savedCopy);
    if (store.getState().isEdited()) throw new Error("the saved text must not count");
  });
  // A new but equal cast list: the one case that walks a side record.
  const equalCast = measure(runs, () => {
    store.getState().setCharacterOrder([...store.getState().characterOrder]);
    store.getState().upsertCharacter(syntheticNames[0], { ...store.getState().cast[0] });
    if (store.getState().isEdited()) throw new Error("equal records must not count");
  });
  // What a check costs that serialises the whole project each time.
  const naive = measure(200, (i) => {
    store.getState().setText(replaced[i % replaced.length]);
    const s = store.getState();
    const now = JSON.stringify(s.currentProject());
    const then = JSON.stringify({ title: p.title, author: p.author, drafts: s.savedSnapshot?.drafts, snippets: p.snippets });
    if (now === then) throw new Error("unreachable");
  });

  const pages = pageCount(blocks);
  console.log(
    `store: ${pages} pages, ${blocks.length} lines, body ${(saved.length / 1024).toFixed(0)} K chars per draft, 5 drafts`,
  );
  console.log(`store: setText + isEdited, one character typed in: median ${typedIn.toFixed(4)} ms`);
  console.log(`store: setText + isEdited, one character typed over: median ${typedOver.toFixed(4)} ms`);
  console.log(`store: setText back to the saved text + isEdited: median ${reverted.toFixed(4)} ms`);
  console.log(`store: equal but new cast records + isEdited: median ${equalCast.toFixed(4)} ms`);
  console.log(`store: serialising the whole project per check: median ${naive.toFixed(3)} ms (ratio to the slower edit check ${(naive / edited).toFixed(0)}×)`);
  expect(pages).toBeGreaterThanOrEqual(200);
});
