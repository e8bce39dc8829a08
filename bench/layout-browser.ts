// Browser entry of the layout benchmark: the same measurements as bench/layout.bench.ts, run by a
// real engine. Each line goes to the console and into the page; `window.layoutBench` holds the
// lines and `done` when finished (or `error`).

import { runLayoutBenchmark } from "./layout-fixtures";

interface BenchResult {
  lines: string[];
  done: boolean;
  error?: string;
}

const result: BenchResult = { lines: [], done: false };
(window as unknown as { layoutBench: BenchResult }).layoutBench = result;

const runs = Number(new URLSearchParams(location.search).get("runs") ?? 300);
const out = document.createElement("pre");
document.body.appendChild(out);
const stage = document.createElement("div");
document.body.appendChild(stage);

// Let the page paint first; then measure synchronously, as the editor does per keystroke.
setTimeout(() => {
  try {
    runLayoutBenchmark((line) => {
      result.lines.push(line);
      out.textContent += line + "\n";
      console.log(line);
    }, runs, true);
  } catch (e) {
    result.error = e instanceof Error ? `${e.message}\n${e.stack ?? ""}` : String(e);
    console.log(`[layout] error ${result.error}`);
  }
  result.done = true;
}, 50);
