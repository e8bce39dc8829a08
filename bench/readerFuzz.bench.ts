// The long pass of the reader fuzz: a million seeded mutations per file reader, counted and printed.
import { expect, it } from "vitest";
import { fuzzReader, readers } from "../web/testing/readerFuzz";

it("reads a million mutated inputs per reader without an exception or an unstable round trip", () => {
  for (const reader of readers()) {
    const t0 = performance.now();
    const outcome = fuzzReader(reader, Number(process.env.QRL_READER_FUZZ_INPUTS ?? 1_000_000), 2026);
    console.log(
      `reader fuzz ${reader.name}: ${outcome.inputs} inputs, ${outcome.exceptions.length} exceptions, ` +
        `${outcome.unstable.length} unstable, ${((performance.now() - t0) / 1000).toFixed(1)} s`,
    );
    expect(outcome.exceptions).toEqual([]);
    expect(outcome.unstable).toEqual([]);
  }
}, 3_600_000);
