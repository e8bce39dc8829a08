import { describe, expect, it } from "vitest";
import { newCastMember, type CastMember } from "../../../model/records";
import {
  type CaretPlace,
  caretOffsetEm,
  cellKeyAction,
  type CellState,
  separatorAfter,
  spacedCharCount,
} from "./cellCaret";

const yamada: CastMember = { ...newCastMember("山田"), givenName: "太郎", actor: "佐藤一" };

const key = (k: string, code = "", mods: Partial<Record<"metaKey" | "ctrlKey" | "altKey", boolean>> = {}) => ({
  key: k,
  code,
  metaKey: false,
  ctrlKey: false,
  altKey: false,
  ...mods,
});

/** Presses keys one after another on a cell, keeping what each key stored. */
function press(cell: CellState, ...keys: string[]): CellState {
  for (const k of keys) {
    const a = cellKeyAction(key(k, k === " " ? "Space" : ""), cell);
    if (a.kind === "caret") cell = { ...cell, caret: a.caret };
    if (a.kind === "gaps") cell = { ...cell, gaps: a.gaps, caret: a.caret };
    if (a.kind === "indent") cell = { ...cell, indent: a.indent };
  }
  return cell;
}

const nameCell = (caret: CaretPlace, gaps: number[] = []): CellState => ({
  kind: "name",
  count: spacedCharCount("name", yamada, "山田"),
  gaps,
  indent: 0,
  caret,
});

const at = (cell: CellState) => caretOffsetEm(cell.caret, cell.gaps, cell.indent, separatorAfter(cell.kind, yamada));

describe("the cell caret on a name row", () => {
  it("opens two blank cells after 山田: gaps 0,0,2,0,0 and the caret after the separator and both blanks", () => {
    const before = nameCell({ pos: 2, sub: 0 });
    expect(at(before)).toBe(2);
    const after = press(before, " ", " ");
    expect(after.gaps).toEqual([0, 0, 2, 0, 0]);
    expect(after.caret).toEqual({ pos: 2, sub: 2 });
    expect(at(after)).toBe(5);
  });

  // Caret offsets in em over 山田 太郎 with gaps 1,0,2,0,3 and an indent of 1.
  it.each([
    [{ pos: 0, sub: 0 }, 1],
    [{ pos: 0, sub: 1 }, 2],
    [{ pos: 1, sub: 0 }, 3],
    [{ pos: 2, sub: 0 }, 4], // before the separator
    [{ pos: 2, sub: 1 }, 6], // the gap after the family name follows the separator
    [{ pos: 2, sub: 2 }, 7],
    [{ pos: 3, sub: 0 }, 8],
    [{ pos: 4, sub: 0 }, 9],
    [{ pos: 4, sub: 3 }, 12],
  ])("caret %o stands at %d em", (caret, em) => {
    expect(caretOffsetEm(caret, [1, 0, 2, 0, 3], 1, 2)).toBe(em);
  });

  it("walks down through every blank cell and character and back up the same way", () => {
    const gaps = [1, 0, 2, 0, 0];
    const down: CaretPlace[] = [];
    let cell = nameCell({ pos: 0, sub: 0 }, gaps);
    for (let i = 0; i < 8; i++) {
      down.push(cell.caret);
      cell = press(cell, "ArrowDown");
    }
    expect(down).toEqual([
      { pos: 0, sub: 0 },
      { pos: 0, sub: 1 },
      { pos: 1, sub: 0 },
      { pos: 2, sub: 0 },
      { pos: 2, sub: 1 },
      { pos: 2, sub: 2 },
      { pos: 3, sub: 0 },
      { pos: 4, sub: 0 },
    ]);
    expect(cell.caret).toEqual({ pos: 4, sub: 0 }); // stays at the end
    const up: CaretPlace[] = [];
    for (let i = 0; i < 8; i++) {
      up.push(cell.caret);
      cell = press(cell, "ArrowUp");
    }
    expect(up).toEqual([...down].reverse());
    expect(cell.caret).toEqual({ pos: 0, sub: 0 });
  });

  it("closes a gap with Backspace or Delete only inside it; at sub 0 nothing changes", () => {
    const cell = nameCell({ pos: 2, sub: 2 }, [0, 0, 2, 0, 0]);
    expect(press(cell, "Backspace").gaps).toEqual([0, 0, 1, 0, 0]);
    const closed = press(cell, "Delete", "Backspace");
    expect(closed.gaps).toEqual([0, 0, 0, 0, 0]);
    expect(closed.caret).toEqual({ pos: 2, sub: 0 });
    expect(cellKeyAction(key("Backspace"), closed)).toEqual({ kind: "swallow" });
  });

  it("writes all P + 1 entries, filling missing ones with 0", () => {
    const a = cellKeyAction(key(" "), nameCell({ pos: 4, sub: 0 }, [0, 1]));
    expect(a).toEqual({ kind: "gaps", gaps: [0, 1, 0, 0, 1], caret: { pos: 4, sub: 1 } });
  });

  it("takes the ideographic space and the physical Space key as Space", () => {
    for (const [k, code] of [["\u3000", ""], ["Process", "Space"]]) {
      expect(cellKeyAction(key(k, code), nameCell({ pos: 0, sub: 0 }))).toMatchObject({ kind: "gaps" });
    }
  });

  it("clamps a caret left beyond a shorter name", () => {
    const a = cellKeyAction(key("ArrowUp"), { ...nameCell({ pos: 9, sub: 5 }, [0, 0, 0, 0, 1]) });
    expect(a).toEqual({ kind: "caret", caret: { pos: 4, sub: 0 } });
  });
});

describe("counting a cell's characters", () => {
  it.each([
    ["name", yamada, "山田", 4],
    ["name", null, "𠮷野家", 3], // code points, not UTF-16 units
    ["actor", yamada, "山田", 3],
    ["actor", null, "誰か", 0],
    ["age", yamada, "山田", 0],
    ["note", yamada, "山田", 0],
  ] as const)("%s row with %o and entry %s has %d", (kind, member, entry, n) => {
    expect(spacedCharCount(kind, member, entry)).toBe(n);
  });

  it("counts the separator only with both a family and a given name on a name row", () => {
    expect(separatorAfter("name", yamada)).toBe(2);
    expect(separatorAfter("name", newCastMember("山田"))).toBeNull();
    expect(separatorAfter("actor", yamada)).toBeNull();
    expect(separatorAfter("name", null)).toBeNull();
  });
});

describe("keys on other rows and in every cell", () => {
  const note: CellState = { kind: "note", count: 0, gaps: [], indent: 0, caret: { pos: 0, sub: 0 } };

  it("Space and Backspace change the indent, never below 0", () => {
    expect(press(note, " ", " ", "Backspace").indent).toBe(1);
    expect(cellKeyAction(key("Delete"), note)).toEqual({ kind: "swallow" });
  });

  it("leaves the arrow keys of other rows to the page", () => {
    expect(cellKeyAction(key("ArrowDown"), note)).toEqual({ kind: "pass" });
  });

  it.each([
    ["a", {}, "swallow"],
    ["あ", {}, "swallow"],
    ["s", { ctrlKey: true }, "pass"],
    ["c", { metaKey: true }, "pass"],
    ["x", { altKey: true }, "pass"],
    ["Tab", {}, "pass"],
    ["Escape", {}, "blur"],
  ] as const)("key %s with %o: %s", (k, mods, kind) => {
    expect(cellKeyAction(key(k, "", mods), note).kind).toBe(kind);
    expect(cellKeyAction(key(k, "", mods), nameCell({ pos: 0, sub: 0 })).kind).toBe(kind);
  });
});
