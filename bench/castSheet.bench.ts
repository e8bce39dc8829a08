// The cast-sheet view in the real program: a key in a name cell (keydown to handled, and to the next
// frame) and switching to the view, on a sheet of 5 pages of 30 columns against a one-page sheet of
// 10 columns measured in the same run.
import { existsSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { it } from "vitest";
import { Program, programPath, freshDir, waitFor } from "../e2e/harness";
import { encodeBody } from "../web/model/body";
import { emptyCastSheet, setSheetColumnCount, addSheetPage, updateSheetPage, type CastSheet } from "../web/model/castSheet";
import { emptyDraftContent, newDraft, serializeProject } from "../web/model/project";
import { newCastMember } from "../web/model/records";
import { summarize } from "../web/testing/editorBench";

const KEYS = 200;
const SWITCHES = 15;

const family = [..."山川田中村本小林森池石原松井木"];
const given = [..."太郎花子一二三健真由美"];

function project(pages: number, columns: number): string {
  const cast = Array.from({ length: pages * columns }, (_, i) => ({
    ...newCastMember(`${family[i % family.length]}${family[(i * 7 + 3) % family.length]}${i}`),
    givenName: `${given[i % given.length]}${given[(i * 3 + 1) % given.length]}`,
    familyReading: "よみ",
    givenReading: "よみ",
    age: String(20 + (i % 50)),
    actor: "俳優名",
    note: "設定の文",
  }));
  let sheet: CastSheet = setSheetColumnCount(emptyCastSheet(), columns);
  for (let p = 1; p < pages; p++) sheet = addSheetPage(sheet);
  for (let p = 0; p < pages; p++) {
    sheet = updateSheetPage(sheet, p, (page) => {
      for (let c = p === 0 ? 1 : 0; c < columns; c++) {
        const m = cast[p * columns + c];
        page.columns[c] = m.familyName;
      }
    });
  }
  const body = encodeBody(cast.slice(0, 20).map((m) => ({ type: "dialog" as const, character: m.familyName, text: "台詞です。" })));
  const draft = newDraft({ ...emptyDraftContent(), body, cast, castSheet: sheet }, "初稿");
  return serializeProject({ title: "計測", author: "", drafts: [draft], activeId: draft.id, snippets: [] });
}

interface Sample {
  script: number;
  frame: number;
  /** Switches only: the layout still to do after the commit. */
  layout?: number;
}

/** In the page: dispatches keys on a focused name cell and times each to handled and to the next frame. */
const typingScript = `
  const [count, done] = [arguments[0], arguments[arguments.length - 1]];
  const cell = document.querySelector('.qrl-cast-cell--editable[data-page="' + arguments[1] + '"][data-row="0"][data-column="3"]');
  cell.focus();
  const micro = () => new Promise((r) => queueMicrotask(r));
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  (async () => {
    const out = [];
    await frame();
    for (let i = 0; i < count; i++) {
      const key = i % 2 === 0 ? { key: " ", code: "Space" } : { key: "Backspace", code: "Backspace" };
      const t0 = performance.now();
      cell.dispatchEvent(new KeyboardEvent("keydown", { ...key, bubbles: true, cancelable: true }));
      await micro(); await micro();
      const t1 = performance.now();
      await frame();
      out.push({ script: t1 - t0, frame: performance.now() - t0 });
    }
    done(out);
  })();
`;

/** In the page: switches to the view with the status bar's tab, and back. */
const switchScript = `
  const [count, done] = [arguments[0], arguments[arguments.length - 1]];
  const key = (code) => document.querySelector('[role=tab][data-view="' + (code === "Digit3" ? "characterTable" : "body") + '"]').click();
  const micro = () => new Promise((r) => queueMicrotask(r));
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  (async () => {
    const to = [], back = [];
    for (let i = 0; i < count; i++) {
      let t0 = performance.now();
      key("Digit3");
      await micro(); await micro();
      let t1 = performance.now();
      if (!document.querySelector(".qrl-cast-page")) { done({ error: "view did not switch" }); return; }
      // Layout the commit left undone, timed apart from painting.
      document.querySelector(".qrl-editor-screen").scrollWidth;
      const t2 = performance.now();
      await frame();
      to.push({ script: t1 - t0, layout: t2 - t1, frame: performance.now() - t0 });
      t0 = performance.now();
      key("Digit1");
      await micro(); await micro();
      t1 = performance.now();
      await frame();
      back.push({ script: t1 - t0, frame: performance.now() - t0 });
    }
    done({ to, back });
  })();
`;

const fmt = (label: string, xs: Sample[]) => {
  const s = summarize(xs.map((x) => x.script));
  const f = summarize(xs.map((x) => x.frame));
  return `${label}: script median ${s.median.toFixed(2)} ms, p99 ${s.p99.toFixed(2)} ms; to next frame median ${f.median.toFixed(2)} ms, p99 ${f.p99.toFixed(2)} ms (n ${xs.length})`;
};

async function measure(pages: number, columns: number): Promise<{ typing: Sample[]; to: Sample[]; back: Sample[] }> {
  const file = join(freshDir(), "計測.qrlproj");
  writeFileSync(file, project(pages, columns));
  const app = await Program.launch({ args: [file] });
  try {
    await waitFor("script", () => app.execute<boolean>(`return (document.querySelector(".ProseMirror")?.textContent ?? "").includes("台詞")`), 20_000);
    const sw = await app.executeAsync<{ to: Sample[]; back: Sample[]; error?: string }>(switchScript, SWITCHES);
    if (sw.error) throw new Error(sw.error);
    await app.executeAsync(`const d = arguments[arguments.length - 1]; document.querySelector('[role=tab][data-view="characterTable"]').click(); requestAnimationFrame(() => d(null));`);
    const typing: Sample[] = [];
    for (let done = 0; done < KEYS; done += 50) {
      typing.push(...(await app.executeAsync<Sample[]>(typingScript, 50, Math.min(2, pages - 1))));
    }
    return { typing, to: sw.to, back: sw.back };
  } finally {
    await app.close();
  }
}

it.skipIf(!existsSync(programPath))("cast-sheet typing and view switch in the real program", async () => {
  const base = await measure(1, 10);
  const big = await measure(5, 30);
  console.log(fmt("key in a name cell, 1 page × 10 columns (baseline)", base.typing));
  console.log(fmt("key in a name cell, 5 pages × 30 columns (goal p99 script <= 16 ms)", big.typing));
  console.log(fmt("switch to the cast sheet, 1 page × 10 columns (baseline)", base.to));
  console.log(fmt("switch to the cast sheet, 5 pages × 30 columns (goal <= 200 ms)", big.to));
  console.log(fmt("switch back to the script, 5 pages × 30 columns", big.back));
  const layout = (xs: Sample[]) => summarize(xs.map((x) => x.layout ?? 0)).median.toFixed(1);
  console.log(`layout after the switch's commit (median): baseline ${layout(base.to)} ms, 5 × 30 ${layout(big.to)} ms`);
  const ratio = (a: Sample[], b: Sample[], k: "script" | "frame") => summarize(a.map((x) => x[k])).median / Math.max(0.001, summarize(b.map((x) => x[k])).median);
  console.log(
    `ratios against the baseline (median): typing script ×${ratio(big.typing, base.typing, "script").toFixed(2)}, frame ×${ratio(big.typing, base.typing, "frame").toFixed(2)}; switch script ×${ratio(big.to, base.to, "script").toFixed(2)}, frame ×${ratio(big.to, base.to, "frame").toFixed(2)}`,
  );
});
