import { describe, expect, it } from "vitest";
import {
  type Cover,
  type Snippet,
  allSuffixes,
  baseSpeakerName,
  builtinSuffixes,
  castDisplayName,
  defaultCover,
  defaultSnippets,
  fillCoverCredit,
  fillCoverTitle,
  isDefaultCover,
  mergeSnippets,
  migrateSnippets,
  newCastMember,
  newDefaultCover,
  normalizeSnippets,
  readCastMember,
  readCover,
  readCoverContent,
  readSuffixes,
  renumberSnippets,
  snippetIndexForKey,
  snippetListLabel,
  snippetShortcutLabel,
  splitSpeakerSuffix,
  timeLapseText,
} from "./records";

const member = (fields: Partial<ReturnType<typeof newCastMember>>) => ({ ...newCastMember(), ...fields });

describe("cast members", () => {
  it.each([
    ["family by default", member({ familyName: "山田", givenName: "太郎" }), "山田"],
    ["given when chosen", member({ familyName: "山田", givenName: "太郎", displayGiven: true }), "太郎"],
    ["family when the chosen given name is empty", member({ familyName: "山田", displayGiven: true }), "山田"],
    ["given when only it exists", member({ givenName: "花子" }), "花子"],
  ])("display name: %s", (_n, m, name) => {
    expect(castDisplayName(m)).toBe(name);
  });

  it("reads tolerantly", () => {
    expect(readCastMember("")).toBeUndefined();
    expect(readCastMember(5)).toBeUndefined();
    expect(readCastMember(null)).toBeUndefined();
    expect(readCastMember({ age: "20" })).toBeUndefined();
    expect(readCastMember("太郎")).toEqual(member({ familyName: "太郎" }));
    expect(readCastMember({ familyName: "a", displayGiven: "true", age: 3, note: "n" })).toEqual(
      member({ familyName: "a", note: "n" }),
    );
    expect(readCastMember({ givenName: "b", displayGiven: true })).toEqual(member({ givenName: "b", displayGiven: true }));
  });
});

describe("suffixes", () => {
  it("reads only distinct, non-empty user suffixes", () => {
    expect(readSuffixes(["（回想）", "（Ｍ）", "", "（回想）", 3])).toEqual(["（回想）"]);
    expect(readSuffixes("（回想）")).toEqual([]);
  });

  it("puts the built-ins first without repeating them", () => {
    expect(allSuffixes(["（回想）", "（ＯＳ）"])).toEqual(["（Ｍ）", "（ＯＳ）", "（回想）"]);
  });

  it.each([
    ["太郎（Ｍ）", "太郎"],
    ["（Ｍ）", "（Ｍ）"],
    ["太郎", "太郎"],
    ["太郎（ＯＳ）", "太郎"],
  ])("base of %s is %s", (name, base) => {
    expect(baseSpeakerName(name, builtinSuffixes)).toBe(base);
  });

  it("cuts the first suffix in list order and splits off the rest", () => {
    expect(baseSpeakerName("AB", ["B", "AB"])).toBe("A");
    expect(baseSpeakerName("a", [""])).toBe("a");
    expect(splitSpeakerSuffix("太郎（回想）", allSuffixes(["（回想）"]))).toEqual({ base: "太郎", suffix: "（回想）" });
    expect(splitSpeakerSuffix("太郎", builtinSuffixes)).toEqual({ base: "太郎", suffix: "" });
  });
});

describe("title page", () => {
  it("reads a non-object as a fresh default", () => {
    const c = readCover(null);
    expect(c).toEqual(defaultCover);
    expect(c).not.toBe(defaultCover);
    c.title.content.push([{ text: "x" }]);
    expect(defaultCover.title.content).toEqual([]);
  });

  it("reads parts tolerantly", () => {
    const c = readCover({
      right: "x",
      title: { content: [{ text: "題", ruby: "だい" }, { text: "" }], fontSize: 20, align: "top" },
      left: { text: "脚本：A", fontSize: -1, align: "middle" },
    });
    expect(c.right).toEqual({ content: [], fontSize: 12, align: "top" });
    expect(c.title).toEqual({ content: [[{ text: "題", ruby: "だい" }]], fontSize: 20, align: "top" });
    expect(c.left).toEqual({ content: [[{ text: "脚本：A" }]], fontSize: 12, align: "bottom" });
  });

  it.each([
    ["empty list", [], "t", []],
    ["lines of runs", [[{ text: "a" }], "bad", [{ text: "b", marks: ["bold", "x"] }]], "", [[{ text: "a" }], [], [{ text: "b", marks: ["bold"] }]]],
    ["flat list is one line", [{ text: "a" }, { text: "b", color: "" }], "", [[{ text: "a" }, { text: "b", color: "" }]]],
    ["runs with empty text vanish", [[{ text: "" }], [{ text: "" }]], "", []],
    ["text fallback", undefined, "題名", [[{ text: "題名" }]]],
    ["empty text fallback", undefined, "", []],
  ])("content: %s", (_n, content, text, lines) => {
    expect(readCoverContent(content, text)).toEqual(lines);
  });

  it("is default only with empty parts and default sizes and alignments", () => {
    expect(isDefaultCover(newDefaultCover())).toBe(true);
    const sized = newDefaultCover();
    sized.left.fontSize = 13;
    expect(isDefaultCover(sized)).toBe(false);
    const aligned = newDefaultCover();
    aligned.right.align = "center";
    expect(isDefaultCover(aligned)).toBe(false);
  });

  it("fills the title from the project title", () => {
    const c0 = newDefaultCover();
    const c1 = fillCoverTitle(c0, " 題 ");
    expect(c1.title.content).toEqual([[{ text: " 題 " }]]);
    expect(c1).not.toBe(c0);
    expect(c1.title.fontSize).toBe(15);
    expect(fillCoverTitle(c1, " 題 ")).toBe(c1);
    expect(fillCoverTitle(c1, "  ").title.content).toEqual([]);
    expect(fillCoverTitle(c0, "")).toBe(c0);
    expect(c0.title.content).toEqual([]);
  });

  it("fills the credit from the author", () => {
    const c: Cover = fillCoverCredit(newDefaultCover(), "  山田  ");
    expect(c.left.content).toEqual([[{ text: "脚本：山田" }]]);
    expect(fillCoverCredit(c, "山田")).toBe(c);
    expect(fillCoverCredit(c, "").left.content).toEqual([]);
  });
});

describe("snippets", () => {
  const snip = (fields: Partial<Snippet>): Snippet => ({
    id: "s1",
    type: "action",
    text: "t",
    label: "",
    scope: "app",
    order: 0,
    ...fields,
  });

  it("builds the time-lapse text from its characters", () => {
    expect(timeLapseText).toBe("\n\u3000\u3000 ✕\u3000\u3000\u3000\u3000\u3000 ✕\u3000\u3000\u3000\u3000\u3000 ✕\n\n");
    const [d] = defaultSnippets();
    expect(d).toMatchObject({ type: "action", text: timeLapseText, label: "時間経過", scope: "app", order: 0 });
    expect(d.id).toMatch(/^s[0-9a-z]+-[0-9a-z]{6}$/);
  });

  it("normalises stored entries", () => {
    expect(normalizeSnippets({ a: 1 }, "app")).toEqual([]);
    const list = normalizeSnippets(
      [
        { id: "a", type: "scene", text: "x", label: "L", order: 7 },
        5,
        { type: "note", text: "x" },
        { type: "action", text: "" },
        { id: "", type: "dialog", text: "y", label: 3, order: "2", scope: "app" },
      ],
      "project",
    );
    expect(list[0]).toEqual({ id: "a", type: "scene", text: "x", label: "L", scope: "project", order: 7 });
    expect(list[1]).toMatchObject({ type: "dialog", text: "y", label: "", scope: "project", order: 1 });
    expect(list[1].id).toMatch(/^s/);
    expect(list).toHaveLength(2);
  });

  it("migrates outdated time-lapse texts and keeps the list when nothing changes", () => {
    const old1 = "　　×　　　　　×　　　　　×";
    const old2 = "　　 ✕　　　　　 ✕　　　　　 ✕";
    const list = [snip({ id: "a", text: old1 }), snip({ id: "b", text: "keep" }), snip({ id: "c", text: old2 })];
    const out = migrateSnippets(list);
    expect(out.map((s) => s.text)).toEqual([timeLapseText, "keep", timeLapseText]);
    expect(out[1]).toBe(list[1]);
    const current = [snip({ text: timeLapseText })];
    expect(migrateSnippets(current)).toBe(current);
  });

  it("merges with application snippets first at equal order, then renumbers", () => {
    const app = [snip({ id: "a1", order: 1 }), snip({ id: "a2", order: 5 })];
    const project = [snip({ id: "p1", scope: "project", order: 1 }), snip({ id: "p0", scope: "project", order: 0 })];
    const merged = mergeSnippets(app, project);
    expect(merged.map((s) => [s.id, s.order])).toEqual([
      ["p0", 0],
      ["a1", 1],
      ["p1", 2],
      ["a2", 3],
    ]);
    const numbered = [snip({ order: 0 })];
    expect(renumberSnippets(numbered)[0]).toBe(numbered[0]);
  });

  it("labels snippets by label or folded text", () => {
    const text = "\n" + "あ".repeat(30) + "\u3000more";
    expect(snippetListLabel(snip({ text }))).toBe("あ".repeat(20) + "…");
    expect(snippetListLabel(snip({ text: timeLapseText }))).toBe("✕ ✕ ✕");
    expect(snippetListLabel(snip({ label: " 見出し  一 ", text: "x" }))).toBe("見出し 一");
    expect(snippetListLabel(snip({ text: "a".repeat(20) }))).toBe("a".repeat(20));
  });

  it.each([
    [0, "⌘0"],
    [1, "⌘9"],
    [9, "⌘1"],
    [10, undefined],
    [-1, undefined],
    [1.5, undefined],
  ])("shortcut label of %s", (i, label) => {
    expect(snippetShortcutLabel(i)).toBe(label);
  });

  it.each([
    ["0", 0],
    ["1", 9],
    ["9", 1],
    ["5", 5],
    ["a", -1],
    ["10", -1],
    ["", -1],
  ])("key %j inserts position %i", (key, i) => {
    expect(snippetIndexForKey(key)).toBe(i);
  });

  it("shortcut labels and keys agree", () => {
    for (let i = 0; i < 10; i++) expect(snippetIndexForKey(snippetShortcutLabel(i)!.slice(1))).toBe(i);
  });
});
