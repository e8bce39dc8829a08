// What a cast-sheet cell shows, drawn alike in the cast-sheet editor and on the printed cast page.

import type { ReactNode } from "react";
import type { CastSheetRowKind } from "../model/castSheet";
import type { CastMember } from "../model/records";

/** The title column's text: 登場人物 with an ideographic space between each two characters. */
export const castSheetTitleText = Array.from("登場人物").join("\u3000");
/** Full-width blank cells before the title text. */
export const castSheetTitleIndent = 7;

/** ASCII digits as full-width digits; everything else unchanged. */
export function toFullWidthDigits(value: string | number): string {
  return String(value).replace(/[0-9]/g, (d) => String.fromCharCode(d.charCodeAt(0) + 0xfee0));
}

const blanks = (n: number | undefined) => "\u3000".repeat(Math.max(0, Math.floor(n ?? 0)));

/** Characters of a text, each preceded by its gap from `gaps` starting at entry `from`. */
function spaced(text: string, gaps: readonly number[], from: number): string {
  return Array.from(text)
    .map((ch, i) => blanks(gaps[from + i]) + ch)
    .join("");
}

/** An age with its digit runs set as tate-chu-yoko, in full-width parentheses. */
function ageContent(age: string): ReactNode {
  const parts = age.match(/[0-9０-９]+|[^0-9０-９]+/g) ?? [];
  return (
    <>
      {"（"}
      {parts.map((p, i) => (/^[0-9０-９]/.test(p) ? <span key={i} className="pm-tcy">{p}</span> : p))}
      {"）"}
    </>
  );
}

/** The content of one cell by row kind; a pure function of its inputs. */
export function CastSheetCellContent(
  member: CastMember | null | undefined,
  entry: string,
  kind: CastSheetRowKind,
  gaps: readonly number[] = [],
): ReactNode {
  switch (kind) {
    case "empty":
      return null;
    case "name": {
      if (!member) return spaced(entry, gaps, 0);
      const family = Array.from(member.familyName);
      const given = Array.from(member.givenName);
      const total = family.length + given.length;
      return (
        <>
          {family.length > 0 ? (
            <ruby>
              {spaced(member.familyName, gaps, 0)}
              <rt>{member.familyReading}</rt>
            </ruby>
          ) : null}
          {family.length > 0 && given.length > 0 ? "\u3000" : null}
          {given.length > 0 ? (
            <ruby>
              {spaced(member.givenName, gaps, family.length)}
              <rt>{member.givenReading}</rt>
            </ruby>
          ) : null}
          {blanks(gaps[total])}
        </>
      );
    }
    case "age":
      return member && member.age !== "" ? ageContent(member.age) : null;
    case "note":
      return member && member.note !== "" ? member.note : null;
    case "actor":
      return member && member.actor !== "" ? spaced(member.actor, gaps, 0) : null;
  }
}
