// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";

// Runs the inline script of index.html itself, as the page does before its first paint.
const html = readFileSync(join(__dirname, "index.html"), "utf8");
const bootScript = /<script>([\s\S]*?)<\/script>/.exec(html)![1];

function boot(stored: string | null, systemDark: boolean, storageThrows = false): string | null {
  document.documentElement.removeAttribute("data-theme");
  const storage = {
    getItem: (key: string) => {
      if (storageThrows) throw new Error("storage unavailable");
      return key === "qrl.theme" ? stored : null;
    },
  };
  const matchMedia = (q: string) => ({ matches: systemDark && q === "(prefers-color-scheme: dark)" });
  new Function("localStorage", "window", bootScript)(storage, { matchMedia });
  return document.documentElement.getAttribute("data-theme");
}

describe("theme boot script", () => {
  it.each([
    ['"dark"', false, "dark"],
    ['"dark"', true, "dark"],
    ['"light"', true, "light"],
    ['"system"', true, "dark"],
    ['"system"', false, "light"],
    [null, true, "dark"],
    [null, false, "light"],
    ["", true, "dark"],
    ["dark", true, "light"],
    ["{", true, "light"],
  ] as const)("stored %s with a dark system %s gives %s", (stored, systemDark, expected) => {
    expect(boot(stored, systemDark)).toBe(expected);
  });

  it("falls back to light when storage throws", () => {
    expect(boot('"dark"', true, true)).toBe("light");
  });
});
