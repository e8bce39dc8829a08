// Cold start of the real program (process start to the page loaded and a file opened) and the bridge's round trip.
import { it } from "vitest";
import { execFileSync, spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Program, freshDir, programPath } from "../e2e/harness";

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

// The window title names the opened file only once the page has loaded, mounted and handled the file.
async function coldStart(file: string): Promise<number> {
  const home = freshDir("qrl-bench-");
  const t0 = performance.now();
  const child = spawn(programPath, [file], {
    env: { ...process.env, XDG_DATA_HOME: home, XDG_CACHE_HOME: join(home, "cache"), GSETTINGS_BACKEND: "memory" },
    stdio: "ignore",
  });
  try {
    for (;;) {
      try {
        execFileSync("xdotool", ["search", "--name", "^ベンチ - Quorlin Writer$"], { stdio: "pipe" });
        return performance.now() - t0;
      } catch {
        if (performance.now() - t0 > 20_000) throw new Error("the program did not open the file within 20 s");
        await sleep(5);
      }
    }
  } finally {
    child.kill("SIGTERM");
    while (child.exitCode === null && child.signalCode === null) await sleep(10);
  }
}

it("cold start and bridge round trip", async () => {
  const file = join(freshDir(), "ベンチ.txt");
  writeFileSync(file, "○ 駅前\n　雨。\n");
  await coldStart(file); // warms the file-system cache, as a second launch of the day would be
  const starts: number[] = [];
  for (let i = 0; i < 10; i++) starts.push(await coldStart(file));
  console.log(
    `cold start to page loaded and a file opened, 10 runs: median ${median(starts).toFixed(0)} ms, ` +
      `min ${Math.min(...starts).toFixed(0)} ms, max ${Math.max(...starts).toFixed(0)} ms (goal <= 1000 ms)`,
  );

  const app = await Program.launch();
  // The page's clock is coarse, so each sample times a batch of 50 calls made one after another.
  const batches = await app.executeAsync<number[]>(
    `const done = arguments[arguments.length - 1];
     (async () => {
       const out = [];
       for (let k = 0; k < 20; k++) await window.__QRL_HOST__.invoke("has_package_identity");
       for (let b = 0; b < 15; b++) {
         const t = performance.now();
         for (let k = 0; k < 50; k++) await window.__QRL_HOST__.invoke("has_package_identity");
         out.push((performance.now() - t) / 50);
       }
       return out;
     })().then(done);`,
  );
  await app.close();
  console.log(
    `bridge round trip, 15 batches of 50 calls: median ${median(batches).toFixed(3)} ms per call, ` +
      `max ${Math.max(...batches).toFixed(3)} ms (goal <= 1 ms)`,
  );
}, 300_000);
