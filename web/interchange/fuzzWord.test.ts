import { expect, it } from "vitest";
import { fuzzWordReader } from "../testing/fuzzWord";

// A short pass of the fuzzing benchmark: damaged Word files fail with the reader's own texts, and quickly.
it("damaged Word and ZIP files fail only with the reader's texts", async () => {
  const report = await fuzzWordReader(20_000, 20_260_101);
  expect(report.unexpected.map((u) => `${u.seed} [${u.mutation}]: ${u.error}`)).toEqual([]);
  expect(report.slowest.ms).toBeLessThan(1000);
  // Both kinds are reached beyond their first checks: some damaged files still read as text.
  expect(report.outcomes.get("text")).toBeGreaterThan(100);
}, 120_000);
