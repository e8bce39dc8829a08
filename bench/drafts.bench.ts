// Drafts and completion in the real program on a 200-page script: the completion popup per key in a
// speaker name (against the same keys with the popup dismissed), opening the comparison pane,
// typing with the pane open (against typing without it, same run), and switching drafts.
import { existsSync } from "node:fs";
import { it } from "vitest";
import { Program, programPath, waitFor } from "../e2e/harness";
import { type TypingSummary, summarize } from "../web/testing/editorBench";

const PAGES = 200;
const KEYS = 100;
const RUNS = Number(process.env.QRL_DRAFT_RUNS ?? 5);

type Summary = { median: number; p99: number; max: number; n: number };
const f = (s: Summary) => `median ${s.median.toFixed(2)} ms, p99 ${s.p99.toFixed(2)} ms (n ${s.n})`;
const med = (xs: number[]) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

it("drafts: completion popup, comparison pane, draft switching on a 200-page script", async () => {
  if (!existsSync(programPath) || !process.env.DISPLAY) {
    console.log("drafts bench skipped: needs the built program and a display");
    return;
  }
  const app = await Program.launch();
  try {
    await app.loadEditorBench();
    await waitFor("benches", () => app.execute<boolean>("return !!window.__qrlDraftBench && !!window.__qrlEditorBench"));
    const call = <T>(expression: string) =>
      app.executeAsync<T>(`const done = arguments[arguments.length - 1]; ${expression}.then(done, (e) => done(String(e)));`);
    await call(`window.__qrlDraftBench.setup(${PAGES})`);
    const pages = await call<number>("Promise.resolve(window.__qrlEditorBench.pageCount())");
    console.log(`engine: WebKitGTK (real program), ${pages} pages`);

    // In chunks: a driver's script timeout must not cut a long run short.
    const nameTyping = async (line: number, dismiss: boolean) => {
      const sync: number[] = [];
      const frame: number[] = [];
      let shown = 0;
      for (let done = 0; done < KEYS; done += 20) {
        const r = await call<{ sync: number[]; frame: number[]; shown: number }>(`window.__qrlDraftBench.nameTyping(${line}, 20, ${dismiss})`);
        sync.push(...r.sync);
        frame.push(...r.frame);
        shown += r.shown;
      }
      return { sync: summarize(sync), frame: summarize(frame), shown };
    };
    for (const line of [3, 701]) {
      // Open first: Escape keeps the popup away from that dialogue until the caret leaves it.
      const on = await nameTyping(line, false);
      const off = await nameTyping(line, true);
      console.log(
        `keys in a speaker name, line ${line}: popup dismissed (baseline): script ${f(off.sync)}; to frame ${f(off.frame)}; ` +
          `popup shown ${off.shown}/${KEYS}`,
      );
      console.log(
        `keys in a speaker name, line ${line}: popup open: script ${f(on.sync)} (goal p99 <= 16 ms); to frame ${f(on.frame)}; ` +
          `popup shown ${on.shown}/${KEYS}; script median ratio ${(on.sync.median / off.sync.median).toFixed(2)}`,
      );
    }

    // Reference in the same run: the editor itself opening a script of as many pages.
    const editorOpens: number[] = [];
    for (let i = 0; i < 3; i++) {
      await call("window.__qrlEditorBench.open(1)");
      editorOpens.push((await call<{ total: number }>(`window.__qrlEditorBench.open(${PAGES})`)).total);
    }
    console.log(`reference: the editor opening a ${PAGES}-page script: median ${med(editorOpens).toFixed(1)} ms, all ${editorOpens.map((x) => x.toFixed(0)).join(" ")}`);
    await call(`window.__qrlDraftBench.setup(${PAGES})`);

    const opens: number[] = [];
    for (let i = 0; i < RUNS; i++) opens.push(await call<number>("window.__qrlDraftBench.openCompare()"));
    console.log(`open the comparison pane (${PAGES} pages): median ${med(opens).toFixed(1)} ms, all ${opens.map((x) => x.toFixed(0)).join(" ")} (goal <= 400 ms)`);

    const typing = async (line: number) => {
      const samples: number[] = [];
      for (let done = 0; done < KEYS; done += 25) {
        // Only the first chunk places the caret; later ones go on where typing stopped.
        const r = await call<TypingSummary>(`window.__qrlEditorBench.typing(25, ${done === 0 ? line : -1})`);
        samples.push(...r.samples);
      }
      return summarize(samples);
    };
    await call("window.__qrlDraftBench.closeCompare()");
    const without = await typing(10);
    await call("window.__qrlDraftBench.openCompare()");
    const withPane = await typing(10);
    await call("window.__qrlDraftBench.closeCompare()");
    const without2 = await typing(10);
    const base = Math.min(without.median, without2.median);
    console.log(
      `typing without the pane: median ${without.median.toFixed(2)} / ${without2.median.toFixed(2)} ms, p99 ${without.p99.toFixed(2)} / ${without2.p99.toFixed(2)} ms; ` +
        `with the pane open: median ${withPane.median.toFixed(2)} ms, p99 ${withPane.p99.toFixed(2)} ms; ratio ${(withPane.median / base).toFixed(2)} (goal <= 1.10)`,
    );

    const switches: number[] = [];
    for (let i = 0; i < RUNS; i++) switches.push(await call<number>("window.__qrlDraftBench.switchDraft()"));
    console.log(`switch drafts (${PAGES} pages): median ${med(switches).toFixed(1)} ms, all ${switches.map((x) => x.toFixed(0)).join(" ")} (goal <= 400 ms)`);
  } finally {
    await app.close();
  }
});
