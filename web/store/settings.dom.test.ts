// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { applyTheme, readStartupSettings, resolveTheme } from "./settings";
import { MemoryStorage } from "../testing/testStorage";

afterEach(() => {
  vi.unstubAllGlobals();
  document.documentElement.removeAttribute("data-theme");
});

function prefersDark(dark: boolean) {
  vi.stubGlobal("matchMedia", (query: string) => ({ matches: dark && query === "(prefers-color-scheme: dark)" }));
}

describe("theme on the page", () => {
  it("sets the root element's data-theme", () => {
    applyTheme("dark");
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    applyTheme("light");
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
  });

  it("follows the system colour scheme for the system setting", () => {
    prefersDark(true);
    expect(resolveTheme("system")).toBe("dark");
    prefersDark(false);
    expect(resolveTheme("system")).toBe("light");
  });

  it("applies the stored theme at start-up, resolving system", () => {
    prefersDark(true);
    const s = new MemoryStorage();
    expect(readStartupSettings(s).theme).toBe("dark");
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    s.items.set("qrl.theme", '"light"');
    expect(readStartupSettings(s)).toMatchObject({ themeSetting: "light", theme: "light" });
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
  });

  it("resolves the system language from the browser", () => {
    vi.stubGlobal("navigator", { language: "ja-JP" });
    expect(readStartupSettings(new MemoryStorage())).toMatchObject({ langSetting: "system", lang: "ja", isJa: true });
    vi.stubGlobal("navigator", { language: "de-DE" });
    expect(readStartupSettings(new MemoryStorage())).toMatchObject({ lang: "en", isJa: false });
  });
});
