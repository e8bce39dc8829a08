import { EditorState, TextSelection, type Transaction } from "prosemirror-state";
import { afterEach, describe, expect, it } from "vitest";
import { compositionState, type CompositionState } from "./composition";
import {
  changedRange,
  compositionRules,
  moveMisplacedCommit,
  restoreDialogBody,
  restoreSceneAfterCancel,
  splitMergedCommit,
  takeStartFields,
  trimDuplicatedTail,
} from "./imeRepair";
import { ScreenplaySchema as schema } from "../manuscript/schema";
import { build, show, stateOf } from "../testing/pmBuilders";

const initial: CompositionState = { ...compositionState };

afterEach(() => {
  Object.assign(compositionState, initial);
});

/** The record as a composition starting at the caret of `lines` leaves it. */
function startAt(lines: string[]): CompositionState {
  const cs = { ...initial };
  takeStartFields(stateOf(lines), cs);
  return cs;
}

/** The same document as `lines`, but with the caret written there (what the web view left). */
function damaged(lines: string[], plugins = compositionRules()): EditorState {
  return stateOf(lines, plugins);
}

describe("commit repairs", () => {
  type Fix = typeof restoreDialogBody;
  const cases: { name: string; fix: Fix; start: string[]; after: string[]; text: string; want: string[] | null }[] = [
    {
      name: "speech pulled into the empty name goes back, with its formatting kept",
      fix: restoreDialogBody,
      start: ["a:前", "d:|/おはよう"],
      after: ["a:前", "d:太郎おはよう|/"],
      text: "太郎",
      want: ["a:前", "d:太郎|/おはよう"],
    },
    {
      name: "speech pulled in and nothing typed before it leaves an empty name",
      fix: restoreDialogBody,
      start: ["d:|/おはよう"],
      after: ["d:おはよう|/"],
      text: "x",
      want: ["d:|/おはよう"],
    },
    { name: "name that does not end with the speech is left", fix: restoreDialogBody, start: ["d:|/おはよう"], after: ["d:太郎|/"], text: "太郎", want: null },
    {
      name: "commit landed at the start of the next line: split, first part an action",
      fix: splitMergedCommit,
      start: ["a:|", "d:ABC/DEF"],
      after: ["a:漢字ABC|"],
      text: "漢字",
      want: ["a:漢字|", "a:ABC"],
    },
    {
      name: "merged into the next scene heading: the rest keeps its type",
      fix: splitMergedCommit,
      start: ["s[alpha]:|", "s:ABC"],
      after: ["s:漢字|ABC"],
      text: "漢字",
      want: ["a:漢字|", "s:ABC"],
    },
    {
      name: "commit landed in the following speaker name",
      fix: splitMergedCommit,
      start: ["a:|", "d:花子/はい"],
      after: ["d:漢字|花子/はい"],
      text: "漢字",
      want: ["a:漢字|", "d:花子/はい"],
    },
    {
      name: "empty line after the composition was swallowed: put back",
      fix: splitMergedCommit,
      start: ["a:|", "a:", "a:X"],
      after: ["a:漢字|", "a:X"],
      text: "漢字",
      want: ["a:漢字|", "a:", "a:X"],
    },
    {
      name: "characters outside the basic plane count as two positions",
      fix: splitMergedCommit,
      start: ["a:|", "a:ABC"],
      after: ["a:𠮷野ABC|"],
      text: "𠮷野",
      want: ["a:𠮷野|", "a:ABC"],
    },
    { name: "no line was lost: nothing to split", fix: splitMergedCommit, start: ["a:|", "a:ABC"], after: ["a:漢字ABC|", "a:ABC"], text: "漢字", want: null },
    { name: "start line had text: not a merge", fix: splitMergedCommit, start: ["a:前|", "a:ABC"], after: ["a:前漢字ABC|"], text: "漢字", want: null },
    { name: "doubled commit cut back to one copy", fix: trimDuplicatedTail, start: ["a:|"], after: ["a:日本語日本語|"], text: "日本語", want: ["a:日本語|"] },
    {
      name: "the writer's own text after the commit stays",
      fix: trimDuplicatedTail,
      start: ["a:|", "a:次の行"],
      after: ["a:日本語次の行|"],
      text: "日本語",
      want: null,
    },
    {
      name: "another line starting with the commit is not cut",
      fix: trimDuplicatedTail,
      start: ["a:|", "a:日本語の本"],
      after: ["a:日本語", "a:日本語の本|"],
      text: "日本語",
      want: null,
    },
  ];
  it.each(cases)("$name", ({ fix, start, after, text, want }) => {
    const cs = startAt(start);
    const state = damaged(after, []);
    const tr = fix(state, text, cs);
    if (want === null) expect(tr).toBeNull();
    else expect(show(state.apply(tr!))).toEqual(want);
  });

  it("the restored speech keeps its marks", () => {
    const bold = schema.marks.bold.create();
    const body = schema.nodes.dialogBody.create(null, schema.text("強く", [bold]));
    const dialog = schema.nodes.dialog.create(null, [schema.nodes.dialogCharacter.create(), body]);
    const start = EditorState.create({ doc: schema.nodes.doc.create(null, [dialog]) });
    const cs = { ...initial };
    takeStartFields(start.apply(start.tr.setSelection(TextSelection.create(start.doc, 2))), cs);
    const after = stateOf(["d:太強く|/"]);
    const next = after.apply(restoreDialogBody(after, "太", cs)!);
    expect(show(next)).toEqual(["d:太|/強く"]);
    expect(bold.isInSet(next.doc.child(0).child(1).child(0).marks)).toBeTruthy();
  });
});

describe("after-transaction rules near a composition", () => {
  function composing(start: string[]): void {
    compositionState.composing = true;
    takeStartFields(stateOf(start));
  }
  /** Applies a change made by `edit` to the state of `lines` with the rules installed. */
  function change(lines: string[], edit: (s: EditorState) => Transaction): string[] {
    const state = damaged(lines);
    return show(state.apply(edit(state)));
  }
  const typeAt = (text: string) => (s: EditorState) => s.tr.insertText(text);
  const addEmptyAfter = (s: EditorState) => s.tr.insert(s.doc.child(0).nodeSize, schema.nodes.action.create());

  it.each([
    {
      name: "a line repeating the composed line is deleted",
      start: ["a:|", "a:B"],
      lines: ["a:漢|", "a:B"],
      edit: (s: EditorState) => s.tr.insert(s.doc.child(0).nodeSize, schema.nodes.action.create(null, schema.text("漢"))),
      want: ["a:漢|", "a:B"],
    },
    {
      name: "an empty line doubled after the composing line is deleted",
      start: ["a:|", "a:X"],
      lines: ["a:|", "a:X"],
      edit: (s: EditorState) => s.tr.insert(2, schema.nodes.action.create()),
      want: ["a:|", "a:X"],
    },
    {
      name: "an empty line pushed in before the composing line is deleted",
      start: ["a:|X"],
      lines: ["a:|X"],
      edit: (s: EditorState) => s.tr.insert(0, schema.nodes.action.create()),
      want: ["a:|X"],
    },
    {
      name: "a scene heading that became an action is a scene heading again",
      start: ["s[cross]:|"],
      lines: ["a:|"],
      edit: typeAt("か"),
      want: ["s[cross]:か|"],
    },
  ])("$name", ({ start, lines, edit, want }) => {
    composing(start);
    expect(change(lines, edit)).toEqual(want);
  });

  it("nothing is deleted long after the composition or while it deletes its own text", () => {
    takeStartFields(stateOf(["a:|"]));
    compositionState.lastEnd = Date.now() - 500;
    expect(change(["a:|"], addEmptyAfter)).toEqual(["a:|", "a:"]);
    compositionState.composing = true;
    compositionState.lastInputType = "deleteCompositionText";
    expect(change(["a:|"], addEmptyAfter)).toEqual(["a:|", "a:"]);
    compositionState.lastInputType = "insertCompositionText";
    expect(change(["a:|"], addEmptyAfter)).toEqual(["a:|"]);
  });

  it.each([
    { name: "zero-width characters typed are removed", lines: ["a:ab|"], text: "\u200bx\ufeff\u200d", want: ["a:abx|"] },
    { name: "zero-width characters elsewhere in the changed text node too", lines: ["a:a\u200cb|"], text: "c", want: ["a:abc|"] },
  ])("$name", ({ lines, text, want }) => {
    expect(change(lines, typeAt(text))).toEqual(want);
  });

  it("tate-chu-yoko is taken off everything but ASCII, also in the middle of a run", () => {
    const tcy = schema.marks.tcy.create();
    const state = damaged(["a:"]);
    const tr = state.tr.insert(1, schema.text("1漢字2𠮷", [tcy]));
    const next = state.apply(tr);
    const runs: string[] = [];
    next.doc.child(0).forEach((n) => runs.push(`${n.text}${tcy.isInSet(n.marks) ? "*" : ""}`));
    expect(runs).toEqual(["1*", "漢字", "2*", "𠮷"]);
  });
});

describe("moveMisplacedCommit", () => {
  it.each([
    { name: "a commit that landed at the line's start goes behind the text before it", lines: ["a:はなこ|漢字"], text: "はなこ", expected: 3, want: ["a:漢字はなこ|"] },
    { name: "a commit where it belongs stays", lines: ["a:漢字はなこ|"], text: "はなこ", expected: 3, want: null },
    { name: "never across lines", lines: ["a:はなこ|", "a:漢字"], text: "はなこ", expected: 7, want: null },
    { name: "only the committed text", lines: ["a:はな|漢字"], text: "はなこ", expected: 3, want: null },
  ])("$name", ({ lines, text, expected, want }) => {
    const state = stateOf(lines);
    const tr = moveMisplacedCommit(state, text, expected);
    if (want === null) expect(tr).toBeNull();
    else expect(show(state.apply(tr!))).toEqual(want);
  });
});

describe("changedRange", () => {
  it("maps earlier ranges through later transactions and widens by mark steps", () => {
    const state = stateOf(["a:abcdef", "a:ghi"]);
    const t1 = state.tr.insertText("XY", 2);
    const s1 = state.apply(t1);
    const t2 = s1.tr.addMark(10, 12, schema.marks.bold.create());
    expect(changedRange([t1, t2])).toEqual({ from: 2, to: 12 });
    const t3 = state.tr.delete(1, 3).insertText("Z", 5);
    expect(changedRange([t3])).toEqual({ from: 1, to: 6 });
    expect(changedRange([state.tr.setSelection(TextSelection.create(state.doc, 3))])).toBeNull();
  });
});

describe("restoreSceneAfterCancel", () => {
  it.each([
    { name: "action back to a scene, added empty lines removed", start: ["s[alpha]:|", "a:X"], now: ["a:|", "a:", "a:", "a:X"], want: ["s[alpha]:|", "a:X"] },
    { name: "a line with text after it is never removed", start: ["s:|", "a:X"], now: ["a:|", "a:Y", "a:X"], want: ["s:|", "a:Y", "a:X"] },
    { name: "nothing added: only the type comes back", start: ["s:|"], now: ["a:|"], want: ["s:|"] },
  ])("$name", ({ start, now, want }) => {
    const cs = startAt(start);
    const state = stateOf(now);
    const tr = restoreSceneAfterCancel(state, cs);
    expect(show(tr ? state.apply(tr) : state)).toEqual(want);
  });

  it("does nothing when the start line has gone", () => {
    const cs = startAt(["a:", "s:|"]);
    expect(restoreSceneAfterCancel(stateOf(["a:|"]), cs)).toBeNull();
  });
});

describe("start fields", () => {
  it("are taken from the caret's line", () => {
    const cs = startAt(["a:x", "d:|/はい", "a:"]);
    expect(cs).toMatchObject({
      startChildCount: 3,
      startBlockIndex: 1,
      startBlockType: "dialog",
      startBlockEmpty: false,
      heldBlockIndex: 1,
      heldName: "",
    });
    expect(cs.nextEmptyBlock?.type.name).toBe("action");
    expect(cs.startDialogBody?.textContent).toBe("はい");
    expect(build(["s[cross]:|"]).doc.child(0).attrs.variant).toBe("cross");
    expect(startAt(["s[cross]:|"])).toMatchObject({ startVariant: "cross", startBlockEmpty: true, heldName: null });
  });
});
