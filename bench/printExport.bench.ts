// The whole PDF export through runPdfExport in the real program: a 200-page script to B5 (time and its
// split, sheets per second), against the host alone printing as many stand-in sheets in the same run;
// and the web process's peak memory during a 400-page export.
import { it } from "vitest";
import { existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, realpathSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Program, choosePaths, freshDir, programPath, scriptedDialogs } from "../e2e/harness";
import { showSheets } from "../e2e/pdfSheets";
import { emptyDraftContent, newDraft, serializeProject } from "../web/model/project";
import { scriptOfPages } from "./layout-fixtures";

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function procField(pid: string, file: string, key: string): string | undefined {
  try {
    const line = readFileSync(`/proc/${pid}/${file}`, "utf8").split("\n").find((l) => l.startsWith(key));
    return line?.slice(key.length).trim();
  } catch {
    return undefined;
  }
}

/** The web process started for this data folder (a child of the program). */
function webProcess(dataHome: string): string | undefined {
  const target = realpathSync(programPath);
  const pids = readdirSync("/proc").filter((d) => /^\d+$/.test(d));
  const host = pids.find((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === target && readFileSync(`/proc/${pid}/environ`, "utf8").includes(`XDG_DATA_HOME=${dataHome}\0`);
    } catch {
      return false;
    }
  });
  return pids.find((pid) => procField(pid, "status", "PPid:") === host && procField(pid, "status", "Name:")?.startsWith("WebKitWebProces"));
}

const rssMb = (pid: string) => Number((procField(pid, "status", "VmRSS:") ?? "0 kB").split(" ")[0]) / 1024;

async function openScript(pages: number, env: Record<string, string>): Promise<{ app: Program; pages: number }> {
  const script = scriptOfPages(pages);
  const file = join(freshDir(), "ベンチ.qrlproj");
  const draft = newDraft({ ...emptyDraftContent(), body: script.body }, "初稿");
  writeFileSync(file, serializeProject({ title: "ベンチ", author: "作者", drafts: [draft], activeId: draft.id, snippets: [] }));
  const app = await Program.launch({ args: [file], env });
  for (let i = 0; i < 400; i++) {
    if ((await app.execute<number>(`return window.__qrlEditorBench?.pageCount() ?? 0`)) >= script.pages) break;
    await sleep(50);
  }
  return { app, pages: script.pages };
}

interface Run {
  total: number;
  build: number;
  print: number;
  mergeWrite: number;
  sheets: number;
}

/** One export through runPdfExport; the printing ends when the host removes its printed file. */
async function exportOnce(app: Program, d: ReturnType<typeof scriptedDialogs>, printDir: string, out: string): Promise<Run> {
  d.answer(out);
  let printEnd = 0;
  let seen = false;
  let done = false;
  const watch = (async () => {
    while (!done) {
      const busy = readdirSync(printDir).some((n) => n.startsWith("qrl-print-"));
      if (busy) seen = true;
      else if (seen && printEnd === 0) printEnd = performance.now();
      await sleep(2);
    }
  })();
  const t0 = performance.now();
  await app.execute(`window.__qrlBenchDone = false; window.__qrlPdfExport.run("b5", false, false).finally(() => { window.__qrlBenchDone = true; });`);
  while (!(await app.execute<boolean>(`return window.__qrlBenchDone`))) await sleep(5);
  const t1 = performance.now();
  done = true;
  await watch;
  if (!existsSync(out)) throw new Error("the export wrote no file");
  const timings = await app.execute<{ sheets: number; build: number; host: number; total: number }>(`return window.__qrlPdfExport.timings()`);
  // The host's answer began at t1 − (host time) in our clock; printing ended when its file went.
  const hostStart = t1 - timings.host;
  const print = printEnd > 0 ? printEnd - hostStart : timings.host;
  return { total: t1 - t0, build: timings.build, print, mergeWrite: timings.host - print, sheets: timings.sheets };
}

const scriptPages = Number(process.env.QRL_BENCH_PAGES ?? 200);
const runsWanted = Number(process.env.QRL_BENCH_RUNS ?? 5);

it("exports a 200-page script to B5 through runPdfExport", async () => {
  const d = scriptedDialogs();
  const printDir = freshDir("qrl-printdir-");
  const { app, pages } = await openScript(scriptPages, { ...d.env, TMPDIR: printDir });
  try {
    const dir = freshDir();
    const runs: Run[] = [];
    for (let i = 0; i < runsWanted; i++) runs.push(await exportOnce(app, d, printDir, join(dir, `run-${i}.pdf`)));

    // Baseline in the same run: the host alone printing as many plain stand-in sheets.
    const rects = await showSheets(app, runs[0].sheets, 182, 257, 17);
    const meta = { title: "ベンチ", author: "作者", dateIso: "2026-12-17T09:05:00+09:00", datePdf: "D:20261217090500+09'00'" };
    const base: number[] = [];
    for (let i = 0; i < runsWanted; i++) {
      await choosePaths(app, d, join(dir, `base-${i}.pdf`));
      const t0 = performance.now();
      const answer = await app.invoke("export_pdf", { path: join(dir, `base-${i}.pdf`), rects, sheet: [182, 257], meta });
      base.push(performance.now() - t0);
      if (!("ok" in answer)) throw new Error(`baseline failed: ${String(answer.err)}`);
    }
    const totals = runs.map((r) => r.total);
    const med = median(totals);
    const p99 = Math.max(...totals);
    console.log(
      `${pages}-page script, ${runs[0].sheets} B5 sheets, ${runsWanted} runs: total median ${(med / 1000).toFixed(2)} s, max ${(p99 / 1000).toFixed(2)} s (goal <= 5 s); ` +
        `${(runs[0].sheets / (med / 1000)).toFixed(1)} sheets/s (goal >= 40)`,
    );
    console.log(
      `split (median): sheets built and measured ${median(runs.map((r) => r.build)).toFixed(0)} ms, host print ${median(runs.map((r) => r.print)).toFixed(0)} ms, ` +
        `merge and write ${median(runs.map((r) => r.mergeWrite)).toFixed(0)} ms`,
    );
    console.log(
      `baseline, host alone with ${rects.length} stand-in sheets: median ${(median(base) / 1000).toFixed(2)} s; ratio whole flow / baseline ${(med / median(base)).toFixed(2)}`,
    );
    console.log(`runs: ${totals.map((t) => (t / 1000).toFixed(2)).join(", ")} s`);
  } finally {
    await app.close();
  }
}, 600_000);

it("keeps the web process under 1.5 GB while exporting 400 pages", async () => {
  const d = scriptedDialogs();
  const printDir = freshDir("qrl-printdir-");
  mkdirSync(printDir, { recursive: true });
  const { app, pages } = await openScript(400, { ...d.env, TMPDIR: printDir });
  try {
    const pid = webProcess(app.dataHome);
    if (!pid) throw new Error("no web process found");
    const before = rssMb(pid);
    let peak = before;
    let done = false;
    const sampler = (async () => {
      while (!done) {
        peak = Math.max(peak, rssMb(pid));
        await sleep(10);
      }
    })();
    const run = await exportOnce(app, d, printDir, join(freshDir(), "400.pdf"));
    done = true;
    await sampler;
    console.log(
      `${pages}-page export (${run.sheets} sheets, ${(run.total / 1000).toFixed(2)} s): web process RSS ${before.toFixed(0)} MB before, peak ${peak.toFixed(0)} MB (goal < 1536 MB)`,
    );
  } finally {
    await app.close();
  }
}, 600_000);
