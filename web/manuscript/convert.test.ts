import { describe, expect, it } from "vitest";
import type { BlockType } from "../model/body";
import {
  blockToNode,
  currentLineType,
  docFromText,
  docToText,
  nodeToBlock,
  runsToNodes,
  sliceFromPlainText,
  strokeToDash,
  textblockRuns,
} from "./convert";
import { ScreenplaySchema as schema } from "./schema";
import { show, stateOf } from "../testing/pmBuilders";

describe("body ↔ document", () => {
  it.each([
    ["an empty body gives one empty action", "", '{"type":"action","text":""}'],
    ["a scene without variant round-trips without one", '{"type":"scene","text":"公園"}', '{"type":"scene","text":"公園"}'],
    ["a lettered scene keeps its variant", '{"type":"scene","text":"x","variant":"alpha"}', '{"type":"scene","text":"x","variant":"alpha"}'],
    ["a normal variant is dropped", '{"type":"scene","text":"x","variant":"normal"}', '{"type":"scene","text":"x"}'],
    [
      "a partly bold speech keeps runs over the whole speech",
      '{"type":"dialog","content":[{"text":"おは","marks":["bold"]},{"text":"よう"}],"character":"太郎"}',
      '{"type":"dialog","content":[{"text":"おは","marks":["bold"]},{"text":"よう"}],"character":"太郎"}',
    ],
    ["a named dialogue with no speech", '{"type":"dialog","text":"","character":"太郎"}', '{"type":"dialog","text":"","character":"太郎"}'],
    ["empty runs give no node", '{"type":"action","content":[{"text":"","marks":["bold"]},{"text":"a","color":"#123456"}]}', '{"type":"action","content":[{"text":"a","color":"#123456"}]}'],
    ["only empty runs give an empty line", '{"type":"action","content":[{"text":"","marks":["bold"]}]}', '{"type":"action","text":""}'],
    [
      "touching runs of equal formatting merge; mark order follows rank",
      '{"type":"action","content":[{"text":"a","marks":["tcy","bold"]},{"text":"b","marks":["bold","tcy"]}]}',
      '{"type":"action","content":[{"text":"ab","marks":["bold","tcy"]}]}',
    ],
    [
      "ruby and colour survive",
      '{"type":"action","content":[{"marks":["italic"],"ruby":"かんじ","text":"漢字","color":"red"}]}',
      '{"type":"action","content":[{"text":"漢字","marks":["italic"],"color":"red","ruby":"かんじ"}]}',
    ],
    [
      "a colour that could carry other declarations is dropped",
      '{"type":"action","content":[{"text":"a","color":"red;background:url(//x)"},{"text":"b","marks":["bold"]}]}',
      '{"type":"action","content":[{"text":"a"},{"text":"b","marks":["bold"]}]}',
    ],
  ])("%s", (_name, body, expected) => {
    const doc = docFromText(body);
    doc.check();
    expect(docToText(doc)).toBe(expected);
  });

  it("converts nodes and blocks both ways", () => {
    const node = blockToNode({ type: "dialog", text: "はい", character: "太郎" });
    expect(node.child(0).textContent).toBe("太郎");
    expect(nodeToBlock(node)).toEqual({ type: "dialog", text: "はい", character: "太郎" });
    expect(nodeToBlock(blockToNode({ type: "dialog", text: "x" }))).toEqual({ type: "dialog", text: "x", character: "" });
    expect(runsToNodes("", undefined)).toEqual([]);
    expect(textblockRuns(schema.nodes.action.create(null, schema.text("plain")))).toBeUndefined();
  });

  it.each([
    ["scene", "scene"],
    ["dialog", "dialog"],
    ["dialogCharacter", "dialog"],
    ["dialogBody", "dialog"],
    ["action", "action"],
    ["doc", "action"],
  ])("currentLineType(%s) = %s", (name, type) => expect(currentLineType(name)).toBe(type));

  it("turns stroke overlays into long dashes", () => {
    expect(strokeToDash("a\u0336\u0335b")).toBe("a——b");
  });
});

function paste(lines: string[], text: string, parseMarkers: boolean): string[] {
  const state = stateOf(lines);
  const type = currentLineType(state.selection.$from.parent.type.name) as BlockType;
  const next = state.apply(state.tr.replaceSelection(sliceFromPlainText(text, type, parseMarkers)));
  next.doc.check();
  return show(next);
}

describe("sliceFromPlainText", () => {
  it("a single line of the same type is inserted inline", () => {
    const slice = sliceFromPlainText("新宿", "scene", true);
    expect([slice.openStart, slice.openEnd, slice.content.childCount]).toEqual([0, 0, 1]);
    expect(slice.content.firstChild?.isText).toBe(true);
    expect(sliceFromPlainText("", "action", false).size).toBe(0);
  });

  it("two CR LF lines without markers into an action give two open action nodes", () => {
    const slice = sliceFromPlainText("一\r\n二", "action", false);
    expect(slice.content.childCount).toBe(2);
    expect([slice.openStart, slice.openEnd]).toEqual([1, 1]);
    expect(slice.content.child(0).type.name).toBe("action");
  });

  it("a stroke overlay becomes a long dash", () => {
    expect(sliceFromPlainText("a\u0336", "action", false).content.textBetween(0, 2)).toBe("a—");
  });

  it.each([
    ["one line into a scene heading is inline", ["s:公|園"], "新宿", true, ["s:公新宿|園"]],
    ["a dialogue line into an action inserts a whole dialogue", ["a:朝|"], "太郎「はい」", true, ["a:朝", "d:太郎/はい|"]],
    ["a dialogue line into a speech inserts only the speech", ["d:太郎/お|よう"], "花子「は」", true, ["d:太郎/おは|よう"]],
    ["two lines into an action split it", ["a:AB|CD"], "x\ny", false, ["a:ABx", "a:y|CD"]],
    ["scene marks make headings", ["a:|"], "◯公園\n朝。", true, ["s:公園", "a:朝。|"]],
    [
      "lines pasted into a speech join it at both ends, keeping its speaker",
      ["d:太郎/おは|よう"],
      "一\n二",
      false,
      ["d:太郎/おは一", "d:/二|よう"],
    ],
    [
      "a scene in the middle of a speech leaves both halves with speakers",
      ["d:太郎/おは|よう"],
      "一\n◯公園\n花子「二」",
      true,
      ["d:太郎/おは一", "s:公園", "d:花子/二|よう"],
    ],
  ] as [string, string[], string, boolean, string[]][])("%s", (_name, lines, text, markers, expected) => {
    expect(paste(lines, text, markers)).toEqual(expected);
  });
});
