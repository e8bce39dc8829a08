// Rebuilding the native menu bar, as a language switch does: the page builds the model and the host
// replaces the whole GTK bar. Timed in the real program, page side, from the call to its answer.
import { it } from "vitest";
import { Program, waitFor } from "../e2e/harness";
import { buildMenuModel, type AppMenuCallbacks } from "../web/app/menu/appMenu";

const ROUNDS = 60;

const quantile = (xs: number[], q: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

// Every item of the bar, so the rebuild is the largest one the frame can ask for.
const callbacks = new Proxy({} as AppMenuCallbacks, { get: () => () => undefined });

it("menu bar rebuild on a language switch", async () => {
  const options = { appName: "Quorlin Writer", canSelfUpdate: true, isDev: false, platform: "linux" };
  const t0 = performance.now();
  const models = [];
  for (let i = 0; i < 1000; i++) models.push(buildMenuModel({ ...options, isJa: i % 2 === 0 }, callbacks).model);
  const modelMs = (performance.now() - t0) / 1000;

  const app = await Program.launch();
  try {
    await waitFor("menu installed", async () => !!(await app.invoke("plugin:menu|items")).ok);
    const samples = await app.executeAsync<{ call: number[]; frame: number[]; idle: number[] }>(
      `const [ja, en, rounds] = arguments;
       const done = arguments[arguments.length - 1];
       (async () => {
         const call = [];
         const frame = [];
         const idle = [];
         for (let i = 0; i < rounds; i++) {
           // A frame without a rebuild: what the engine's frame costs on this machine now.
           let t = performance.now();
           await new Promise((r) => requestAnimationFrame(r));
           idle.push(performance.now() - t);
           t = performance.now();
           await window.__QRL_HOST__.invoke("plugin:menu|set_app_menu", { menu: i % 2 ? ja : en });
           call.push(performance.now() - t);
           // The new bar is drawn before the next frame.
           await new Promise((r) => requestAnimationFrame(r));
           frame.push(performance.now() - t);
         }
         const out = { call, frame, idle };
         done(out);
       })();`,
      models[0],
      models[1],
      ROUNDS,
    );
    const fmt = (xs: number[]) => `median ${quantile(xs, 0.5).toFixed(1)} ms, p99 ${quantile(xs, 0.99).toFixed(1)} ms`;
    console.log(
      `menu model build ${(modelMs * 1000).toFixed(1)} µs; whole bar rebuilt and installed by the host (${ROUNDS} language ` +
        `switches): ${fmt(samples.call)} (goal <= 50 ms); to the next painted frame ${fmt(samples.frame)}, against a frame ` +
        `without a rebuild ${fmt(samples.idle)} in the same run`,
    );
  } finally {
    await app.close();
  }
});
