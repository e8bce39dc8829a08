// The keys of a focused cast-sheet cell as pure arithmetic. On name and actor rows the writer moves
// a caret over the character positions of the cell and opens or closes blank cells before each
// position (the cell's name gaps); on other rows Space and Backspace change the cell's indent.

import type { CastSheetRowKind } from "../../../model/castSheet";
import type { CastMember } from "../../../model/records";

/** Where the caret stands: before character `pos` (0…P), `sub` blank cells into that position's gap. */
export interface CaretPlace {
  pos: number;
  sub: number;
}

/** Name and actor rows take blank cells between characters; the others take an indent. */
export function isSpacedRow(kind: CastSheetRowKind): boolean {
  return kind === "name" || kind === "actor";
}

const codePoints = (text: string) => [...text].length;

/** P: the number of characters whose gaps a cell holds (0 on rows that are not spaced). */
export function spacedCharCount(kind: CastSheetRowKind, member: CastMember | null, entry: string): number {
  if (kind === "name") return member ? codePoints(member.familyName) + codePoints(member.givenName) : codePoints(entry);
  if (kind === "actor") return member ? codePoints(member.actor) : 0;
  return 0;
}

/**
 * On a name row with a record holding both names: the position after which the one-cell separator
 * between family and given name stands (the family name's length); otherwise null.
 */
export function separatorAfter(kind: CastSheetRowKind, member: CastMember | null): number | null {
  if (kind !== "name" || !member || member.familyName === "" || member.givenName === "") return null;
  return codePoints(member.familyName);
}

/** The cell's gaps as exactly P + 1 entries, missing ones 0. */
export function fullGaps(gaps: readonly number[], count: number): number[] {
  return Array.from({ length: count + 1 }, (_, i) => gaps[i] ?? 0);
}

/** The caret clamped to the cell: pos to 0…P, sub to 0…the gap at pos. */
export function clampCaret(caret: CaretPlace, gaps: readonly number[], count: number): CaretPlace {
  const pos = Math.min(Math.max(0, caret.pos), count);
  const sub = Math.min(Math.max(0, caret.sub), gaps[pos] ?? 0);
  return { pos, sub };
}

/**
 * The caret's offset along the column in em: the indent, the gaps of every earlier position, one per
 * earlier character, the blank cells already passed at pos, and the separator once the caret is past
 * the family name (or inside the gap right after it, whose blank cells follow the separator).
 */
export function caretOffsetEm(
  caret: CaretPlace,
  gaps: readonly number[],
  indent: number,
  separator: number | null,
): number {
  let before = 0;
  for (let i = 0; i < caret.pos; i++) before += gaps[i] ?? 0;
  const pastSeparator =
    separator !== null && (caret.pos > separator || (caret.pos === separator && caret.sub > 0)) ? 1 : 0;
  return indent + before + caret.pos + caret.sub + pastSeparator;
}

/** The key fields a cell reads. */
export type CellKey = Pick<KeyboardEvent, "key" | "code" | "metaKey" | "ctrlKey" | "altKey">;

/** What a key press in a cell does. */
export type CellKeyAction =
  | { kind: "caret"; caret: CaretPlace }
  | { kind: "gaps"; gaps: number[]; caret: CaretPlace }
  | { kind: "indent"; indent: number }
  | { kind: "blur" }
  /** Nothing changes, but the key's default is prevented. */
  | { kind: "swallow" }
  /** Left to the page. */
  | { kind: "pass" };

/** The cell's own state when a key arrives. */
export interface CellState {
  kind: CastSheetRowKind;
  /** P, see `spacedCharCount`. */
  count: number;
  gaps: readonly number[];
  indent: number;
  caret: CaretPlace;
}

const isSpace = (e: CellKey) => e.key === " " || e.key === "\u3000" || e.code === "Space";
const isErase = (e: CellKey) => e.key === "Backspace" || e.key === "Delete";

/** What a key does in a focused cell (the caret is clamped first, so a stale caret is safe). */
export function cellKeyAction(e: CellKey, cell: CellState): CellKeyAction {
  if (e.key === "Escape") return { kind: "blur" };
  if (isSpacedRow(cell.kind)) {
    const gaps = fullGaps(cell.gaps, cell.count);
    const { pos, sub } = clampCaret(cell.caret, gaps, cell.count);
    if (e.key === "ArrowDown") {
      if (sub < gaps[pos]) return { kind: "caret", caret: { pos, sub: sub + 1 } };
      if (pos < cell.count) return { kind: "caret", caret: { pos: pos + 1, sub: 0 } };
      return { kind: "swallow" };
    }
    if (e.key === "ArrowUp") {
      if (sub > 0) return { kind: "caret", caret: { pos, sub: sub - 1 } };
      if (pos > 0) return { kind: "caret", caret: { pos: pos - 1, sub: gaps[pos - 1] } };
      return { kind: "swallow" };
    }
    if (isSpace(e)) {
      gaps[pos] += 1;
      return { kind: "gaps", gaps, caret: { pos, sub: sub + 1 } };
    }
    if (isErase(e)) {
      if (sub === 0) return { kind: "swallow" };
      gaps[pos] -= 1;
      return { kind: "gaps", gaps, caret: { pos, sub: sub - 1 } };
    }
  } else {
    if (isSpace(e)) return { kind: "indent", indent: cell.indent + 1 };
    if (isErase(e)) return cell.indent > 0 ? { kind: "indent", indent: cell.indent - 1 } : { kind: "swallow" };
  }
  // The cells take no typing: a printable key without a command modifier goes nowhere.
  if ([...e.key].length === 1 && !e.metaKey && !e.ctrlKey && !e.altKey) return { kind: "swallow" };
  return { kind: "pass" };
}
