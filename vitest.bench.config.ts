import { defineConfig } from "vitest/config";

// Benchmarks are ordinary test files that measure and print; they run apart from the unit tests.
export default defineConfig({
  test: {
    include: ["bench/**/*.bench.ts"],
    environment: "node",
    // Two copies of the program on one session bus would become one (the second hands over to the first).
    fileParallelism: false,
    testTimeout: 600_000,
  },
});
