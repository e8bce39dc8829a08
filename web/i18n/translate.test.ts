import { describe, expect, it } from "vitest";
import i18nSource from "./i18n.ts?raw";
import { englishMessages, fillPlaceholders, translate } from "./translate";

describe("translate", () => {
  it.each([
    ["保存", "en", undefined, "Save"],
    ["保存", "ja", undefined, "保存"],
    ["人物設定", "en", undefined, "人物設定"],
    ["{n}分ごと", "en", { n: 5 }, "Every 5 min"],
    ["{n}分ごと", "ja", { n: 5 }, "5分ごと"],
    ["日本語", "en", undefined, "日本語"],
    ["（デフォルト）", "en", undefined, " (default)"],
    ["（編集中）", "en", undefined, " (editing)"],
    ["件", "en", undefined, " results"],
    ["行数\u3000", "en", undefined, "Lines\u3000"],
    ["行数", "en", undefined, "行数"],
    ["※ 上下：計", "en", undefined, "* Top+bottom: "],
    ["・左右：計", "en", undefined, " / left+right: "],
    ["のおかげで開発できています。", "en", undefined, "."],
    [" 保存", "en", undefined, " 保存"],
    ["constructor", "en", undefined, "constructor"],
    ["toString", "en", undefined, "toString"],
    ["ト書き・シーンにも「{old}」が{count}件含まれています。\n「{next}」に変更しますか？", "en",
      { old: "太郎", count: 3, next: "次郎" },
      "“太郎” also appears 3 time(s) in action/scene text.\nChange those to “次郎” as well?"],
    ["ト書き・シーンにも「{old}」が{count}件含まれています。\n「{next}」に変更しますか？", "ja",
      { old: "太郎", count: 1, next: "次郎" },
      "ト書き・シーンにも「太郎」が1件含まれています。\n「次郎」に変更しますか？"],
  ] as const)("%j in %s", (key, lang, params, expected) => {
    expect(translate(key, lang, params)).toBe(expected);
  });
});

describe("fillPlaceholders", () => {
  it.each([
    ["no parameters leaves every placeholder", "{a} and {b}", undefined, "{a} and {b}"],
    ["a missing name stays with its braces", "{a} and {b}", { a: 1 }, "1 and {b}"],
    ["every occurrence is filled", "{n}/{n}", { n: "x" }, "x/x"],
    ["values become text", "{a}{b}{c}", { a: 0, b: false, c: null }, "0falsenull"],
    ["dollar signs are taken literally", "{v}", { v: "$& $1" }, "$& $1"],
    ["underscores and digits are word characters", "{a_1}", { a_1: "ok" }, "ok"],
    ["a non-word name is not a placeholder", "{a-b} {}", { "a-b": "x", "": "y" }, "{a-b} {}"],
    ["inherited names are not parameters", "{toString}", {}, "{toString}"],
    ["a filled value is not filled again", "{a}", { a: "{b}", b: "no" }, "{b}"],
  ] as const)("%s", (_name, text, params, expected) => {
    expect(fillPlaceholders(text, params)).toBe(expected);
  });
});

describe("the English table", () => {
  const entryLine = /^\s*("(?:[^"\\]|\\.)*")\s*:\s*("(?:[^"\\]|\\.)*"),\s*$/;
  const entries = i18nSource
    .split("\n")
    .map((line) => entryLine.exec(line))
    .filter((m): m is RegExpExecArray => m !== null)
    .map((m) => [JSON.parse(m[1]) as string, JSON.parse(m[2]) as string] as const);

  it("is read whole from its source, one entry per line", () => {
    // Guards the scan below: an entry the scan missed would hide a duplicate.
    expect(entries.length).toBe(Object.keys(englishMessages).length);
    expect(Object.fromEntries(entries)).toEqual(englishMessages);
  });

  it("has no duplicate keys in its source text", () => {
    const seen = new Set<string>();
    const duplicates = entries.map(([k]) => k).filter((k) => (seen.has(k) ? true : (seen.add(k), false)));
    expect(duplicates).toEqual([]);
  });

  it("holds 276 entries", () => {
    expect(Object.keys(englishMessages)).toHaveLength(276);
  });

  it("keeps the placeholders of each key in its English", () => {
    const names = (s: string) => [...s.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();
    const mismatched = entries.filter(([k, v]) => names(k).join() !== names(v).join()).map(([k]) => k);
    expect(mismatched).toEqual([]);
  });

  it("has English for every entry and no Japanese left over except the language's own name", () => {
    const japanese = /[\u3040-\u30ff\u4e00-\u9fff]/;
    const left = entries.filter(([k, v]) => v === "" || (japanese.test(v) && k !== "日本語"));
    expect(left.map(([k]) => k)).toEqual([]);
  });

  it("holds the entries that several parts rely on", () => {
    expect(englishMessages["破棄"]).toBe("Discard");
    expect(englishMessages["稿「{n}」を削除しますか？\nこの稿の本文・人物・表紙・人物表は失われます。"]).toBe(
      "Delete the draft “{n}”?\nIts manuscript, characters, cover and cast sheet will be lost.",
    );
    expect(englishMessages["B5・縦\u30001ページ"]).toBe("B5 portrait — 1 page");
    expect(englishMessages["設定"]).toBe("Notes");
  });

  it("has no entry for texts that stay Japanese in both languages", () => {
    for (const key of ["人物設定", "人物の並び順", "置換後", "行の高さを変更", "ルビ（振り仮名）", "（選択なし）", "通常番号"]) {
      expect(Object.hasOwn(englishMessages, key)).toBe(false);
    }
  });
});
