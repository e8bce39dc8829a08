import { afterEach, describe, expect, it, vi } from "vitest";
import { autoSavePeriodMs, debounce, maxTimerDelay, timerDelay } from "../lib/debounce";
import { readSetting, removeSetting, writeSetting } from "../lib/localStore";
import { timeLapseText } from "../model/records";
import {
  readAppSnippets,
  readAutoSaveInterval,
  readCharacterSort,
  readLanguageSetting,
  readSidebarPanes,
  readSkippedUpdateVersion,
  readStartupSettings,
  readThemeSetting,
  readViewZoom,
  resolveLanguage,
  resolveTheme,
  writeAppSnippets,
  writeChangedSettings,
  writeSidebarPanes,
  writeSkippedUpdateVersion,
  writeViewZoom,
} from "./settings";
import { MemoryStorage } from "../testing/testStorage";
import { clampZoom, measureMinimumGlyph, minZoom, roundZoom, zoomForMinimumGlyph } from "./zoom";

function storageWith(values: Record<string, string>): MemoryStorage {
  const s = new MemoryStorage();
  for (const [k, v] of Object.entries(values)) s.items.set(k, v);
  return s;
}

afterEach(() => {
  vi.useRealTimers();
});

describe("storage primitives", () => {
  it("reads JSON and treats missing, empty and broken values as none", () => {
    const s = storageWith({ a: '{"x":1}', b: "", c: "{oops" });
    expect(readSetting("a", s)).toEqual({ x: 1 });
    expect(readSetting("b", s)).toBeUndefined();
    expect(readSetting("c", s)).toBeUndefined();
    expect(readSetting("missing", s)).toBeUndefined();
  });

  it("never throws when storage fails", () => {
    const s = new MemoryStorage();
    s.failing = true;
    expect(readSetting("a", s)).toBeUndefined();
    expect(() => writeSetting("a", 1, s)).not.toThrow();
    expect(() => removeSetting("a", s)).not.toThrow();
    expect(readAutoSaveInterval(s)).toBe(5);
    expect(readStartupSettings(s).snippets).toHaveLength(1);
  });

  it("writes compact JSON", () => {
    const s = new MemoryStorage();
    writeSetting("k", { a: [1, "あ"] }, s);
    expect(s.items.get("k")).toBe('{"a":[1,"あ"]}');
  });
});

describe("readers", () => {
  it.each([
    ['{"zoom":1.5,"zoomAuto":true}', { zoom: 1.5, zoomAuto: true }],
    ['{"zoom":1.5,"zoomAuto":"yes"}', { zoom: 1.5, zoomAuto: false }],
    ['{"zoom":"2"}', undefined],
    ["1.5", undefined],
    ['{"zoom":1e999}', undefined],
  ])("view zoom %s", (stored, expected) => {
    expect(readViewZoom(storageWith({ "qrl.viewZoom": stored }))).toEqual(expected);
  });

  it.each([
    ["-1", 5],
    ['"3"', 5],
    ["0", 0],
    ["2.5", 2.5],
    ["1e12", 1e12],
    ["null", 5],
  ])("auto-save interval %s reads %s", (stored, minutes) => {
    expect(readAutoSaveInterval(storageWith({ "qrl.autoSaveInterval": stored }))).toBe(minutes);
  });

  it.each([
    ['{"mode":"count"}', { mode: "count", dir: "asc" }],
    ['{"mode":"custom","dir":"desc"}', { mode: "custom", dir: "desc" }],
    ['{"mode":"x","dir":"up"}', { mode: "registration", dir: "asc" }],
    ["broken", { mode: "registration", dir: "asc" }],
  ])("character sort %s", (stored, sort) => {
    expect(readCharacterSort(storageWith({ "qrl.characterSort": stored }))).toEqual(sort);
  });

  it.each([
    ['{"char":0,"snip":120}', undefined],
    ['{"char":100,"snip":120}', { char: 100, snip: 120 }],
    ['{"char":100}', undefined],
    ["[100,120]", undefined],
  ])("sidebar panes %s", (stored, sizes) => {
    expect(readSidebarPanes(storageWith({ "qrl.sidebarPanes": stored }))).toEqual(sizes);
  });

  it("reads language and theme settings, defaulting to system", () => {
    expect(readLanguageSetting(storageWith({ "qrl.language": '"en"' }))).toBe("en");
    expect(readLanguageSetting(storageWith({ "qrl.language": '"fr"' }))).toBe("system");
    expect(readThemeSetting(storageWith({ "qrl.theme": '"dark"' }))).toBe("dark");
    expect(readThemeSetting(storageWith({ "qrl.theme": "dark" }))).toBe("system");
  });

  it("stores and forgets the skipped update version", () => {
    const s = new MemoryStorage();
    writeSkippedUpdateVersion("1.2.0", s);
    expect(readSkippedUpdateVersion(s)).toBe("1.2.0");
    writeSkippedUpdateVersion(undefined, s);
    expect(s.items.has("qrl.skippedUpdateVersion")).toBe(false);
    expect(readSkippedUpdateVersion(storageWith({ "qrl.skippedUpdateVersion": '""' }))).toBeUndefined();
  });

  it("reads application snippets: none when absent, empty for a non-list", () => {
    expect(readAppSnippets(new MemoryStorage())).toBeUndefined();
    expect(readAppSnippets(storageWith({ "qrl.snippets": '{"a":1}' }))).toEqual([]);
  });

  it("writes only application snippets", () => {
    const s = new MemoryStorage();
    writeAppSnippets(
      [
        { id: "a", type: "action", text: "x", label: "", scope: "app", order: 0 },
        { id: "p", type: "action", text: "y", label: "", scope: "project", order: 1 },
      ],
      s,
    );
    expect(s.items.get("qrl.snippets")).toBe('[{"id":"a","type":"action","text":"x","label":"","scope":"app","order":0}]');
  });
});

describe("resolution", () => {
  it.each([
    ["system", "ja-JP", "ja"],
    ["system", "ja", "ja"],
    ["system", "en-US", "en"],
    ["system", "", "en"],
    ["en", "ja-JP", "en"],
    ["ja", "en-US", "ja"],
  ] as const)("language %s with %s is %s", (setting, browser, lang) => {
    expect(resolveLanguage(setting, browser)).toBe(lang);
  });

  it("resolves the theme", () => {
    expect(resolveTheme("system", true)).toBe("dark");
    expect(resolveTheme("system", false)).toBe("light");
    expect(resolveTheme("light", true)).toBe("light");
  });
});

describe("zoom", () => {
  it.each([
    [1.03, 1.03125],
    [10, 3],
    [0.2, 0.5],
    [1, 1],
    [Number.NaN, 1],
  ])("clampZoom(%s) is %s", (z, out) => {
    expect(clampZoom(z)).toBe(out);
  });

  it("rounds to thirty-seconds", () => {
    expect(roundZoom(0.51)).toBe(0.5);
    expect(roundZoom(0.52)).toBe(0.53125);
  });

  it("turns the minimum glyph into a zoom", () => {
    expect(zoomForMinimumGlyph(0)).toBe(0);
    expect(zoomForMinimumGlyph(9)).toBe(0.5625);
    expect(zoomForMinimumGlyph(10)).toBe(0.625);
    expect(minZoom()).toBe(0.5);
  });

  it("measures no minimum without a document", () => {
    expect(measureMinimumGlyph()).toBe(0);
  });
});

describe("start-up", () => {
  it("seeds defaults and writes the default snippet when nothing is stored", () => {
    const s = new MemoryStorage();
    const st = readStartupSettings(s);
    expect(st).toMatchObject({ zoom: 1, zoomAuto: false, autoSaveInterval: 5, langSetting: "system", themeSetting: "system" });
    expect(st.isJa).toBe(st.lang === "ja");
    expect(st.snippets).toHaveLength(1);
    expect(st.snippets[0].text).toBe(timeLapseText);
    expect(JSON.parse(s.items.get("qrl.snippets")!)).toEqual([{ ...st.snippets[0] }]);
  });

  it("clamps the stored zoom", () => {
    expect(readStartupSettings(storageWith({ "qrl.viewZoom": '{"zoom":5}' })).zoom).toBe(3);
    expect(readStartupSettings(storageWith({ "qrl.viewZoom": '{"zoom":0.2,"zoomAuto":true}' }))).toMatchObject({
      zoom: 0.5,
      zoomAuto: true,
    });
    expect(readStartupSettings(storageWith({ "qrl.viewZoom": '{"zoom":"x","zoomAuto":true}' }))).toMatchObject({
      zoom: 1,
      zoomAuto: false,
    });
  });

  it("rewrites an outdated time-lapse text and leaves other stored lists alone", () => {
    const old = storageWith({
      "qrl.snippets": JSON.stringify([{ id: "a", type: "action", text: "　　×　　　　　×　　　　　×", scope: "app", order: 0 }]),
    });
    expect(readStartupSettings(old).snippets[0].text).toBe(timeLapseText);
    expect(JSON.parse(old.items.get("qrl.snippets")!)[0].text).toBe(timeLapseText);

    for (const stored of ["[]", '{"not":"a list"}']) {
      const s = storageWith({ "qrl.snippets": stored });
      expect(readStartupSettings(s).snippets).toEqual([]);
      expect(s.writes).toBe(0);
      expect(s.items.get("qrl.snippets")).toBe(stored);
    }
  });
});

describe("writing back", () => {
  const base = { zoom: 1, zoomAuto: false, autoSaveInterval: 5, langSetting: "system", themeSetting: "system" } as const;

  it("writes what changed and coalesces zoom steps", () => {
    vi.useFakeTimers();
    const s = new MemoryStorage();
    writeChangedSettings(base, { ...base, zoom: 1.1 }, s);
    writeChangedSettings({ ...base, zoom: 1.1 }, { ...base, zoom: 1.2 }, s);
    writeChangedSettings({ ...base, zoom: 1.2 }, { ...base, zoom: 1.2, zoomAuto: true }, s);
    expect(s.items.has("qrl.viewZoom")).toBe(false);
    vi.advanceTimersByTime(149);
    expect(s.items.has("qrl.viewZoom")).toBe(false);
    vi.advanceTimersByTime(1);
    expect(s.items.get("qrl.viewZoom")).toBe('{"zoom":1.2,"zoomAuto":true}');
    expect(s.writes).toBe(1);

    writeChangedSettings(base, { ...base, autoSaveInterval: 0, langSetting: "en", themeSetting: "dark" }, s);
    expect(s.items.get("qrl.autoSaveInterval")).toBe("0");
    expect(s.items.get("qrl.language")).toBe('"en"');
    expect(s.items.get("qrl.theme")).toBe('"dark"');
    writeChangedSettings(base, base, s);
    vi.runAllTimers();
    expect(s.writes).toBe(4);
  });

  it("stores pane sizes 200 ms after the last call", () => {
    vi.useFakeTimers();
    const s = new MemoryStorage();
    writeSidebarPanes({ char: 100, snip: 50 }, s);
    vi.advanceTimersByTime(100);
    writeSidebarPanes({ char: 120, snip: 60 }, s);
    vi.advanceTimersByTime(199);
    expect(s.writes).toBe(0);
    vi.advanceTimersByTime(1);
    expect(s.items.get("qrl.sidebarPanes")).toBe('{"char":120,"snip":60}');
    writeViewZoom({ zoom: 2, zoomAuto: false }, s);
    vi.runAllTimers();
    expect(s.items.get("qrl.viewZoom")).toBe('{"zoom":2,"zoomAuto":false}');
  });
});

describe("timers", () => {
  it("debounces on the trailing edge with the latest arguments", () => {
    vi.useFakeTimers();
    const calls: number[] = [];
    const f = debounce((n: number) => calls.push(n), 50);
    f(1);
    vi.advanceTimersByTime(40);
    f(2);
    vi.advanceTimersByTime(40);
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(10);
    expect(calls).toEqual([2]);
    f(3);
    vi.advanceTimersByTime(50);
    expect(calls).toEqual([2, 3]);
  });

  it.each([
    [0, 0],
    [5, 300_000],
    [2.5, 150_000],
    [-1, 0],
    [Number.NaN, 0],
    [1e12, maxTimerDelay],
    [Number.POSITIVE_INFINITY, maxTimerDelay],
  ])("auto-save period for %s minutes is %s ms", (minutes, ms) => {
    expect(autoSavePeriodMs(minutes)).toBe(ms);
  });

  it("never hands a timer more than it can hold", () => {
    expect(timerDelay(2 ** 40)).toBe(2 ** 31 - 1);
    expect(timerDelay(-5)).toBe(0);
  });
});
