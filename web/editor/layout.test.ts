import type { EditorState } from "prosemirror-state";
import { TextSelection } from "prosemirror-state";
import type { Decoration, DecorationSet } from "prosemirror-view";
import { describe, expect, it } from "vitest";
import { compositionState } from "./composition";
import { buildDecorations, decorationsKey, decorationsPlugin, hiddenFrom } from "./decorations";
import {
  blockColumns,
  columnStarts,
  computePageLayout,
  layoutSignature,
  nameSpacing,
  pageBlockRange,
  sameBlockLayout,
  tcyRanges,
} from "../manuscript/layout";
import { nameDimKey, nameDimPlugin } from "./nameDim";
import { ScreenplaySchema as schema } from "../manuscript/schema";
import { build, dumpDecorations, stateOf } from "../testing/pmBuilders";

const fw = (n: number) => "あ".repeat(n);
/** An action line that needs exactly `n` columns. */
const cols = (n: number) => `a:${fw(23 * n)}`;

const layoutState = (lines: string[]) => stateOf(lines, [decorationsPlugin(), nameDimPlugin()]);
const decos = (state: EditorState) => dumpDecorations(decorationsKey.getState(state)!.set);
const specs = (state: EditorState) => new Set(decorationsKey.getState(state)!.set.find().map((d: Decoration) => d.spec));

describe("line layout", () => {
  it("measures a dialogue's speech with the name's extra cells and its tcy runs", () => {
    const doc = build(["d:山田太郎/" + fw(30)]).doc;
    expect(blockColumns(doc.child(0))).toEqual({ reduce: 1, breaks: [24], need: 2 });
    const tcy = schema.nodes.action.create(null, [
      schema.text("ab"),
      schema.text("12", [schema.marks.tcy.create()]),
      schema.text("34", [schema.marks.tcy.create(), schema.marks.bold.create()]),
    ]);
    expect(tcyRanges(tcy)).toEqual([[2, 4], [4, 6]]);
  });

  it("signs type, columns and variant per line", () => {
    expect(layoutSignature(build(["s[alpha]:x", cols(2), "d:a/b"]).doc)).toBe("s1:alpha,a2,d1");
  });

  it.each([
    [1, 3, [{ at: 0, cells: 1 }, { at: 1, cells: 1 }]],
    [2, 3, [{ at: 1, cells: 1 }]],
    [3, 3, []],
    [5, 5, []],
    [0, 3, []],
    [3, 8, [{ at: 1, cells: 3 }, { at: 2, cells: 2 }]],
    [1, 4, [{ at: 0, cells: 1 }, { at: 1, cells: 2 }]],
  ])("nameSpacing(%d, %d)", (length, cells, gaps) => expect(nameSpacing(length, cells)).toEqual(gaps));

  it("compares a line's placement in two layouts", () => {
    const a = build([cols(16), "a:x", "s:y"]).doc;
    const b = schema.nodes.doc.create(null, [a.child(0), build(["a:" + fw(30)]).doc.child(0), a.child(2)]);
    const la = computePageLayout(a);
    const lb = computePageLayout(b);
    expect(sameBlockLayout(la, la, 2)).toBe(true);
    // Line 1 is another node, now continued on page 2; line 2 is the same node but no longer opens it.
    expect(sameBlockLayout(la, lb, 1)).toBe(false);
    expect(la.spacerBefore.get(2)).toEqual({ fill: 0, key: "pb-1-0" });
    expect(lb.spacerBefore.get(2)).toBeUndefined();
    expect(sameBlockLayout(la, lb, 2)).toBe(false);
    expect(sameBlockLayout(la, lb, 0)).toBe(true);
  });

  it("finds column starts, page splits and the lines of a page range", () => {
    const doc = build([cols(15), "a:" + fw(60), "s:x"]).doc;
    const second = doc.child(0).nodeSize;
    const starts = columnStarts(doc, second + 3)!;
    expect(starts.colStarts).toEqual([second + 1, second + 24, second + 47]);
    expect(starts.splitAt).toEqual([second + 47]);
    expect(starts.contentEnd).toBe(second + 61);
    expect(columnStarts(doc, 0)).toBeNull();
    expect(pageBlockRange(doc, 0, 0)).toEqual({ lo: 0, hi: 1 });
    expect(pageBlockRange(doc, 1, 9)).toEqual({ lo: 1, hi: 2 });
    expect(pageBlockRange(doc, -3, -1)).toEqual({ lo: 0, hi: 1 });
  });
});

describe("page layout decorations", () => {
  it.each([
    ["after 15 used columns a line opening page 2 gets fill 2", [cols(15), "s:" + fw(60)], 2],
    ["after 17 used columns fill 0", [cols(17), "s:x"], 0],
    ["a scene that no longer fits takes the unused columns as fill", [cols(16), "s:" + fw(40)], 1],
  ])("%s", (_name, lines, fill) => {
    const state = layoutState(lines);
    const offset = state.doc.child(0).nodeSize;
    expect(decos(state)).toContain(`w${offset}:spacer:${fill}:1`);
    expect(computePageLayout(state.doc).spacerBefore.get(1)?.fill).toBe(fill);
  });

  it("splits a 60-character action on column 16 two plus one, with one mid-page break and no spacer", () => {
    const state = layoutState([cols(15), "a:" + fw(60)]);
    const o = state.doc.child(0).nodeSize;
    const mine = decos(state).filter((d) => parseInt(d.slice(1), 10) >= o);
    // Three columns and the sheet boundary: the width the line keeps while its layout is skipped.
    expect(mine).toEqual([
      `n${o}-${o + 62}:class=pm-line--sized,style=--qrl-line-w:${3 * 32 + 144}px`,
      `w${o + 24}:colBreak:-1`,
      `w${o + 47}:midBreak:-1`,
    ]);
    const layout = computePageLayout(state.doc);
    expect(layout.midBreaks.get(1)).toEqual([{ at: o + 47, key: "pbm-1" }]);
    expect([...layout.splitPositions]).toEqual([o + 47]);
  });

  it("shrinks the next page's spacer at once when a line on page 1 gains a column", () => {
    let state = layoutState([cols(14), "a:" + fw(23), "s:" + fw(60)]);
    const o = state.doc.child(0).nodeSize + state.doc.child(1).nodeSize;
    expect(decos(state)).toContain(`w${o}:spacer:2:1`);
    state = state.apply(state.tr.insertText("い", state.doc.child(0).nodeSize + 2));
    expect(decos(state)).toContain(`w${o + 1}:spacer:1:1`);
  });

  it("typing inside a line without a new column rebuilds only that line", () => {
    const lines = Array.from({ length: 12 }, (_, i) => (i % 3 === 0 ? "d:太郎/" + fw(30) : cols(2)));
    let state = layoutState(lines);
    const offsetOf = (i: number) => {
      let p = 0;
      for (let k = 0; k < i; k++) p += state.doc.child(k).nodeSize;
      return p;
    };
    const before = specs(state);
    state = state.apply(state.tr.insertText("x", offsetOf(6) + 8));
    const changed = decorationsKey.getState(state)!.set.find().filter((d) => !before.has(d.spec));
    expect(changed.length).toBeGreaterThan(0);
    for (const d of changed) {
      expect(d.from).toBeGreaterThanOrEqual(offsetOf(6));
      expect(d.to).toBeLessThanOrEqual(offsetOf(7));
    }
  });

  it("inserting a line rebuilds it and the later lines whose page placement changed", () => {
    let state = layoutState([cols(16), "a:x", "a:" + fw(30), "s:" + fw(40), cols(3)]);
    const before = specs(state);
    state = state.apply(state.tr.insert(state.doc.child(0).nodeSize, schema.nodes.action.create()));
    const o = [0, 1, 2, 3, 4, 5].map((i) => {
      let p = 0;
      for (let k = 0; k < i; k++) p += state.doc.child(k).nodeSize;
      return p;
    });
    const fresh = decorationsKey.getState(state)!.set.find().filter((d) => !before.has(d.spec));
    const lineOf = (pos: number) => o.filter((x) => x <= pos).length - 1;
    // The new line, "x" (now opening page 2) and the 30-character line (which no longer opens it).
    expect([...new Set(fresh.map((d) => lineOf(d.from)))]).toEqual([1, 2, 3]);
    expect(decos(state)).toEqual(dumpDecorations(buildDecorations(schema.nodeFromJSON(state.doc.toJSON()), null, new Map())));
    expect(decos(state)).toContain(`w${o[2]}:spacer:0:1`);
  });

  it("spreads short names, styles long ones, and never cuts a surrogate pair", () => {
    const state = layoutState(["d:太/x", "d:太郎/x", "d:山田太郎吉/x", "d:𠮷/x"]);
    const all = decos(state);
    const o = [0, 1, 2, 3].map((i) => {
      let p = 0;
      for (let k = 0; k < i; k++) p += state.doc.child(k).nodeSize;
      return p;
    });
    expect(all).toContain(`w${o[0] + 2}:nameSpace:1:-1`);
    expect(all).toContain(`w${o[0] + 3}:nameSpace:1:-1`);
    expect(all.filter((d) => d.includes("nameSpace") && parseInt(d.slice(1), 10) >= o[1] && parseInt(d.slice(1), 10) < o[2])).toEqual([
      `w${o[1] + 3}:nameSpace:1:-1`,
    ]);
    expect(all).toContain(`n${o[2] + 1}-${o[2] + 8}:style=--name-cells:5`);
    expect(all).toContain(`n${o[2] + 8}-${o[2] + 11}:style=--name-cells:5`);
    expect(all.filter((d) => d.includes("nameSpace") && parseInt(d.slice(1), 10) >= o[2] && parseInt(d.slice(1), 10) < o[3])).toEqual([]);
    // "𠮷" is two code units: the gap after it sits after both.
    expect(all.filter((d) => parseInt(d.slice(1), 10) >= o[3] && d.includes("nameSpace"))).toEqual([
      `w${o[3] + 2}:nameSpace:1:-1`,
      `w${o[3] + 4}:nameSpace:1:-1`,
    ]);
  });

  it("lays a held name out from the name at composition start", () => {
    compositionState.heldBlockIndex = 0;
    compositionState.heldName = "太";
    try {
      const state = layoutState(["d:太郎/x"]);
      expect(decos(state).filter((d) => d.includes("nameSpace"))).toEqual(["w2:nameSpace:1:-1", "w3:nameSpace:1:-1"]);
    } finally {
      compositionState.heldBlockIndex = -1;
      compositionState.heldName = null;
    }
  });

  it("anchors a line-final ruby and marks empty lines", () => {
    const ruby = schema.text("字", [schema.marks.ruby.create({ text: "じ" })]);
    const doc = schema.nodes.doc.create(null, [
      schema.nodes.dialog.create(null, [schema.nodes.dialogCharacter.create(), schema.nodes.dialogBody.create(null, ruby)]),
      schema.nodes.dialog.create(null, [schema.nodes.dialogCharacter.create(null, schema.text("a")), schema.nodes.dialogBody.create()]),
      schema.nodes.action.create(),
      schema.nodes.scene.create(),
    ]);
    const s2 = layoutState(["a:x"]);
    const full = s2.apply(s2.tr.replaceWith(0, s2.doc.content.size, doc.content));
    const all = decos(full).filter((d) => !d.includes("nameSpace"));
    // The line with a reading gets no width but is marked to be drawn in full: skipping it would clip
    // the reading.
    const sized = (from: number, to: number) => `n${from}-${to}:class=pm-line--sized,style=--qrl-line-w:32px`;
    expect(all).toEqual([
      "n0-7:",
      "w5:anchor:1",
      sized(7, 14),
      "n11-13:class=pm-dialog-body--empty",
      "n14-16:class=pm-empty",
      sized(14, 16),
      sized(16, 18),
      "n16-18:class=pm-scene-empty",
    ]);
  });

  it.each([
    [["d:太|郎/はい"], "n5-9", 7],
    [["a:前", "d:太|郎/はい", "a:後"], "n8-12", 10],
  ])("dims the speech while the caret is in the speaker name: %j", (lines, dim, inSpeech) => {
    let state = stateOf(lines, [nameDimPlugin()]);
    const set = nameDimKey.getState(state)!;
    expect(dumpDecorations(set)).toEqual([`${dim}:class=pm-dialog-body--dim`]);
    // The view asks each line for its own decorations: the dialogue line holds the dim, the others none.
    const held = lines.map((_, i) => {
      let offset = 0;
      for (let k = 0; k < i; k++) offset += state.doc.child(k).nodeSize;
      return (set.forChild(offset, state.doc.child(i)) as DecorationSet).find().length;
    });
    expect(held).toEqual(lines.map((l) => (l.startsWith("d:") ? 1 : 0)));
    state = state.apply(state.tr.setSelection(TextSelection.create(state.doc, inSpeech)));
    expect(dumpDecorations(nameDimKey.getState(state)!)).toEqual([]);
  });

  it("scrolling adds name geometry only for lines entering the range and removes it from lines leaving", () => {
    const lines = Array.from({ length: 6 }, () => "d:太/x");
    let state = layoutState(lines);
    const names = (s: EditorState) => decos(s).filter((d) => d.includes("nameSpace")).length;
    expect(names(state)).toBe(12);
    state = state.apply(state.tr.setMeta(decorationsKey, { lo: 1, hi: 2 }));
    expect(names(state)).toBe(4);
    const kept = specs(state);
    state = state.apply(state.tr.setMeta(decorationsKey, { lo: 2, hi: 3 }));
    expect(names(state)).toBe(4);
    const entering = decorationsKey.getState(state)!.set.find().filter((d) => !kept.has(d.spec) && d.spec.kind === "nameSpace");
    expect(entering.map((d) => d.from)).toEqual([8 * 3 + 2, 8 * 3 + 3]);
    // Lines outside the range are marked for skipping; the whole set is what a rebuild would make.
    const far = (s: EditorState) => decos(s).filter((d) => d.includes("pm-line--far")).map((d) => parseInt(d.slice(1), 10) / 8);
    // Line 4 lies after the range and the caret: it takes no room and carries nothing; the last line
    // keeps an empty column.
    expect(far(state)).toEqual([0, 1, 5]);
    expect(decos(state)).toEqual(dumpDecorations(buildDecorations(state.doc, { lo: 2, hi: 3 }, new Map(), hiddenFrom({ lo: 2, hi: 3 }, state.selection))));
    const same = state.apply(state.tr.setMeta(decorationsKey, { lo: 2, hi: 3 }));
    expect(decorationsKey.getState(same)).toBe(decorationsKey.getState(state));
  });
});
