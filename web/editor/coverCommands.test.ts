import { describe, expect, it } from "vitest";
import { EditorState, TextSelection, type Command } from "prosemirror-state";
import type { Run } from "../model/body";
import { CoverLineSchema, coverLineRuns, coverLinesToDoc } from "../manuscript/coverLine";
import {
  clearCoverColor,
  clearCoverRuby,
  coverEditorContext,
  coverFormatKey,
  coverMarkActive,
  setCoverColor,
  setCoverRuby,
  toggleCoverMark,
  toggleCoverTcy,
} from "./coverCommands";

function state(runs: Run[], from: number, to = from): EditorState {
  const doc = coverLinesToDoc([runs]);
  return EditorState.create({ schema: CoverLineSchema, doc, selection: TextSelection.create(doc, from, to) });
}

function apply(s: EditorState, cmd: Command): { applied: boolean; next: EditorState } {
  let next = s;
  const applied = cmd(s, (tr) => (next = s.apply(tr)));
  return { applied, next };
}

const keyEvent = (init: Partial<KeyboardEventInit>) =>
  ({ key: "", metaKey: false, ctrlKey: false, altKey: false, shiftKey: false, isComposing: false, keyCode: 0, ...init }) as unknown as KeyboardEvent;

describe("title-page line commands", () => {
  it.each<[string, Run[], number, number, Command, boolean, Run[]]>([
    ["bold over a range", [{ text: "あいう" }], 2, 3, toggleCoverMark("bold"), true, [{ text: "あ" }, { text: "い", marks: ["bold"] }, { text: "う" }]],
    ["tate-chu-yoko on two digits", [{ text: "第12話" }], 2, 4, toggleCoverTcy, true, [{ text: "第" }, { text: "12", marks: ["tcy"] }, { text: "話" }]],
    ["tate-chu-yoko refused on Japanese", [{ text: "第12話" }], 1, 4, toggleCoverTcy, false, [{ text: "第12話" }]],
    ["tate-chu-yoko refused on a caret", [{ text: "12" }], 2, 2, toggleCoverTcy, false, [{ text: "12" }]],
    ["colour over a range", [{ text: "赤字" }], 1, 2, setCoverColor("#ff0000"), true, [{ text: "赤", color: "#ff0000" }, { text: "字" }]],
    ["colour cleared", [{ text: "赤", color: "#ff0000" }], 1, 2, clearCoverColor, true, [{ text: "赤" }]],
    ["ruby over a range", [{ text: "脚本家" }], 1, 3, setCoverRuby("きゃくほん"), true, [{ text: "脚本", ruby: "きゃくほん" }, { text: "家" }]],
    ["ruby replaced", [{ text: "脚本", ruby: "あ" }], 1, 3, setCoverRuby("い"), true, [{ text: "脚本", ruby: "い" }]],
    ["ruby refused without a reading", [{ text: "脚本" }], 1, 3, setCoverRuby(""), false, [{ text: "脚本" }]],
    ["ruby refused on a caret", [{ text: "脚本" }], 2, 2, setCoverRuby("x"), false, [{ text: "脚本" }]],
    ["ruby cleared", [{ text: "脚本", ruby: "きゃくほん" }], 1, 3, clearCoverRuby, true, [{ text: "脚本" }]],
    ["ruby clearing refused on a caret", [{ text: "脚本", ruby: "き" }], 2, 2, clearCoverRuby, false, [{ text: "脚本", ruby: "き" }]],
  ])("%s", (_n, runs, from, to, cmd, applied, after) => {
    const r = apply(state(runs, from, to), cmd);
    expect(r.applied).toBe(applied);
    expect(coverLineRuns(r.next)).toEqual(after);
  });

  it("a colour set with a caret colours what is typed next", () => {
    const { next } = apply(state([{ text: "あ" }], 2), setCoverColor("#0000ff"));
    const typed = next.apply(next.tr.insertText("い"));
    expect(coverLineRuns(typed)).toEqual([{ text: "あ" }, { text: "い", color: "#0000ff" }]);
    expect(coverEditorContext(next).color).toBe("#0000ff");
  });

  it("reports marks, ruby and the selected text", () => {
    const s = state([{ text: "脚本", marks: ["bold"], ruby: "きゃくほん" }, { text: "家" }], 1, 3);
    const ctx = coverEditorContext(s);
    expect(ctx).toMatchObject({ hasSelection: true, selectedText: "脚本", ruby: "きゃくほん", lineType: "action" });
    expect(ctx.marks).toEqual({ bold: true, italic: false, underline: false, strike: false });
    expect(coverMarkActive(state([{ text: "あ", marks: ["italic"] }], 2), "italic")).toBe(true);
    const stored = apply(state([{ text: "あ" }], 2), toggleCoverMark("underline")).next;
    expect(coverMarkActive(stored, "underline")).toBe(true);
  });

  it.each<[string, Partial<KeyboardEventInit>, boolean]>([
    ["Ctrl+B", { code: "KeyB", ctrlKey: true }, true],
    ["Ctrl+B in another layout (key reads x)", { code: "KeyB", key: "x", ctrlKey: true }, true],
    ["Ctrl+Shift+H", { code: "KeyH", ctrlKey: true, shiftKey: true }, true],
    ["Ctrl+Shift+B does nothing here", { code: "KeyB", ctrlKey: true, shiftKey: true }, false],
    ["Ctrl+H without Shift", { code: "KeyH", ctrlKey: true }, false],
    ["B alone", { code: "KeyB" }, false],
    ["Ctrl+Alt+B", { code: "KeyB", ctrlKey: true, altKey: true }, false],
    ["during a composition", { code: "KeyB", ctrlKey: true, isComposing: true }, false],
  ])("format key %s", (_n, init, matches) => {
    expect(coverFormatKey(keyEvent(init)) !== null).toBe(matches);
  });
});
