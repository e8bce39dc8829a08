import { describe, expect, it } from "vitest";
import { fuzzReader, readers } from "../testing/readerFuzz";

// The short pass of the reader fuzz; bench/readerFuzz.bench.ts runs a million inputs per reader.
describe("file readers on mutated input", () => {
  it.each(readers().map((r) => [r.name, r] as const))("%s: no exception, stable round trip", (_, reader) => {
    const outcome = fuzzReader(reader, 1500, 25);
    expect(outcome.exceptions).toEqual([]);
    expect(outcome.unstable).toEqual([]);
  }, 120_000);
});
