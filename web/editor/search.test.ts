import { history, undo } from "prosemirror-history";
import type { DecorationSet } from "prosemirror-view";
import { decorationsKey, decorationsPlugin } from "./decorations";
import type { EditorState, Transaction } from "prosemirror-state";
import { describe, expect, it } from "vitest";
import { ScreenplaySchema as schema } from "../manuscript/schema";
import { show, stateOf } from "../testing/pmBuilders";
import {
  characterHighlightKey,
  characterHighlightPlugin,
  narrativeOccurrences,
  renameHighlightKey,
  renameHighlightPlugin,
  replaceNameInNarrativeTr,
} from "./highlights";
import { findMatches, replaceAllTr, replaceCurrentTr, searchKey, searchPlugin, searchReport, type SearchMessage } from "./search";

const plugins = () => [history({ newGroupDelay: 500 }), searchPlugin(), renameHighlightPlugin(), characterHighlightPlugin()];
const doc = (lines: string[]) => stateOf(lines, plugins());
const send = (s: EditorState, msg: SearchMessage) => s.apply(s.tr.setMeta(searchKey, msg));
const apply = (s: EditorState, tr: Transaction | null) => (tr ? s.apply(tr) : s);
const texts = (s: EditorState, ranges: ReadonlyArray<{ from: number; to: number }>) => ranges.map((m) => s.doc.textBetween(m.from, m.to));
/** The current match as its text and its index, "-" when none. */
const current = (s: EditorState) => {
  const st = searchKey.getState(s)!;
  return st.current < 0 ? "-" : `${st.current}:${s.doc.textBetween(st.matches[st.current].from, st.matches[st.current].to)}`;
};

describe("findMatches", () => {
  it.each([
    { lines: ["a:ABAB"], term: "ab", found: ["AB", "AB"] },
    { lines: ["a:aaa"], term: "aa", found: ["aa"] },
    { lines: ["a:Tokyo tokyo TOKYO"], term: "tokyo", found: ["Tokyo", "tokyo", "TOKYO"] },
    // A speaker name and its speech are searched apart.
    { lines: ["d:太郎/こんにちは"], term: "郎こ", found: [] },
    { lines: ["d:太郎/太郎です", "s:太郎の家"], term: "太郎", found: ["太郎", "太郎", "太郎"] },
    { lines: ["a:abc"], term: "", found: [] },
    // U+0130 lower-cases to two units; the matches after it keep their places.
    { lines: ["a:\u0130x ax"], term: "ax", found: ["ax"] },
    { lines: ["a:\u0130x ix"], term: "ix", found: ["\u0130x", "ix"] },
    // A surrogate pair is matched whole.
    { lines: ["a:𠮷野家と𠮷"], term: "𠮷", found: ["𠮷", "𠮷"] },
  ])("$term in $lines", ({ lines, term, found }) => {
    const s = doc(lines);
    expect(texts(s, findMatches(s.doc, term))).toEqual(found);
  });

  it("finds matches across marked runs", () => {
    const bold = schema.marks.bold.create();
    const line = schema.nodes.action.create(null, [schema.text("To"), schema.text("ky", [bold]), schema.text("o")]);
    const d = schema.nodes.doc.create(null, [line]);
    expect(findMatches(d, "tokyo")).toEqual([{ from: 1, to: 6 }]);
  });
});

describe("search plugin", () => {
  it.each([
    { steps: [1, 1, 1], want: ["1:ab", "2:ab", "0:ab"] },
    { steps: [-1, -1], want: ["2:ab", "1:ab"] },
  ])("steps $steps wrap", ({ steps, want }) => {
    let s = send(doc(["a:ab ab", "a:ab"]), { kind: "set", term: "ab" });
    expect(current(s)).toBe("0:ab");
    const seen = steps.map((dir) => current((s = send(s, { kind: "step", dir: dir as 1 | -1 }))));
    expect(seen).toEqual(want);
  });

  it("stepping without matches changes nothing and reports -1", () => {
    const s = send(send(doc(["a:abc"]), { kind: "set", term: "x" }), { kind: "step", dir: 1 });
    expect(searchReport(s)).toEqual({ count: 0, current: -1 });
  });

  it("clear empties the state", () => {
    const s = send(send(doc(["a:ab"]), { kind: "set", term: "ab" }), { kind: "clear" });
    expect(searchKey.getState(s)).toMatchObject({ term: "", matches: [], current: -1 });
  });

  it.each([
    // Deleting the current match's text makes the next one current, or the last at the end.
    { at: 1, want: "1:ab", lines: ["a:ab ab ab"], del: [1, 3] as const, count: 2, cur: "1:ab" },
    { at: 2, want: "2:ab", lines: ["a:ab ab ab"], del: [7, 9] as const, count: 2, cur: "1:ab" },
  ])("edits keep the index where they can ($at)", ({ at, lines, del, count, cur }) => {
    let s = send(doc(lines), { kind: "set", term: "ab" });
    for (let i = 0; i < at; i++) s = send(s, { kind: "step", dir: 1 });
    s = s.apply(s.tr.delete(del[0], del[1]));
    expect(searchReport(s)?.count).toBe(count);
    expect(current(s)).toBe(cur);
  });

  it.each([
    // Matching ignores case: the replaced text matches again, yet the next match becomes current.
    { lines: ["a:tokyo and tokyo"], term: "tokyo", by: "Tokyo", doc: ["a:Tokyo| and tokyo"], cur: "1:tokyo" },
    { lines: ["a:x ab y ab"], term: "ab", by: "", doc: ["a:x | y ab"], cur: "0:ab" },
    // After the last match the next current one is the first again.
    { lines: ["a:ab ab"], term: "ab", by: "abab", at: 1, doc: ["a:ab abab|"], cur: "0:ab" },
    { lines: ["a:ab"], term: "ab", by: "c", doc: ["a:c|"], cur: "-" },
  ])("replace $term by '$by' in $lines", ({ lines, term, by, at = 0, doc: want, cur }) => {
    let s = send(doc(lines), { kind: "set", term });
    for (let i = 0; i < at; i++) s = send(s, { kind: "step", dir: 1 });
    s = apply(s, replaceCurrentTr(s, by));
    expect(show(s)).toEqual(want);
    expect(current(s)).toBe(cur);
  });

  it("the replacement takes the formatting that runs across the replaced text", () => {
    const bold = schema.marks.bold.create();
    const italic = schema.marks.italic.create();
    const line = schema.nodes.action.create(null, [schema.text("ab", [bold]), schema.text("cd", [bold, italic])]);
    let s = doc(["a:x"]);
    s = s.apply(s.tr.replaceWith(0, s.doc.content.size, line));
    s = apply(send(s, { kind: "set", term: "bc" }), null);
    s = apply(s, replaceCurrentTr(s, "XY"));
    const runs: string[] = [];
    s.doc.firstChild!.forEach((t) => runs.push(`${t.text}:${t.marks.map((m) => m.type.name).join("+")}`));
    expect(runs).toEqual(["aXY:bold", "d:bold+italic"]);
  });

  it("replace all works back to front in one undo step and finds the new text again", () => {
    let s = doc(["a:cat Cat", "d:CAT/a cat", "a:dog"]);
    // Typing just before must stay its own step.
    s = s.apply(s.tr.insertText("!", s.doc.content.size - 1));
    s = send(s, { kind: "set", term: "cat" });
    s = apply(s, replaceAllTr(s, "concat"));
    expect(show(s).map((l) => l.replace("|", ""))).toEqual(["a:concat concat", "d:concat/a concat", "a:dog!"]);
    expect(searchReport(s)?.count).toBe(4);
    let back: EditorState = s;
    undo(s, (tr) => (back = s.apply(tr)));
    expect(show(back).map((l) => l.replace("|", ""))).toEqual(["a:cat Cat", "d:CAT/a cat", "a:dog!"]);
  });

  it.each([
    { lines: ["a:ab x|y ab"], by: "abcd", want: ["a:abcd x|y abcd"] },
    { lines: ["a:ab", "a:k|", "d:ab/ab"], by: "", want: ["a:", "a:k|", "d:/"] },
    // A caret inside a replaced match stays inside the new text.
    { lines: ["a:xa|by"], by: "Q", want: ["a:xQ|y"] },
    { lines: ["a:[ab] ab"], by: "zz", want: ["a:[zz] zz"] },
  ])("replace all by '$by' keeps the selection in $lines", ({ lines, by, want }) => {
    let s = send(doc(lines), { kind: "set", term: "ab" });
    s = apply(s, replaceAllTr(s, by));
    expect(show(s)).toEqual(want);
  });

  it("replace all of a thousand matches stays one step and positions stay valid", () => {
    const line = "ab-".repeat(100);
    let s = doc(Array.from({ length: 10 }, () => `a:${line}`));
    s = send(s, { kind: "set", term: "AB" });
    expect(searchReport(s)?.count).toBe(1000);
    s = apply(s, replaceAllTr(s, "xyz"));
    expect(show(s)[9].replace("|", "")).toBe("a:" + "xyz-".repeat(100));
    expect(searchReport(s)).toEqual({ count: 0, current: -1 });
  });
});

describe("search marks", () => {
  it("marks the matches of the lines drawn in full, and the current match wherever it is", () => {
    let s = stateOf(["a:ab", "a:ab ab", "a:ab", "a:ab"], [decorationsPlugin(), searchPlugin()]);
    s = s.apply(s.tr.setMeta(decorationsKey, { lo: 1, hi: 2 }));
    s = send(s, { kind: "set", term: "ab" });
    const marks = (st: EditorState) => {
      const plugin = searchKey.get(st)!;
      const set = plugin.props.decorations!.call(plugin, st) as DecorationSet;
      return set.find().map((d) => `${d.from}:${(d as unknown as { type: { attrs: { class: string } } }).type.attrs.class}`);
    };
    expect(marks(s)).toEqual(["1:qrl-search-match qrl-search-current", "5:qrl-search-match", "8:qrl-search-match", "12:qrl-search-match"]);
    s = send(s, { kind: "step", dir: -1 });
    expect(marks(s)).toEqual(["5:qrl-search-match", "8:qrl-search-match", "12:qrl-search-match", "16:qrl-search-match qrl-search-current"]);
    // Scrolled to the end: the marks follow the lines drawn.
    s = s.apply(s.tr.setMeta(decorationsKey, { lo: 3, hi: 3 }));
    expect(marks(s)).toEqual(["16:qrl-search-match qrl-search-current"]);
  });
});

describe("rename highlights", () => {
  const marks = (s: EditorState) => texts(s, renameHighlightKey.getState(s)!.find());

  it("renames the narrative only and marks each new name until cleared", () => {
    let s = doc(["a:太郎が来る。太郎！", "d:太郎/太郎です", "s:太郎の家"]);
    expect(narrativeOccurrences(s.doc, "太郎")).toHaveLength(3);
    s = apply(s, replaceNameInNarrativeTr(s, "太郎", "次郎丸"));
    expect(show(s).map((l) => l.replace("|", ""))).toEqual(["a:次郎丸が来る。次郎丸！", "d:太郎/太郎です", "s:次郎丸の家"]);
    expect(marks(s)).toEqual(["次郎丸", "次郎丸", "次郎丸"]);
    // The marks follow later edits.
    s = s.apply(s.tr.insertText("朝、", 1));
    expect(marks(s)).toEqual(["次郎丸", "次郎丸", "次郎丸"]);
    s = s.apply(s.tr.setMeta(renameHighlightKey, { clear: true }));
    expect(marks(s)).toEqual([]);
  });

  it("keeps its marks through a replace all elsewhere in the script", () => {
    let s = doc(["a:太郎が来る。", "a:雨雨", "a:太郎だ。雨"]);
    s = apply(s, replaceNameInNarrativeTr(s, "太郎", "健"));
    s = send(s, { kind: "set", term: "雨" });
    s = apply(s, replaceAllTr(s, "あめ"));
    expect(show(s).map((l) => l.replace("|", ""))).toEqual(["a:健が来る。", "a:あめあめ", "a:健だ。あめ"]);
    expect(marks(s)).toEqual(["健", "健"]);
  });

  it("a name not in the narrative changes nothing", () => {
    const s = doc(["d:太郎/太郎です"]);
    expect(narrativeOccurrences(s.doc, "太郎")).toEqual([]);
    expect(replaceNameInNarrativeTr(s, "太郎", "次郎")).toBeNull();
    expect(narrativeOccurrences(s.doc, "")).toEqual([]);
  });
});

describe("character highlights", () => {
  const colours = (s: EditorState) =>
    characterHighlightKey
      .getState(s)!
      .set.find()
      .map((d) => `${s.doc.textBetween(d.from, d.to)}=${(d as unknown as { type: { attrs: { style: string } } }).type.attrs.style}`);
  const set = (s: EditorState, list: { name: string; color: string }[]) => s.apply(s.tr.setMeta(characterHighlightKey, list));

  it.each([
    // The earlier name wins where names overlap.
    { lines: ["a:太郎丸"], list: ["太郎", "太郎丸"], want: ["太郎=background-color:#1", "丸=background-color:#2"] },
    { lines: ["d:花子/太郎さん"], list: ["太郎", "花子"], want: ["花子=background-color:#2", "太郎=background-color:#1"] },
    // A surrogate pair stays whole.
    { lines: ["a:𠮷田と吉田"], list: ["𠮷田"], want: ["𠮷田=background-color:#1"] },
    { lines: ["a:太郎"], list: [], want: [] },
  ])("$list in $lines", ({ lines, list, want }) => {
    const s = set(doc(lines), list.map((name, i) => ({ name, color: `#${i + 1}` })));
    expect(colours(s)).toEqual(want);
  });

  it("follows edits: only the touched lines are coloured again, the same as building anew", () => {
    let s = set(doc(["a:太郎と花子", "a:花子", "d:太郎/やあ"]), [
      { name: "太郎", color: "#1" },
      { name: "花子", color: "#2" },
    ]);
    s = s.apply(s.tr.insertText("花子", 10)); // after the second line's 花子
    s = s.apply(s.tr.delete(1, 3)); // the first 太郎 goes
    const fresh = set(s, characterHighlightKey.getState(s)!.highlights.slice());
    expect(colours(s)).toEqual(colours(fresh));
    expect(colours(s)).toEqual(["花子=background-color:#2", "花子花子=background-color:#2", "太郎=background-color:#1"]);
  });
});
