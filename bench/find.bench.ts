// Find, replace and highlights in the real program on a 200-page script: typing a find term (input
// event to painted frame, the marks laid out), replace all of about 1,000 matches, the character
// list's counting, and the editor's keystroke with the find and highlight plugins present but idle
// against the same editor without them, interleaved in one run.
import { existsSync } from "node:fs";
import { it } from "vitest";
import { Program, programPath, waitFor } from "../e2e/harness";
import type { TypingSummary } from "../web/testing/editorBench";

const PAGES = 200;
const KEYS = 100;
const CHUNK = 25;
const TERM = "駅前ロータリー";

type Call = <T>(expression: string) => Promise<T>;
type F = { median: number; p99: number; max: number; n: number };
const fmt = (f: F) => `median ${f.median.toFixed(2)} ms, p99 ${f.p99.toFixed(2)} ms, max ${f.max.toFixed(2)} ms (n ${f.n})`;

async function typing(call: Call, count: number, line: number): Promise<number[]> {
  const samples: number[] = [];
  for (let done = 0; done < count; done += CHUNK) {
    const r = await call<TypingSummary>(`window.__qrlEditorBench.typing(${Math.min(CHUNK, count - done)}, ${done === 0 ? line : -1})`);
    samples.push(...r.samples);
  }
  return samples;
}

function quantiles(xs: number[]): F {
  const s = xs.slice().sort((a, b) => a - b);
  const q = (p: number) => s[Math.min(s.length - 1, Math.max(0, Math.ceil(p * s.length) - 1))];
  return { median: q(0.5), p99: q(0.99), max: s[s.length - 1], n: s.length };
}

async function measure(call: Call): Promise<void> {
  // Find typing, engine baseline: the same keys in the find bar over a one-page script.
  await call("window.__qrlFindBench.open(1)");
  const small = await call<{ paint: F; script: F; count: number }>(`window.__qrlFindBench.findTyping(${JSON.stringify(TERM)}, 10)`);
  await call("window.__qrlFindBench.closeFind()");
  await call(`window.__qrlFindBench.open(${PAGES})`);
  const big = await call<{ paint: F; script: F; count: number }>(`window.__qrlFindBench.findTyping(${JSON.stringify(TERM)}, 10)`);
  await call("window.__qrlFindBench.closeFind()");
  console.log(`find term typed, 1-page script (baseline): to paint ${fmt(small.paint)}; script ${fmt(small.script)}`);
  console.log(
    `find term typed, ${PAGES}-page script (${big.count} matches at the end): to paint ${fmt(big.paint)}; script ${fmt(big.script)}; ` +
      `p99 ratio to baseline ${(big.paint.p99 / small.paint.p99).toFixed(2)} (goal p99 <= 16 ms)`,
  );

  const rep = await call<{ term: string; count: number; script: F; paint: F }>(`window.__qrlFindBench.replaceAll(${PAGES}, 1000, 7)`);
  console.log(`replace all of ${rep.count} matches of "${rep.term}": script ${fmt(rep.script)}; to paint ${fmt(rep.paint)} (goal <= 100 ms)`);

  await call(`window.__qrlFindBench.open(${PAGES})`);
  const counts = await call<{ counts: F; decode: F; names: number }>("window.__qrlFindBench.counts(25)");
  console.log(
    `character counts over the ${PAGES}-page text (${counts.names} names): ${fmt(counts.counts)}; ` +
      `reading the same text alone ${fmt(counts.decode)}, ratio ${(counts.counts.median / counts.decode.median).toFixed(2)} (goal <= 20 ms)`,
  );

  // The keystroke path with the find bar closed: with the plugins idle against without them, in
  // alternating rounds so that the machine's load falls on both alike.
  const withPlugins: number[] = [];
  const without: number[] = [];
  for (let round = 0; round < 4; round++) {
    for (const bare of round % 2 === 0 ? [false, true] : [true, false]) {
      await call(`window.__qrlFindBench.bare(${bare})`);
      (bare ? without : withPlugins).push(...(await typing(call, KEYS / 2, 3 + round * 50)));
    }
  }
  await call("window.__qrlFindBench.bare(false)");
  const a = quantiles(withPlugins);
  const b = quantiles(without);
  console.log(`keystroke to painted frame, find closed, without the find and highlight plugins (baseline): ${fmt(b)}`);
  console.log(
    `keystroke to painted frame, find closed, with them idle: ${fmt(a)}; ratio median ${(a.median / b.median).toFixed(2)}, p99 ${(a.p99 / b.p99).toFixed(2)}`,
  );
  await call(`window.__qrlFindBench.highlight(["太郎", "花子"])`);
  const hi = quantiles(await typing(call, KEYS, 9));
  await call(`window.__qrlFindBench.highlight([])`);
  console.log(`keystroke to painted frame, two characters highlighted: ${fmt(hi)}`);
}

it("find, replace and highlights on a 200-page script", async () => {
  if (!existsSync(programPath) || !process.env.DISPLAY) {
    console.log("find bench skipped: needs the built program and a display");
    return;
  }
  const app = await Program.launch();
  try {
    await app.loadEditorBench();
    await waitFor("find bench", () => app.execute<boolean>("return !!window.__qrlFindBench"));
    console.log("engine: WebKitGTK (real program)");
    await measure((expression) =>
      app.executeAsync(`const done = arguments[arguments.length - 1]; ${expression}.then(done, (e) => done(String(e)));`),
    );
  } finally {
    await app.close();
  }
});
