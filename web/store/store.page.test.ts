// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The page's store is made once per load of its module, so each test loads it afresh.
async function loadPageStore() {
  vi.resetModules();
  return (await import("./index")).appStore;
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("the page's store", () => {
  it("is made on first use, not when its module loads", async () => {
    document.documentElement.removeAttribute("data-theme");
    localStorage.setItem("qrl.theme", JSON.stringify("dark"));
    vi.resetModules();
    const { appStore } = await import("./index");
    expect(document.documentElement.getAttribute("data-theme")).toBeNull();
    expect(appStore.getState().theme).toBe("dark");
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
  });

  it("starts from the stored settings with a new, unedited project", async () => {
    localStorage.setItem("qrl.viewZoom", JSON.stringify({ zoom: 1.5, zoomAuto: true }));
    localStorage.setItem("qrl.autoSaveInterval", "0");
    localStorage.setItem("qrl.language", JSON.stringify("en"));
    localStorage.setItem("qrl.theme", JSON.stringify("dark"));
    localStorage.setItem("qrl.snippets", JSON.stringify([{ id: "s1", type: "scene", text: "夜", label: "", order: 3 }]));
    const s = (await loadPageStore()).getState();
    expect([s.zoom, s.zoomAuto, s.autoSaveInterval]).toEqual([1.5, true, 0]);
    expect([s.langSetting, s.lang, s.isJa, s.themeSetting, s.theme]).toEqual(["en", "en", false, "dark", "dark"]);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(s.snippets.map((x) => [x.id, x.scope, x.order])).toEqual([["s1", "app", 0]]);
    expect(s.drafts.map((d) => d.name)).toEqual(["初稿"]);
    expect(s.isEdited()).toBe(false);
  });

  it("writes changed settings back, never the resolved ones", async () => {
    const store = await loadPageStore();
    store.getState().setAutoSaveInterval(10);
    store.getState().setLangSetting("en");
    store.getState().setLangSetting("system");
    store.getState().setThemeSetting("light");
    expect(localStorage.getItem("qrl.autoSaveInterval")).toBe("10");
    expect(localStorage.getItem("qrl.language")).toBe('"system"');
    expect(localStorage.getItem("qrl.theme")).toBe('"light"');
  });

  it("writes the zoom once, 150 ms after the last change", async () => {
    vi.useFakeTimers();
    const store = await loadPageStore();
    store.getState().stepZoom(1);
    store.getState().stepZoom(1);
    expect(localStorage.getItem("qrl.viewZoom")).toBeNull();
    vi.advanceTimersByTime(150);
    expect(JSON.parse(localStorage.getItem("qrl.viewZoom") ?? "null")).toEqual({ zoom: 1.1875, zoomAuto: false });
  });

  it("keeps application snippets in local storage after a snippet action, and project ones out", async () => {
    const store = await loadPageStore();
    store.getState().addSnippet({ type: "action", text: "プロジェクト用", label: "", scope: "project" });
    store.getState().addSnippet({ type: "dialog", text: "共通", label: "", scope: "app" });
    const stored = JSON.parse(localStorage.getItem("qrl.snippets") ?? "[]") as Array<{ text: string }>;
    expect(stored.map((x) => x.text)).toEqual([expect.stringContaining("✕"), "共通"]);
  });
});
