import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["web/**/*.test.ts", "web/**/*.test.tsx", "scripts/**/*.test.ts"],
    environment: "node",
    reporters: ["default"],
  },
});
