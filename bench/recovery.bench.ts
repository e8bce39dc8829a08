// Auto-save and crash recovery, measured: the recovery record's serialisation on a 200-page,
// 5-draft project; typing with auto-save every second against auto-save off in the real program;
// and the crash scenarios with many trials, their outcomes counted.
import { randomBytes } from "node:crypto";
import { existsSync } from "node:fs";
import { expect, it } from "vitest";
import { breakColumns, columnCapacity, nameExtraCells, packPages } from "../web/manuscript/grid";
import type { Block } from "../web/model/body";
import { createAppStore } from "../web/store";
import { seededRandom } from "../web/testing/seededRandom";
import { recoveryRecordOf } from "../web/workflows/autoSave";
import { type TypingSummary, summarize } from "../web/testing/editorBench";
import {
  canMount,
  homeWithInterval,
  killDuringWrites,
  readOnlyDataFolder,
  startOverDamagedRecord,
  typeKillRestore,
} from "../e2e/crash";
import { Program, programPath } from "../e2e/harness";
import { syntheticProject, syntheticScript } from "./fixtures";

const TRIALS = Number(process.env.QRL_CRASH_TRIALS ?? 50);
const realProgram = existsSync(programPath) && !!process.env.DISPLAY;

function pageCount(blocks: readonly Block[]): number {
  const items = blocks.map((b) => {
    const reduce = b.type === "dialog" ? nameExtraCells(b.character ?? "") : 0;
    const cols = breakColumns(b.text, columnCapacity(b.type, undefined, reduce)).length + 1;
    return { cols, splittable: b.type !== "scene" && cols > 1 };
  });
  return packPages(items).length;
}

it("recovery record of 200 pages × 5 drafts: serialisation", () => {
  let lines = 2000;
  while (pageCount(syntheticScript(1, lines)) < 200) lines += 100;
  const store = createAppStore();
  store.getState().loadProject(syntheticProject(5, lines), null);
  store.getState().setText(store.getState().text + "一字");
  const times: number[] = [];
  let size = 0;
  for (let i = 0; i < 60; i++) {
    const t0 = performance.now();
    // What a tick does on the page before the bytes go to the host.
    const json = JSON.stringify(recoveryRecordOf(store.getState()));
    times.push(performance.now() - t0);
    size = json.length;
  }
  const s = summarize(times.slice(10));
  console.log(`recovery record, 200 pages × 5 drafts (${(size / 1e6).toFixed(2)} M chars): median ${s.median.toFixed(2)} ms, p99 ${s.p99.toFixed(2)} ms (goal <= 20 ms)`);
  expect(s.median).toBeLessThanOrEqual(20);
});

async function typingRun(intervalMinutes: number): Promise<TypingSummary> {
  const home = await homeWithInterval(intervalMinutes);
  const app = await Program.launch({ dataHome: home });
  try {
    await app.loadEditorBench();
    const call = <T,>(expression: string) =>
      app.executeAsync<T>(`const done = arguments[arguments.length - 1]; ${expression}.then(done, (e) => done(String(e)));`);
    await call("window.__qrlEditorBench.open(200)");
    // The first key makes the project edited: from then on every tick writes the whole script.
    await call("window.__qrlEditorBench.typing(5, 700)");
    const samples: number[] = [];
    for (let done = 0; done < 200; done += 25) {
      const r = await call<TypingSummary>(`window.__qrlEditorBench.typing(25, -1)`);
      samples.push(...r.samples);
    }
    return { ...summarize(samples), syncMedian: 0, syncP99: 0, samples, sync: [] };
  } finally {
    await app.close();
  }
}

it.skipIf(!realProgram)("keystroke to painted frame, 200 pages: auto-save every second against off", async () => {
  const off: number[] = [];
  const on: number[] = [];
  // Alternating runs, so that the machine's other load falls on both alike.
  for (let round = 0; round < 2; round++) {
    off.push(...(await typingRun(0)).samples);
    on.push(...(await typingRun(1 / 60)).samples);
  }
  const a = summarize(off);
  const b = summarize(on);
  console.log(
    `keystroke, auto-save off: median ${a.median.toFixed(2)} ms, p99 ${a.p99.toFixed(2)} ms (n ${a.n}); ` +
      `every second: median ${b.median.toFixed(2)} ms, p99 ${b.p99.toFixed(2)} ms (n ${b.n}); ` +
      `ratio median ${(b.median / a.median).toFixed(3)}, p99 ${(b.p99 / a.p99).toFixed(3)} (goal within 1.10)`,
  );
});

it.skipIf(!realProgram)(`crash scenarios, ${TRIALS} trials each`, async () => {
  const restore = await typeKillRestore(TRIALS);
  console.log(`type, kill, restore: ${TRIALS} trials, offered ${restore.offered}, exact ${restore.exact}, failures ${JSON.stringify(restore.failures)}`);
  for (const kind of ["project", "recovery"] as const) {
    const o = await killDuringWrites(kind, TRIALS, seededRandom(kind === "project" ? 101 : 202));
    console.log(
      `kill while writing 5 MB ${kind === "project" ? "project file" : "recovery record"}: ${TRIALS} trials, old ${o.old}, new ${o.new}, ` +
        `absent ${o.absent}, partial ${o.partial}; temporary files left ${o.strays}; whole write ${o.writeMs.toFixed(0)} ms, disk part ${o.diskMs.toFixed(0)} ms`,
    );
    expect(o.partial).toBe(0);
  }
  const junkText = "壊れた".repeat((50 * 1024 * 1024) / 9);
  for (const [name, bytes] of [
    ["truncated", '{"path":null,"content":"{\\"proj\\":1,\\"title\\":\\"途中'],
    ["not JSON", "これは JSON ではない"],
    ["50 MB of random bytes", randomBytes(50 * 1024 * 1024)],
    ["50 MB of text that is not JSON", junkText],
  ] as const) {
    const o = await startOverDamagedRecord(name, bytes);
    console.log(`damaged record (${name}): ${JSON.stringify(o)}`);
  }
  if (canMount) console.log(`read-only data folder: ${JSON.stringify(await readOnlyDataFolder())}`);
  expect(restore.exact).toBe(TRIALS);
});
