// A 100-sheet PDF export through the real program: sheets per second, peak memory, file size.
import { it } from "vitest";
import { readFileSync, readdirSync, readlinkSync, realpathSync, statSync } from "node:fs";
import { join } from "node:path";
import { Program, choosePaths, freshDir, programPath, scriptedDialogs } from "../e2e/harness";
import { showSheets } from "../e2e/pdfSheets";

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function procField(pid: string, file: string, key: string): string | undefined {
  try {
    const line = readFileSync(`/proc/${pid}/${file}`, "utf8").split("\n").find((l) => l.startsWith(key));
    return line?.slice(key.length).trim();
  } catch {
    return undefined;
  }
}

/** The program started for this data folder and its child processes (the web process among them). */
function programProcesses(dataHome: string): { pid: string; name: string }[] {
  const target = realpathSync(programPath);
  const pids = readdirSync("/proc").filter((d) => /^\d+$/.test(d));
  const host = pids.find((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === target && readFileSync(`/proc/${pid}/environ`, "utf8").includes(`XDG_DATA_HOME=${dataHome}\0`);
    } catch {
      return false;
    }
  });
  if (!host) return [];
  const children = pids.filter((pid) => procField(pid, "status", "PPid:") === host);
  return [host, ...children].map((pid) => ({ pid, name: procField(pid, "status", "Name:") ?? "?" }));
}

const peakMb = (pid: string) => Number((procField(pid, "status", "VmHWM:") ?? "0 kB").split(" ")[0]) / 1024;

it("exports 100 B5 sheets", async () => {
  const d = scriptedDialogs();
  const app = await Program.launch({ env: d.env });
  try {
    const rects = await showSheets(app, 100, 182, 257, 17);
    const meta = { title: "ベンチマーク", author: "作者", dateIso: "2026-12-17T09:05:00+09:00", datePdf: "D:20261217090500+09'00'" };
    const dir = freshDir();
    const times: number[] = [];
    let size = 0;
    for (let run = 0; run < 3; run++) {
      const file = join(dir, `run-${run}.pdf`);
      await choosePaths(app, d, file);
      const t0 = performance.now();
      const answer = await app.invoke("export_pdf", { path: file, rects, sheet: [182, 257], meta });
      times.push(performance.now() - t0);
      if (!("ok" in answer)) throw new Error(`export failed: ${String(answer.err)}`);
      size = statSync(file).size;
    }
    const seconds = median(times) / 1000;
    console.log(
      `100-sheet export, 3 runs: median ${seconds.toFixed(2)} s = ${(100 / seconds).toFixed(1)} sheets/s (goal >= 20); ` +
        `runs ${times.map((t) => (t / 1000).toFixed(2)).join(", ")} s`,
    );
    console.log(`file size ${(size / 1024 / 1024).toFixed(2)} MB (goal <= 10 MB)`);
    for (const p of programProcesses(app.dataHome)) {
      console.log(`peak memory (VmHWM) ${p.name} [${p.pid}]: ${peakMb(p.pid).toFixed(0)} MB`);
    }
  } finally {
    await app.close();
  }
}, 600_000);
