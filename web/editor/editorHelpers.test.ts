import { Fragment, Slice, type Node as PMNode } from "prosemirror-model";
import { EditorState, TextSelection, type Transaction } from "prosemirror-state";
import { Decoration, DecorationSet } from "prosemirror-view";
import { describe, expect, it } from "vitest";
import { copyWholeLine } from "./clipboard";
import { scrollDelta } from "./caretGeometry";
import { enterCommand } from "./commands";
import { drawnCaretCase } from "./drawnCaret";
import { contextsEqual, defaultEditorContext, markAtCaret, readEditorContext } from "./editorContext";
import { countSuffixUsage, renameCharacterTr, renameSuffixTr } from "./editorHandle";
import { isSmallEdit } from "./scriptEditor";
import { ScreenplaySchema as schema } from "../manuscript/schema";
import { viewportPages } from "../manuscript/viewport";

// A tiny builder: strings are plain text, [text, ...marks] is marked text.
type Piece = string | [string, ...string[]];
const txt = (pieces: Piece[]) =>
  pieces
    .filter((p) => (typeof p === "string" ? p : p[0]).length > 0)
    .map((p) =>
      typeof p === "string"
        ? schema.text(p)
        : schema.text(
            p[0],
            p.slice(1).map((m) => (m.startsWith("ruby:") ? schema.marks.ruby.create({ text: m.slice(5) }) : m.startsWith("#") ? schema.marks.textColor.create({ color: m }) : schema.mark(m))),
          ),
    );
const action = (...p: Piece[]) => schema.nodes.action.create(null, txt(p));
const scene = (text: string, variant = "normal") => schema.nodes.scene.create({ variant }, txt([text]));
const dialog = (name: string, ...speech: Piece[]) =>
  schema.nodes.dialog.create(null, [schema.nodes.dialogCharacter.create(null, txt([name])), schema.nodes.dialogBody.create(null, txt(speech))]);
const doc = (...lines: PMNode[]) => schema.nodes.doc.create(null, lines);

function stateAt(d: PMNode, from: number, to = from): EditorState {
  return EditorState.create({ doc: d, selection: TextSelection.create(d, from, to) });
}

/** The text position of the `n`-th character of line `i`'s text (its speech for a dialogue). */
function pos(d: PMNode, i: number, n: number, inName = false): number {
  let offset = 0;
  for (let k = 0; k < i; k++) offset += d.child(k).nodeSize;
  const line = d.child(i);
  if (line.type.name !== "dialog") return offset + 1 + n;
  if (inName) return offset + 2 + n;
  return offset + 1 + line.child(0).nodeSize + 1 + n;
}

describe("readEditorContext", () => {
  const d = doc(action("ab", ["cd", "bold", "#ff0000"], "ef"), dialog("太郎", "ね", ["る", "ruby:ル"]), scene("駅"));

  it.each([
    ["caret in plain text", pos(d, 0, 1), pos(d, 0, 1), { bold: false, color: null, lineType: "action", hasSelection: false }],
    ["caret inside bold red text", pos(d, 0, 3), pos(d, 0, 3), { bold: true, color: "#ff0000", lineType: "action" }],
    ["range touching bold anywhere", pos(d, 0, 0), pos(d, 0, 3), { bold: true, hasSelection: true, selectedText: "abc" }],
    ["range across two lines joins without separator", pos(d, 0, 5), pos(d, 1, 1), { selectedText: "f太郎ね", lineType: "action" }],
    ["caret in a speaker name", pos(d, 1, 1, true), pos(d, 1, 1, true), { lineType: "dialog" }],
    ["exactly the ruby text selected", pos(d, 1, 1), pos(d, 1, 2), { ruby: "ル", selectedText: "る" }],
    ["the colour that starts a range", pos(d, 0, 2), pos(d, 0, 6), { color: "#ff0000" }],
    ["caret in a scene heading", pos(d, 2, 1), pos(d, 2, 1), { lineType: "scene", ruby: null }],
  ])("%s", (_name, from, to, expected) => {
    const ctx = readEditorContext(stateAt(d, from, to));
    const flat = { ...ctx, bold: ctx.marks.bold };
    expect(flat).toMatchObject(expected);
  });

  it("reads the stored marks first with a caret", () => {
    const s = stateAt(d, pos(d, 0, 1));
    const withBold = s.apply(s.tr.addStoredMark(schema.mark("bold")));
    expect(readEditorContext(withBold).marks.bold).toBe(true);
    const inBold = stateAt(d, pos(d, 0, 3));
    const cleared = inBold.apply(inBold.tr.setStoredMarks([]));
    expect(readEditorContext(cleared).marks.bold).toBe(false);
  });

  it("compares contexts field by field", () => {
    const a = readEditorContext(stateAt(d, pos(d, 0, 1)));
    expect(contextsEqual(a, defaultEditorContext)).toBe(true);
    expect(contextsEqual(a, { ...a, marks: { ...a.marks, strike: true } })).toBe(false);
    expect(contextsEqual(a, { ...a, ruby: "" })).toBe(false);
  });

  it("finds a mark on either side of the caret only", () => {
    const t = doc(action("a", ["12", "tcy"], "b"));
    expect([0, 1, 2, 3, 4].map((n) => markAtCaret(stateAt(t, 1 + n), "tcy"))).toEqual([false, true, true, true, false]);
    expect(markAtCaret(stateAt(t, 1, 3), "tcy")).toBe(false);
  });
});

describe("copyWholeLine", () => {
  const d = doc(action("あいう"), scene("駅前", "alpha-cross"), dialog("花子", "はい", ["。", "bold"]), action("x"));
  const given = new Slice(Fragment.from(schema.text("given")), 0, 0);
  const copy = (from: number, to: number) => copyWholeLine(stateAt(d, from, to), given);

  it.each([
    ["a whole action line", pos(d, 0, 0), pos(d, 0, 3), "action"],
    ["a whole scene heading keeps its variant", pos(d, 1, 0), pos(d, 1, 2), "scene"],
    ["the whole speech", pos(d, 2, 0), pos(d, 2, 3), "dialog"],
    ["name start to speech end", pos(d, 2, 0, true), pos(d, 2, 3), "dialog"],
  ])("%s travels as a closed line", (_name, from, to, type) => {
    const slice = copy(from, to);
    expect(slice.openStart).toBe(0);
    expect(slice.openEnd).toBe(0);
    expect(slice.content.childCount).toBe(1);
    expect(slice.content.firstChild!.type.name).toBe(type);
    if (type === "scene") expect(slice.content.firstChild!.attrs.variant).toBe("alpha-cross");
    if (type === "dialog") expect(slice.content.firstChild!.textContent).toBe("花子はい。");
  });

  it.each([
    ["part of a line", pos(d, 0, 1), pos(d, 0, 3)],
    ["part of the speech", pos(d, 2, 1), pos(d, 2, 3)],
    ["the name alone", pos(d, 2, 0, true), pos(d, 2, 2, true)],
    ["two lines", pos(d, 0, 0), pos(d, 3, 1)],
  ])("%s keeps the toolkit's slice", (_name, from, to) => {
    expect(copy(from, to)).toBe(given);
  });
});

describe("speaker renames", () => {
  const suffixes = ["（Ｍ）", "（ＯＳ）"];
  const d = doc(dialog("太郎", "a"), dialog("太郎（ＯＳ）", "b"), action("太郎"), dialog("太郎丸", "c"), dialog("（ＯＳ）", "d"));
  const names = (s: EditorState) => {
    const out: string[] = [];
    s.doc.forEach((n) => {
      if (n.type.name === "dialog") out.push(n.child(0).textContent);
    });
    return out;
  };
  const s = stateAt(d, 1);

  it("renames a character and keeps each speaker's suffix, not the narrative", () => {
    const tr = renameCharacterTr(s, "太郎", "次郎", suffixes)!;
    const next = s.apply(tr);
    expect(names(next)).toEqual(["次郎", "次郎（ＯＳ）", "太郎丸", "（ＯＳ）"]);
    expect(next.doc.child(2).textContent).toBe("太郎");
  });

  it.each([
    ["an empty new name", "太郎", ""],
    ["the same name", "太郎", "太郎"],
    ["a name nobody speaks", "三郎", "四郎"],
  ])("does nothing for %s", (_n, from, to) => {
    expect(renameCharacterTr(s, from, to, suffixes)).toBeNull();
  });

  it("counts suffix use only on names longer than the suffix", () => {
    expect(countSuffixUsage(s, "（ＯＳ）")).toBe(1);
    expect(countSuffixUsage(s, "")).toBe(0);
  });

  it("removes a suffix with an empty replacement, except from a name that is the suffix alone", () => {
    const next = s.apply(renameSuffixTr(s, "（ＯＳ）", "")!);
    expect(names(next)).toEqual(["太郎", "太郎", "太郎丸", "（ＯＳ）"]);
  });

  it("replaces a suffix and refuses an empty or unchanged one", () => {
    expect(names(s.apply(renameSuffixTr(s, "（ＯＳ）", "（声）")!))).toEqual(["太郎", "太郎（声）", "太郎丸", "（ＯＳ）"]);
    expect(renameSuffixTr(s, "", "x")).toBeNull();
    expect(renameSuffixTr(s, "（ＯＳ）", "（ＯＳ）")).toBeNull();
    expect(renameSuffixTr(s, "（回想）", "x")).toBeNull();
  });
});

describe("drawnCaretCase", () => {
  const d = doc(action(""), action("あいう。"), action("かき", ["る", "ruby:ル"], "び"), dialog("", "せりふ"), action("さしすせそ"));
  const widget = (at: number, key: string) => Decoration.widget(at, () => document.createElement("span"), { key });
  const at = (p: number, layout: DecorationSet | null = null, focused = true, composing = false) =>
    drawnCaretCase(stateAt(d, p), focused, composing, layout);

  it.each([
    ["an empty action line", pos(d, 0, 0), "empty"],
    ["an empty speaker name", pos(d, 3, 0, true), "empty"],
    ["after a line-final 。", pos(d, 1, 4), "afterBreak"],
    ["after a ruby with text after it", pos(d, 2, 3), "char"],
    ["in plain text", pos(d, 1, 2), "hidden"],
    ["at the end of a plain speech", pos(d, 3, 3), "hidden"],
  ])("%s", (_n, p, expected) => {
    expect(at(p)).toBe(expected);
  });

  it("follows the layout's column breaks", () => {
    const p = pos(d, 4, 2);
    const breakAt = DecorationSet.create(d, [widget(p, "cb-x")]);
    expect(at(p, breakAt)).toBe("afterBreak");
    expect(at(pos(d, 4, 4), breakAt)).toBe("char");
    expect(at(pos(d, 4, 1), breakAt)).toBe("hidden");
    const other = DecorationSet.create(d, [widget(p, "pb-1-0")]);
    expect(at(pos(d, 4, 4), other)).toBe("hidden");
    const mid = DecorationSet.create(d, [widget(p, "pbm-1")]);
    expect(at(pos(d, 4, 3), mid)).toBe("char");
  });

  it("hides with a range, without focus and while composing", () => {
    expect(drawnCaretCase(stateAt(d, pos(d, 1, 0), pos(d, 1, 2)), true, false, null)).toBe("hidden");
    expect(at(pos(d, 0, 0), null, false)).toBe("hidden");
    expect(at(pos(d, 0, 0), null, true, true)).toBe("hidden");
  });
});

describe("viewportPages", () => {
  it("covers the visible pages and two more on each side", () => {
    // Ten pages; at zoom 0.5 the screen shows pages 5 and 6 (counted from the right edge).
    const width = 688 * 10 - 86;
    const right = width - 5 * 688 - 10;
    const left = width - 7 * 688 + 10;
    expect(viewportPages(width, left, right)).toEqual({ first: 3, last: 8 });
  });
  it("never starts before the first page", () => {
    expect(viewportPages(602, 0, 602)).toEqual({ first: 0, last: 2 });
  });
});

describe("scrollDelta", () => {
  const box = { left: 0, right: 500, top: 0, bottom: 400 };
  it.each([
    [{ left: 100, right: 116, top: 100, bottom: 102 }, { dx: 0, dy: 0 }],
    [{ left: 10, right: 26, top: 100, bottom: 102 }, { dx: -14, dy: 0 }],
    [{ left: 480, right: 496, top: 100, bottom: 102 }, { dx: 20, dy: 0 }],
    [{ left: 100, right: 116, top: 390, bottom: 392 }, { dx: 0, dy: 16 }],
    [{ left: 100, right: 116, top: -50, bottom: -48 }, { dx: 0, dy: -74 }],
  ])("%j scrolls by %j", (rect, expected) => {
    expect(scrollDelta(rect, box)).toEqual(expected);
  });
});

describe("bodyText", () => {
  it("writes what docToText writes, also after edits that reuse unchanged lines", async () => {
    const { bodyText } = await import("./bodyText");
    const { docToText } = await import("../manuscript/convert");
    let s = EditorState.create({
      doc: doc(scene("駅", "alpha"), action("a", ["b", "bold", "#00ff00"]), dialog("太郎", "は", ["い", "ruby:イ"]), action("")),
    });
    expect(bodyText(s.doc)).toBe(docToText(s.doc));
    const edits = [
      (st: EditorState) => st.tr.insertText("x", pos(st.doc, 1, 1)),
      (st: EditorState) => st.tr.delete(pos(st.doc, 0, 0), pos(st.doc, 0, 1)),
      (st: EditorState) => st.tr.insert(st.doc.content.size, action("末尾")),
      (st: EditorState) => st.tr.insertText("花", pos(st.doc, 2, 0, true)),
    ];
    for (const edit of edits) {
      s = s.apply(edit(s));
      expect(bodyText(s.doc)).toBe(docToText(s.doc));
    }
  });

  it("stays right in a long script when lines are edited, added and removed across its pieces", async () => {
    const { bodyText } = await import("./bodyText");
    const { docToText } = await import("../manuscript/convert");
    const lines = Array.from({ length: 200 }, (_, i) => (i % 3 === 0 ? scene(`場所${i}`) : i % 3 === 1 ? action(`行${i}`) : dialog("太郎", `台詞${i}`)));
    const start = (d: PMNode, i: number) => {
      let offset = 0;
      for (let k = 0; k < i; k++) offset += d.child(k).nodeSize;
      return offset;
    };
    let s = EditorState.create({ doc: doc(...lines) });
    expect(bodyText(s.doc)).toBe(docToText(s.doc));
    const edits = [
      (st: EditorState) => st.tr.insertText("x", pos(st.doc, 70, 1)),
      (st: EditorState) => st.tr.insertText("y", pos(st.doc, 199, 0)),
      (st: EditorState) => st.tr.insert(start(st.doc, 10), action("挿入")),
      (st: EditorState) => st.tr.delete(start(st.doc, 5), start(st.doc, 8)),
      (st: EditorState) => st.tr.insertText("z", pos(st.doc, 0, 0)),
      (st: EditorState) => st.tr.delete(start(st.doc, 64), st.doc.content.size),
    ];
    for (const edit of edits) {
      s = s.apply(edit(s));
      expect(bodyText(s.doc)).toBe(docToText(s.doc));
    }
  });
  it("stays right through many random edits, undoing to earlier documents too", async () => {
    const { bodyText } = await import("./bodyText");
    const { docToText } = await import("../manuscript/convert");
    let seed = 7;
    const rand = (n: number) => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) >>> 16) % n;
    const lines = Array.from({ length: 400 }, (_, i) => action(`行${i}`));
    const history: PMNode[] = [];
    let d = doc(...lines);
    for (let step = 0; step < 150; step++) {
      const at = rand(d.childCount);
      let off = 0;
      for (let k = 0; k < at; k++) off += d.child(k).nodeSize;
      const kind = rand(4);
      history.push(d);
      if (kind === 0) d = d.replace(off, off, new Slice(Fragment.from(action(`新${step}`)), 0, 0));
      else if (kind === 1 && d.childCount > 1) d = d.replace(off, off + d.child(at).nodeSize, Slice.empty);
      else if (kind === 2) d = EditorState.create({ doc: d }).apply(EditorState.create({ doc: d }).tr.insertText("字", off + 1)).doc;
      else d = history[rand(history.length)];
      expect(bodyText(d), `step ${step}`).toBe(docToText(d));
    }
  });
});

describe("what counts as a key's worth of editing", () => {
  // Line 1 starts at 0 (size 5: "あいう"), line 2 at 5.
  const start = EditorState.create({ doc: doc(action("あいう"), action("かきく"), action("さしす")), schema });
  const many = Array.from({ length: 3 }, () => action("たちつ"));
  // A line of 300 characters with the caret after its second.
  const long = EditorState.create({ doc: doc(action("あ".repeat(300)), action("かきく")), schema });
  const enterTr = (s: EditorState, at = 3): Transaction => {
    let out: Transaction | null = null;
    enterCommand(s.apply(s.tr.setSelection(TextSelection.create(s.doc, at))), (tr) => (out = tr));
    if (!out) throw new Error("Enter did nothing");
    return out;
  };
  it.each<[string, (s: EditorState) => Transaction, boolean]>([
    ["a typed character", (s) => s.tr.insertText("え", 3), true],
    ["a split line", (s) => s.tr.split(3), true],
    ["two lines joined", (s) => s.tr.join(5), true],
    ["a sentence pasted", (s) => s.tr.insertText("あ".repeat(40), 3), true],
    ["a long passage pasted into one line", (s) => s.tr.insertText("あ".repeat(200), 3), false],
    ["three lines pasted", (s) => s.tr.insert(5, Fragment.from(many)), false],
    ["a selection over lines deleted", (s) => s.tr.delete(2, 13), false],
    ["a long passage deleted from one line", () => long.tr.delete(3, 203), false],
    ["Enter in a long line, its rest moved to a new line", () => enterTr(long), true],
    ["Enter at the start of a long line", () => enterTr(long, 1), true],
  ])("%s", (_, make, small) => {
    expect(isSmallEdit(make(start))).toBe(small);
  });
});
