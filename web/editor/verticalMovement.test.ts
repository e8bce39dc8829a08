import { describe, expect, it } from "vitest";
import { EditorState, TextSelection, type Command } from "prosemirror-state";
import { CoverLineSchema, coverLinesToDoc } from "../manuscript/coverLine";
import { moveByChar, moveByColumn, selectToColumnEdge } from "./verticalMovement";

// A title-page line "あいう" (positions 1–4).
function at(anchor: number, head = anchor): EditorState {
  const doc = coverLinesToDoc([[{ text: "あいう" }]]);
  return EditorState.create({ schema: CoverLineSchema, doc, selection: TextSelection.create(doc, anchor, head) });
}

function run(cmd: Command, s: EditorState): { handled: boolean; anchor: number; head: number } {
  let next = s;
  const handled = cmd(s, (tr) => (next = s.apply(tr)));
  return { handled, anchor: next.selection.anchor, head: next.selection.head };
}

describe("vertical caret keys on a line's state", () => {
  it.each<[string, Command, EditorState, number, number]>([
    ["Down moves one character on", moveByChar(1, "move"), at(2), 3, 3],
    ["Up moves one character back", moveByChar(-1, "move"), at(3), 2, 2],
    ["Up with a selection collapses to its start", moveByChar(-1, "move"), at(2, 4), 2, 2],
    ["Down with a selection collapses to its end", moveByChar(1, "move"), at(4, 2), 4, 4],
    ["Down at the end stays", moveByChar(1, "move"), at(4), 4, 4],
    ["Up at the start stays", moveByChar(-1, "move"), at(1), 1, 1],
    ["Shift-Down extends", moveByChar(1, "extend"), at(2), 2, 3],
    ["Shift-Up extends backwards", moveByChar(-1, "extend"), at(3, 2), 3, 1],
    ["Shift-Mod-Up selects to the line's start", selectToColumnEdge("start"), at(3), 3, 1],
    ["Shift-Mod-Down selects to the line's end", selectToColumnEdge("end"), at(2), 2, 4],
  ])("%s", (_n, cmd, s, anchor, head) => {
    expect(run(cmd, s)).toEqual({ handled: true, anchor, head });
  });

  it("a column move without a view is left to others, unless a jump applies", () => {
    expect(run(moveByColumn("forward", "move"), at(2)).handled).toBe(false);
    const jump = (s: EditorState) => TextSelection.create(s.doc, 4);
    expect(run(moveByColumn("forward", "move", jump), at(2))).toEqual({ handled: true, anchor: 4, head: 4 });
  });
});
