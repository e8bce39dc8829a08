// What one cast-sheet cell shows, and the title column and page mark texts: drawn alike by the
// cast-sheet editor on screen and by the printed cast page.

import type { ReactNode } from "react";
import type { CastSheetRowKind } from "../model/castSheet";
import type { CastMember } from "../model/records";

/** The title column's text: 登場人物 with one ideographic space between each two characters. */
export const castSheetTitleText = [..."登場人物"].join("\u3000");

/** Full-width blank cells before the title text. */
export const castSheetTitleIndent = 7;

/** The value as text with every ASCII digit turned into its full-width form. */
export function toFullWidthDigits(value: number | string): string {
  return String(value).replace(/[0-9]/g, (d) => String.fromCharCode(d.charCodeAt(0) + 0xfee0));
}

const blanks = (n: number | undefined) => "\u3000".repeat(Math.max(0, Math.floor(n ?? 0)));

/** The characters of `text`, each after as many blank cells as `gaps` gives it, counting from `first`. */
function spaced(text: string, gaps: readonly number[], first: number): string {
  return [...text].map((ch, i) => blanks(gaps[first + i]) + ch).join("");
}

const digitRun = /[0-9０-９]+|[^0-9０-９]+/g;

/**
 * The content of one cell by row kind: a pure function of the column's record (or none), the
 * column entry, the row kind and the cell's name gaps.
 */
export function CastSheetCellContent(
  member: CastMember | null | undefined,
  entry: string,
  kind: CastSheetRowKind,
  gaps: readonly number[] = [],
): ReactNode {
  switch (kind) {
    case "name": {
      if (!member) return spaced(entry, gaps, 0);
      const family = [...member.familyName].length;
      const given = [...member.givenName].length;
      return (
        <>
          {family > 0 && (
            <ruby>
              {spaced(member.familyName, gaps, 0)}
              <rt>{member.familyReading}</rt>
            </ruby>
          )}
          {family > 0 && given > 0 && "\u3000"}
          {given > 0 && (
            <ruby>
              {spaced(member.givenName, gaps, family)}
              <rt>{member.givenReading}</rt>
            </ruby>
          )}
          {blanks(gaps[family + given])}
        </>
      );
    }
    case "age": {
      if (!member || member.age === "") return null;
      const parts = member.age.match(digitRun) ?? [];
      return (
        <>
          {"（"}
          {parts.map((part, i) =>
            /^[0-9０-９]/.test(part) ? (
              <span key={i} className="pm-tcy">
                {part}
              </span>
            ) : (
              part
            ),
          )}
          {"）"}
        </>
      );
    }
    case "note":
      return member && member.note !== "" ? member.note : null;
    case "actor":
      return member && member.actor !== "" ? spaced(member.actor, gaps, 0) : null;
    case "empty":
      return null;
  }
}
