// Fuzzing the Word reader: a million damaged copies of real .docx, .doc and ZIP files (QRL_FUZZ_COUNT to change).
// Every input must fail with one of the reader's own texts or read as text, none may take a second, and the
// process's memory must stay bounded. Prints the outcomes, the slowest input and the largest resident size; the
// slowest input is written to the temporary folder to be looked at.
import { writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { expect, it } from "vitest";
import { fuzzWordReader } from "../web/testing/fuzzWord";

it("reads a million damaged Word files without an unexpected failure", async () => {
  const count = Number(process.env.QRL_FUZZ_COUNT ?? 1_000_000);
  const seed = Number(process.env.QRL_FUZZ_SEED ?? 1);
  const report = await fuzzWordReader(count, seed);
  const slowestFile = join(tmpdir(), "qrl-word-fuzz-slowest.bin");
  writeFileSync(slowestFile, report.slowest.bytes);
  const grouped = new Map<string, number>();
  for (const [text, n] of report.outcomes) {
    const key = text.replace(/\(method \d+\)$/, "(method n)");
    grouped.set(key, (grouped.get(key) ?? 0) + n);
  }
  const outcomes = [...grouped].sort((a, b) => b[1] - a[1]);
  console.log(
    `word fuzz: ${report.count} inputs (seed ${seed}) in ${(report.elapsedMs / 1000).toFixed(1)} s, ` +
      `${report.unexpected.length} unexpected; slowest ${report.slowest.ms.toFixed(2)} ms ` +
      `(${report.slowest.seed}: ${report.slowest.mutation}; ${slowestFile}); max RSS ${report.maxRssMB.toFixed(0)} MB\n` +
      outcomes.map(([text, n]) => `  ${String(n).padStart(8)}  ${text}`).join("\n"),
  );
  for (const u of report.unexpected) console.log(`unexpected: ${u.seed} [${u.mutation}]: ${u.error}`);
  expect(report.unexpected).toEqual([]);
  expect(report.slowest.ms).toBeLessThan(1000);
  expect(report.maxRssMB).toBeLessThan(1024);
});
