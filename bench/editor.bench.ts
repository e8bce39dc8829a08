// The editor in a real engine: opening a 200-page script (built, laid out, painted) and the time from
// a keystroke's input event to the next painted frame. Runs in the real program (WebKitGTK, through
// WebKitWebDriver) when it is built and a display is there; otherwise in Chromium over the built page.
import { existsSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { it } from "vitest";
import { Program, programPath, repoRoot } from "../e2e/harness";
import { type TypingSummary, summarize } from "../web/testing/editorBench";

const PAGES = 200;
const OPEN_RUNS = 5;
const KEYSTROKES = 200;
/** Keystrokes per page call: a driver's script timeout must not cut a long run short. */
const CHUNK = 25;



/** Types `count` keystrokes at line `line` in chunks and summarizes all of them. */
async function typing(call: PageCall, count: number, line: number): Promise<TypingSummary> {
  const samples: number[] = [];
  const sync: number[] = [];
  for (let done = 0; done < count; done += CHUNK) {
    // Only the first chunk places the caret; later ones go on where typing stopped.
    const r = await call<TypingSummary>(`window.__qrlEditorBench.typing(${Math.min(CHUNK, count - done)}, ${done === 0 ? line : -1})`);
    samples.push(...r.samples);
    sync.push(...r.sync);
  }
  const all = summarize(samples);
  const script = summarize(sync);
  return { ...all, syncMedian: script.median, syncP99: script.p99, samples, sync };
}

/** Runs a page function of the editor's measuring object and answers its result. */
type PageCall = <T>(expression: string) => Promise<T>;

async function measure(call: PageCall): Promise<void> {
  const fmt = (s: TypingSummary) =>
    `median ${s.median.toFixed(2)} ms, p99 ${s.p99.toFixed(2)} ms, max ${s.max.toFixed(2)} ms (n ${s.n}); ` +
    `script part (input to handled) median ${s.syncMedian.toFixed(2)} ms, p99 ${s.syncP99.toFixed(2)} ms`;
  await call("window.__qrlEditorBench.open(1)");
  const baseline = await typing(call, KEYSTROKES, 3);
  console.log(`keystroke to painted frame, 1-page script (engine baseline): ${fmt(baseline)}`);
  const opens: number[] = [];
  const scripts: number[] = [];
  for (let i = 0; i < OPEN_RUNS; i++) {
    // From a short script each time: the toolkit would reuse the drawn lines of an identical one.
    await call("window.__qrlEditorBench.open(1)");
    const r = await call<{ total: number; script: number }>(`window.__qrlEditorBench.open(${PAGES})`);
    opens.push(r.total);
    scripts.push(r.script);
  }
  const pages = await call<number>("Promise.resolve(window.__qrlEditorBench.pageCount())");
  console.log(
    `open ${PAGES}-page script (${pages} pages): median ${summarize(opens).median.toFixed(1)} ms, ` +
      `first ${opens[0].toFixed(1)} ms, all ${opens.map((x) => x.toFixed(0)).join(" ")}; script part median ` +
      `${summarize(scripts).median.toFixed(1)} ms, all ${scripts.map((x) => x.toFixed(0)).join(" ")} (goal <= 300 ms)`,
  );
  // Lines are measured where they are drawn: at the start and at the end of the script.
  for (const line of [0, -1]) {
    const sizes = await call<{ checked: number; mismatches: Array<{ line: number; given: number; actual: number }> }>(
      `window.__qrlEditorBench.lineSizes(${line < 0 ? "document.querySelectorAll('.qrl-prose .ProseMirror > .pm-line').length - 1" : line})`,
    );
    console.log(
      `widths given to lines drawn empty, checked on lines drawn (${line < 0 ? "end" : "start"} of the script): ${sizes.checked} lines checked, ` +
        `${sizes.mismatches.length} differ` +
        (sizes.mismatches.length ? ` (first: ${JSON.stringify(sizes.mismatches.slice(0, 5))})` : ""),
    );
  }
  const early = await typing(call, KEYSTROKES, 3);
  console.log(`keystroke to painted frame, page 1: ${fmt(early)} (goal p99 <= 16 ms)`);
  const middle = await typing(call, KEYSTROKES, 700);
  console.log(`keystroke to painted frame, mid-script: ${fmt(middle)} (goal p99 <= 16 ms)`);
}

async function inWebKit(): Promise<void> {
  const app = await Program.launch();
  try {
    await app.loadEditorBench();
    console.log("engine: WebKitGTK (real program)");
    await measure((expression) =>
      app.executeAsync(`const done = arguments[arguments.length - 1]; ${expression}.then(done, (e) => done(String(e)));`),
    );
  } finally {
    await app.close();
  }
}

async function inChromium(): Promise<void> {
  const dist = join(repoRoot, "web-dist");
  if (!existsSync(join(dist, "index.html"))) {
    console.log("editor bench skipped: no built page (run scripts/build.sh) and no real program");
    return;
  }
  const { preview } = await import("vite");
  const { chromium } = await import("playwright-core");
  const server = await preview({ configFile: join(repoRoot, "vite.config.ts"), preview: { port: 0, strictPort: false }, logLevel: "silent" });
  const context = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), "qrl-bench-")), {
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    viewport: { width: 1400, height: 1000 },
  });
  try {
    const page = await context.newPage();
    await page.goto(server.resolvedUrls!.local[0]);
    await page.evaluate(`import("/bench-hooks.js").then(() => true)`);
    await page.waitForFunction(() => !!window.__qrlEditorBench);
    console.log("engine: Chromium (stand-in; WebKit is the judge)");
    await measure((expression) => page.evaluate(expression));
  } finally {
    await context.close();
    await server.close();
  }
}

it("editor: open a 200-page script, keystroke to painted frame", async () => {
  if (existsSync(programPath) && process.env.DISPLAY) await inWebKit();
  else await inChromium();
});
