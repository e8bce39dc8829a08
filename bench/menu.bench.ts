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
    const samples = await app.executeAsync<number[]>(
      `const [ja, en, rounds] = arguments;
       const done = arguments[arguments.length - 1];
       (async () => {
         const out = [];
         for (let i = 0; i < rounds; i++) {
           const t = performance.now();
           await window.__QRL_HOST__.invoke("plugin:menu|set_app_menu", { menu: i % 2 ? ja : en });
           // The new bar is drawn before the next frame.
           await new Promise((r) => requestAnimationFrame(r));
           out.push(performance.now() - t);
         }
         done(out);
       })();`,
      models[0],
      models[1],
      ROUNDS,
    );
    console.log(
      `menu model build ${(modelMs * 1000).toFixed(1)} µs; rebuild and install of the whole bar (${ROUNDS} switches, ` +
        `to the next frame): median ${quantile(samples, 0.5).toFixed(1)} ms, p99 ${quantile(samples, 0.99).toFixed(1)} ms, ` +
        `max ${Math.max(...samples).toFixed(1)} ms (goal <= 50 ms)`,
    );
  } finally {
    await app.close();
  }
});
