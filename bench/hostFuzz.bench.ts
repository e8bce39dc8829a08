// The long pass of the host fuzz: random calls to every command and service of the real program.
import { expect, it } from "vitest";
import { Program, scriptedDialogs } from "../e2e/harness";
import { fuzzHostCalls } from "../e2e/hostFuzz";

it("answers 100,000 random calls (QRL_HOST_FUZZ_CALLS) and keeps running", async () => {
  const d = scriptedDialogs();
  const app = await Program.launch({ env: d.env });
  try {
    const t0 = performance.now();
    const { calls, answered } = await fuzzHostCalls(app, { seed: 2026, calls: Number(process.env.QRL_HOST_FUZZ_CALLS ?? 100_000), batch: 500 });
    console.log(`host fuzz: ${calls} calls, ${answered} answered, ${calls - answered} unanswered, ${((performance.now() - t0) / 1000).toFixed(1)} s`);
    expect(answered).toBe(calls);
    expect(await app.invoke("plugin:os|platform")).toEqual({ ok: "linux" });
  } finally {
    await app.close();
  }
}, 7_200_000);
