import { describe, expect, it } from "vitest";
import { MemoryStorage } from "../testing/testStorage";
import {
  type WordExportOptions,
  type WordExportTemplate,
  clampMargins,
  defaultWordExportOptions,
  deleteWordTemplate,
  loadLastWordOptions,
  loadWordTemplates,
  maxColumnChars,
  maxLineCount,
  renameWordTemplate,
  saveLastWordOptions,
  saveWordTemplate,
  saveWordTemplates,
} from "./wordOptions";

const defaultsJson =
  '{"columnChars":20,"lineCount":20,"actionIndent1":3,"actionIndentRest":3,"dialogIndent1":0,"dialogIndentRest":1,' +
  '"sceneIndent1":0,"sceneIndentRest":1,"sceneCircle":false,"footerPageNumber":true,"headerTitle":true,' +
  '"headerScenes":true,"marginTop":70,"marginBottom":36,"marginLeft":40,"marginRight":40}';

const opts = (o: Partial<WordExportOptions>): WordExportOptions => ({ ...defaultWordExportOptions, ...o });

describe("last options", () => {
  it("opens with the defaults and stores them byte for byte", () => {
    const s = new MemoryStorage();
    const o = clampMargins(loadLastWordOptions(s));
    saveLastWordOptions(o, s);
    expect(s.items.get("qrl.wordExportLast")).toBe(defaultsJson);
  });

  it("lays stored keys over the defaults, keeping unknown keys", () => {
    const s = new MemoryStorage();
    s.items.set("qrl.wordExportLast", '{"columnChars":30,"future":1}');
    const o = loadLastWordOptions(s);
    expect(o.columnChars).toBe(30);
    expect((o as unknown as Record<string, unknown>).future).toBe(1);
    const c = clampMargins(o);
    expect([c.marginTop, c.marginBottom]).toEqual([70, 13]);
    saveLastWordOptions(c, s);
    expect(JSON.parse(s.items.get("qrl.wordExportLast")!).future).toBe(1);
  });

  it.each(["not json", "", "[1,2]", "5", "null"])("reads %j as absent", (stored) => {
    const s = new MemoryStorage();
    s.items.set("qrl.wordExportLast", stored);
    s.items.set("qrl.wordExportTemplates", stored);
    expect(loadLastWordOptions(s)).toEqual(defaultWordExportOptions);
    expect(loadWordTemplates(s)).toEqual([]);
  });

  it("survives a failing storage", () => {
    const s = new MemoryStorage();
    s.failing = true;
    expect(loadLastWordOptions(s)).toEqual(defaultWordExportOptions);
    expect(loadWordTemplates(s)).toEqual([]);
    expect(() => saveWordTemplates([], s)).not.toThrow();
    expect(() => saveLastWordOptions(defaultWordExportOptions, s)).not.toThrow();
  });
});

describe("clampMargins", () => {
  it("knows the grid limits of the page", () => {
    expect(maxColumnChars).toBe(49);
    expect(maxLineCount).toBe(70);
  });

  it.each([
    ["defaults fit", {}, [70, 36, 40, 40]],
    ["30 characters", { columnChars: 30 }, [70, 13, 40, 40]],
    ["49 characters", { columnChars: 49 }, [2, 0, 40, 40]],
    ["70 lines", { lineCount: 70 }, [70, 36, 0, 0]],
    ["top takes priority", { columnChars: 30, marginTop: 200 }, [83, 0, 40, 40]],
    ["left takes priority", { marginLeft: 300 }, [70, 36, 212, 0]],
  ] as Array<[string, Partial<WordExportOptions>, number[]]>)("%s", (_n, o, margins) => {
    const c = clampMargins(opts(o));
    expect([c.marginTop, c.marginBottom, c.marginLeft, c.marginRight]).toEqual(margins);
  });

  it("copies every other key unchanged, in place", () => {
    const o = opts({ sceneCircle: true, columnChars: 49 });
    const c = clampMargins(o);
    expect(Object.keys(c)).toEqual(Object.keys(o));
    expect(c).not.toBe(o);
    expect(c.sceneCircle).toBe(true);
    expect(o.marginTop).toBe(70);
  });
});

describe("templates", () => {
  it("saves under the trimmed name, replacing one of that name, sorted", () => {
    let list: WordExportTemplate[] = [];
    list = saveWordTemplate(list, "  A4縦  ", opts({ columnChars: 25 }))!;
    list = saveWordTemplate(list, "B", opts({}))!;
    list = saveWordTemplate(list, "A4縦", opts({ columnChars: 30 }))!;
    expect(list.map((t) => t.name)).toEqual(["A4縦", "B"]);
    expect(list[0].options.columnChars).toBe(30);
    expect(saveWordTemplate(list, "   ", opts({}))).toBeUndefined();
  });

  it("stores templates with name then options", () => {
    const s = new MemoryStorage();
    saveWordTemplates([{ options: opts({}), name: "X" } as WordExportTemplate], s);
    expect(s.items.get("qrl.wordExportTemplates")).toBe(`[{"name":"X","options":${defaultsJson}}]`);
    expect(loadWordTemplates(s)).toEqual([{ name: "X", options: defaultWordExportOptions }]);
  });

  it("drops stored entries that are not templates and keeps the others as stored", () => {
    const s = new MemoryStorage();
    const kept = { name: "K", options: { columnChars: 12 } };
    s.items.set("qrl.wordExportTemplates", JSON.stringify([null, 3, { name: 1, options: {} }, { name: "x" }, kept]));
    expect(loadWordTemplates(s)).toEqual([kept]);
  });

  it("renames only to a free, non-empty name", () => {
    const list = [
      { name: "A", options: opts({ lineCount: 10 }) },
      { name: "C", options: opts({}) },
    ];
    expect(renameWordTemplate(list, "A", " D ")!.map((t) => [t.name, t.options.lineCount])).toEqual([
      ["C", 20],
      ["D", 10],
    ]);
    expect(renameWordTemplate(list, "A", "C")).toBeUndefined();
    expect(renameWordTemplate(list, "A", " ")).toBeUndefined();
    expect(renameWordTemplate(list, "A", "A")!.map((t) => t.name)).toEqual(["A", "C"]);
  });

  it("deletes by name", () => {
    const list = [{ name: "A", options: opts({}) }];
    expect(deleteWordTemplate(list, "A")).toEqual([]);
    expect(deleteWordTemplate(list, "Z")).toEqual(list);
  });
});
