import { undo } from "prosemirror-history";
import type { Command, EditorState, Transaction } from "prosemirror-state";
import { TextSelection } from "prosemirror-state";
import { describe, expect, it } from "vitest";
import {
  clearColorCommand,
  clearRubyCommand,
  cycleSceneVariant,
  enterCommand,
  insertSnippetCommand,
  removeEmptyDialog,
  setColorCommand,
  setLineTypeCommand,
  setRubyCommand,
  setSceneVariant,
  toggleFormatCommand,
  toggleNameSpeech,
  toggleTcyCommand,
} from "./commands";
import { docToText } from "../manuscript/convert";
import { createEditorState } from "./state";
import { show, stateOf } from "../testing/pmBuilders";

function run(state: EditorState, command: Command): { applied: boolean; state: EditorState; dispatched: number } {
  let next = state;
  let dispatched = 0;
  const applied = command(state, (tr: Transaction) => {
    dispatched++;
    next = state.apply(tr);
  });
  return { applied, state: next, dispatched };
}

type Case = [string, string[], Command, string[] | false];

const cases: Case[] = [
  // Enter
  ["Enter at the start of a scene heading inserts an action above", ["s:|公園"], enterCommand, ["a:", "s:|公園"]],
  ["Enter at the start of an empty action adds one after it", ["a:|"], enterCommand, ["a:", "a:|"]],
  ["Enter in a speech moves its rest into an action after the dialogue", ["d:太郎/おは|よう", "a:次"], enterCommand, ["d:太郎/おは", "a:|よう", "a:次"]],
  ["Enter at the start of a speech moves the whole speech", ["d:太郎/|おはよう"], enterCommand, ["d:太郎/", "a:|おはよう"]],
  ["Enter in a speaker name moves the rest of the name", ["d:太|郎/おはよう"], enterCommand, ["d:太/おはよう", "a:|郎"]],
  ["Enter at an empty name with a speech inserts an action before", ["d:|/おはよう"], enterCommand, ["a:", "d:|/おはよう"]],
  ["Enter at the start of an empty dialogue adds an action after", ["d:|/"], enterCommand, ["d:/", "a:|"]],
  ["Enter at the end of an action continues with an empty action", ["a:朝。|"], enterCommand, ["a:朝。", "a:|"]],
  ["Enter with a range is refused", ["a:[朝]。"], enterCommand, false],
  // Backspace on an empty dialogue
  ["Backspace removes an empty dialogue, caret to the previous speech", ["d:太郎/はい", "d:|/"], removeEmptyDialog, ["d:太郎/はい|"]],
  ["Backspace removes an empty dialogue, caret to the previous action", ["a:朝", "d:|/", "a:夜"], removeEmptyDialog, ["a:朝|", "a:夜"]],
  ["An empty first dialogue goes, caret to the next line's start", ["d:|/", "d:花子/x"], removeEmptyDialog, ["d:|花子/x"]],
  ["The only line becomes an empty action", ["d:|/"], removeEmptyDialog, ["a:|"]],
  ["A dialogue with a name is left to the base keys", ["d:太|/"], removeEmptyDialog, false],
  ["An empty action is left to the base keys", ["a:x", "a:|"], removeEmptyDialog, false],
  // Tab
  ["Tab from the name goes to the speech", ["d:太|郎/はい"], toggleNameSpeech, ["d:太郎/|はい"]],
  ["Tab from the speech goes to the name", ["d:太郎/は|い"], toggleNameSpeech, ["d:|太郎/はい"]],
  ["Tab outside a dialogue is refused", ["a:|朝"], toggleNameSpeech, false],
  // Line types
  ["Mod-k makes a dialogue with the text as speech", ["a:AB|C"], setLineTypeCommand("dialog"), ["d:|/ABC"]],
  ["Mod-j joins name and speech into an action", ["d:太|郎/はい"], setLineTypeCommand("action"), ["a:太郎はい|"]],
  ["A line of the same type is left alone", ["a:A|B"], setLineTypeCommand("action"), ["a:A|B"]],
  ["Mod-l makes an action a normal scene", ["a:公|園"], cycleSceneVariant, ["s:公園|"]],
  ["Mod-l steps a scene to its next variant", ["s[alpha-cross]:|x"], cycleSceneVariant, ["s:|x"]],
  // Tate-chu-yoko and ruby
  ["Tcy on ASCII digits applies, caret at the end", ["a:第[12]話"], toggleTcyCommand, ["a:第12|話"]],
  ["Tcy on a selection with a full-width character is refused", ["a:[第12]話"], toggleTcyCommand, false],
  ["Tcy with a caret is refused", ["a:第1|2話"], toggleTcyCommand, false],
  ["Ruby with an empty reading is refused", ["a:[漢字]"], setRubyCommand(""), false],
  ["Ruby with a caret is refused", ["a:漢|字"], setRubyCommand("かんじ"), false],
  ["Ruby on a range puts the caret at its end", ["a:[漢字]です"], setRubyCommand("かんじ"), ["a:漢字|です"]],
  ["Clearing ruby with a caret is refused", ["a:漢|字"], clearRubyCommand, false],
  // Formatting in a speaker name
  ["Bold in a speaker name is refused", ["d:太[郎]/x"], toggleFormatCommand("bold"), false],
  // Snippets
  ["A three-line dialogue snippet lands after the line, caret in the first name", ["a:|朝", "a:夜"], insertSnippetCommand("dialog", "一\n二\n三"), ["a:朝", "d:|/一", "d:/二", "d:/三", "a:夜"]],
  ["An action snippet puts the caret at the end of its last line", ["d:太|郎/x"], insertSnippetCommand("action", "\n間"), ["d:太郎/x", "a:", "a:間|"]],
];

describe("commands", () => {
  it.each(cases)("%s", (_name, lines, command, expected) => {
    const before = stateOf(lines);
    const r = run(before, command);
    if (expected === false) {
      expect(r.applied).toBe(false);
      expect(r.dispatched).toBe(0);
      expect(command(before)).toBe(false);
    } else {
      expect(r.applied).toBe(true);
      expect(command(before)).toBe(true);
      expect(show(r.state)).toEqual(expected);
      r.state.doc.check();
    }
  });

  it("Enter in a bold speech leaves the moved text unformatted", () => {
    let state = stateOf(["d:太郎/[おはよう]"]);
    state = run(state, toggleFormatCommand("bold")).state;
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, 7)));
    state = run(state, enterCommand).state;
    expect(docToText(state.doc)).toBe(
      '{"type":"dialog","content":[{"text":"お","marks":["bold"]}],"character":"太郎"}\n{"type":"action","text":"はよう"}',
    );
  });

  it("Mod-l steps through all seven variants and back", () => {
    let state = stateOf(["a:|x"]);
    const seen: string[] = [];
    for (let i = 0; i < 8; i++) {
      state = run(state, cycleSceneVariant).state;
      seen.push(state.doc.child(0).attrs.variant as string);
    }
    expect(seen).toEqual(["normal", "alpha", "skip", "normal-noframe", "alpha-noframe", "normal-cross", "alpha-cross", "normal"]);
  });

  it("tcy toggles off again and ruby replaces an earlier reading", () => {
    let state = run(stateOf(["a:第[12]話"]), toggleTcyCommand).state;
    expect(docToText(state.doc)).toContain('"marks":["tcy"]');
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, 2, 4)));
    state = run(state, toggleTcyCommand).state;
    expect(docToText(state.doc)).toBe('{"type":"action","text":"第12話"}');
    state = run(stateOf(["a:[漢字]"]), setRubyCommand("かん")).state;
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, 1, 3)));
    state = run(state, setRubyCommand("かんじ")).state;
    expect(docToText(state.doc)).toBe('{"type":"action","content":[{"text":"漢字","ruby":"かんじ"}]}');
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, 1, 3)));
    state = run(state, clearRubyCommand).state;
    expect(docToText(state.doc)).toBe('{"type":"action","text":"漢字"}');
  });

  it("colours: a range is recoloured, a caret stores the colour, a non-colour is refused", () => {
    let state = run(stateOf(["d:太[郎/は]い"]), setColorCommand("#ff0000")).state;
    expect(docToText(state.doc)).toBe('{"type":"dialog","content":[{"text":"は","color":"#ff0000"},{"text":"い"}],"character":"太郎"}');
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, 1 + 4, 8)));
    state = run(state, setColorCommand("#00ff00")).state;
    expect(docToText(state.doc)).toContain('"color":"#00ff00"');
    expect(docToText(state.doc)).not.toContain("#ff0000");
    const caret = run(stateOf(["a:x|"]), setColorCommand("red")).state;
    expect(caret.storedMarks?.map((m) => m.attrs.color)).toEqual(["red"]);
    expect(run(caret, clearColorCommand).state.storedMarks).toEqual([]);
    expect(run(stateOf(["a:[x]"]), setColorCommand("red;background:url(x)")).applied).toBe(false);
  });

  it("setSceneVariant refuses a position that is not a scene", () => {
    const state = stateOf(["a:|x", "s:y"]);
    expect(setSceneVariant(0, "skip")(state)).toBe(false);
    expect(show(run(state, setSceneVariant(3, "skip")).state)).toEqual(["a:|x", "s[skip]:y"]);
  });
});

describe("createEditorState", () => {
  it("builds the document with an empty undo history and the screenplay keys in place", () => {
    const state = createEditorState('{"type":"scene","text":"公園","variant":"alpha"}');
    expect(show(state)).toEqual(["s[alpha]:|公園"]);
    expect(undo(state)).toBe(false);
    const keys = state.plugins.map((p) => (p as unknown as { key: string }).key);
    expect(keys.indexOf("decorations$")).toBeGreaterThan(0);
    expect(keys.indexOf("qrl-name-edit-dim$")).toBe(keys.indexOf("decorations$") + 1);
    const typed = state.apply(state.tr.insertText("X", 1));
    expect(undo(typed, (tr) => expect(tr.doc.textContent).toBe("公園"))).toBe(true);
  });
});
