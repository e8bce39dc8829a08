import type { Command, EditorState } from "prosemirror-state";
import { TextSelection } from "prosemirror-state";
import { describe, expect, it } from "vitest";
import { columnStarts } from "../manuscript/layout";
import { show, stateOf } from "../testing/pmBuilders";
import { jumpAcrossPageBreak, moveByChar, moveByColumn, selectToColumnEdge } from "./verticalCaret";

function run(state: EditorState, command: Command): { handled: boolean; state: EditorState } {
  let next = state;
  const handled = command(state, (tr) => {
    next = state.apply(tr);
  });
  return { handled, state: next };
}

const fw = (n: number) => "あ".repeat(n);
/** An action filling `n` whole columns (23 cells each). */
const cols = (n: number) => `a:${fw(23 * n)}`;

describe("moveByChar", () => {
  it.each([
    { name: "down one character", lines: ["a:a|bc"], d: 1, extend: false, want: ["a:ab|c"] },
    { name: "up one character", lines: ["a:ab|c"], d: -1, extend: false, want: ["a:a|bc"] },
    { name: "down from the end of a line into the next", lines: ["a:ab|", "s:c"], d: 1, extend: false, want: ["a:ab", "s:|c"] },
    { name: "up from the start of a line to the end of the one before", lines: ["a:ab", "a:|c"], d: -1, extend: false, want: ["a:ab|", "a:c"] },
    { name: "down from the end of a speaker name into the speech", lines: ["d:太郎|/はい"], d: 1, extend: false, want: ["d:太郎/|はい"] },
    { name: "up from the start of a speech to the end of the name", lines: ["d:太郎/|はい"], d: -1, extend: false, want: ["d:太郎|/はい"] },
    { name: "down at the end of the document stays", lines: ["a:x", "a:ab|"], d: 1, extend: false, want: ["a:x", "a:ab|"] },
    { name: "up at the start of the document stays", lines: ["a:|ab"], d: -1, extend: false, want: ["a:|ab"] },
    { name: "a selection collapses up to its start", lines: ["a:a[bc]d"], d: -1, extend: false, want: ["a:a|bcd"] },
    { name: "a selection collapses down to its end", lines: ["a:a[bc]d"], d: 1, extend: false, want: ["a:abc|d"] },
    { name: "shift-down extends", lines: ["a:a|bcd"], d: 1, extend: true, want: ["a:a[b]cd"] },
    { name: "shift-down extends across lines", lines: ["a:ab|", "a:cd"], d: 1, extend: true, want: ["a:ab[", "a:]cd"] },
    { name: "a character outside the basic plane is one step", lines: ["a:a|𠮷b"], d: 1, extend: false, want: ["a:a𠮷|b"] },
  ])("$name", ({ lines, d, extend, want }) => {
    const r = run(stateOf(lines), moveByChar(d as 1 | -1, extend));
    expect(r.handled).toBe(true);
    expect(show(r.state)).toEqual(want);
  });
});

describe("moves across a page break inside a line", () => {
  // Fifteen columns fill most of page 1; the long action's third column opens page 2.
  const base = stateOf([cols(15), `a:${fw(56)}`]);
  const second = base.doc.child(0).nodeSize;
  const c = columnStarts(base.doc, second + 1)!;
  const at = (pos: number) => base.apply(base.tr.setSelection(TextSelection.create(base.doc, pos)));

  it("knows where the page break is", () => {
    expect(c.splitAt).toEqual([c.colStarts[2]]);
  });

  it.each([
    { name: "left from the page's last column keeps the offset", from: c.colStarts[1] + 4, forward: true, want: c.colStarts[2] + 4 },
    { name: "left lands at the end of a shorter column", from: c.colStarts[1] + 20, forward: true, want: c.contentEnd },
    { name: "right back across the break", from: c.colStarts[2] + 3, forward: false, want: c.colStarts[1] + 3 },
    { name: "a caret on the boundary belongs to the later column", from: c.colStarts[2], forward: false, want: c.colStarts[1] },
  ])("$name", ({ from, forward, want }) => {
    const sel = jumpAcrossPageBreak(at(from), forward, false);
    expect(sel?.head).toBe(want);
  });

  it.each([
    { name: "between columns of one page", from: c.colStarts[0] + 2, forward: true },
    { name: "right from the first column", from: c.colStarts[0] + 2, forward: false },
    { name: "left from the last column", from: c.colStarts[2] + 2, forward: true },
  ])("leaves the web view's movement alone $name", ({ from, forward }) => {
    expect(jumpAcrossPageBreak(at(from), forward, false)).toBeNull();
  });

  it("extends from the anchor and never asks the web view", () => {
    const state = at(c.colStarts[1] + 4);
    const r = run(state, moveByColumn(true, true));
    expect(r.handled).toBe(true);
    expect([r.state.selection.anchor, r.state.selection.head]).toEqual([c.colStarts[1] + 4, c.colStarts[2] + 4]);
  });
});

describe("a speech whose speaker name is longer than three cells", () => {
  // A five-cell name shortens the speech's first column by two; the speech opens the last column of page 1.
  const lines = [cols(16), `d:山田太郎次/${fw(60)}`];
  const state0 = stateOf(lines);
  const second = state0.doc.child(0).nodeSize;
  const c = columnStarts(state0.doc, second + 9)!;
  const at = (pos: number) => state0.apply(state0.tr.setSelection(TextSelection.create(state0.doc, pos)));

  it("crosses the break with the offset grown by the name's extra cells, and back", () => {
    expect(c.reduce).toBe(2);
    expect(c.splitAt).toContain(c.colStarts[1]);
    expect(jumpAcrossPageBreak(at(c.colStarts[0] + 3), true, false)?.head).toBe(c.colStarts[1] + 5);
    expect(jumpAcrossPageBreak(at(c.colStarts[1] + 5), false, false)?.head).toBe(c.colStarts[0] + 3);
    expect(jumpAcrossPageBreak(at(c.colStarts[1] + 1), false, false)?.head).toBe(c.colStarts[0]);
  });
});

describe("selectToColumnEdge", () => {
  const base = stateOf([`a:${fw(50)}`, "d:太郎/はい"]);
  const doc = base.doc;
  const c = columnStarts(doc, 1)!;
  const state = (pos: number) => base.apply(base.tr.setSelection(TextSelection.create(doc, pos)));
  it.each([
    { name: "end of the caret's column", pos: c.colStarts[1] + 3, edge: "end", want: c.colStarts[2] },
    { name: "start of the caret's column", pos: c.colStarts[1] + 3, edge: "start", want: c.colStarts[1] },
    { name: "on a column start: the earlier column's end", pos: c.colStarts[1], edge: "end", want: c.colStarts[1] },
    { name: "on a column start: the earlier column's start", pos: c.colStarts[1], edge: "start", want: c.colStarts[0] },
    { name: "at the line's start: the first column", pos: c.colStarts[0], edge: "end", want: c.colStarts[1] },
    { name: "in the last column: the line's end", pos: c.colStarts[2] + 1, edge: "end", want: c.contentEnd },
    { name: "in a speaker name: the name's end", pos: doc.child(0).nodeSize + 3, edge: "end", want: doc.child(0).nodeSize + 4 },
  ] as const)("$name", ({ pos, edge, want }) => {
    const r = run(state(pos), selectToColumnEdge(edge));
    expect(r.handled).toBe(true);
    expect([r.state.selection.anchor, r.state.selection.head]).toEqual([pos, want]);
  });
});
