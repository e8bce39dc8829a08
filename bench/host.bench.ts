// Cold start of the real program (session request to page loaded) and the command bridge's round trip.
import { it } from "vitest";
import { Program } from "../e2e/harness";

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

it("cold start and bridge round trip", async () => {
  const starts: number[] = [];
  let roundTrips: number[] = [];
  for (let i = 0; i < 10; i++) {
    const t0 = performance.now();
    const app = await Program.launch();
    starts.push(performance.now() - t0);
    if (i === 0) {
      roundTrips = await app.executeAsync<number[]>(
        `const done = arguments[arguments.length - 1];
         (async () => {
           const out = [];
           for (let k = 0; k < 20; k++) await window.__QRL_HOST__.invoke("has_package_identity");
           for (let k = 0; k < 300; k++) {
             const t = performance.now();
             await window.__QRL_HOST__.invoke("has_package_identity");
             out.push(performance.now() - t);
           }
           return out;
         })().then(done);`,
      );
    }
    await app.close();
  }
  console.log(
    `cold start to page loaded (incl. driver handshake), 10 runs: median ${median(starts).toFixed(0)} ms, ` +
      `min ${Math.min(...starts).toFixed(0)} ms, max ${Math.max(...starts).toFixed(0)} ms (goal <= 1000 ms)`,
  );
  console.log(`bridge round trip, 300 calls: median ${median(roundTrips).toFixed(3)} ms (goal <= 1 ms)`);
}, 300_000);
