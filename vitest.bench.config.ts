import { defineConfig } from "vitest/config";

// Benchmarks are ordinary test files that measure and print; they run apart from the unit tests.
export default defineConfig({
  test: {
    include: ["bench/**/*.bench.ts"],
    environment: "node",
    testTimeout: 600_000,
  },
});
