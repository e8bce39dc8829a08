// The cast section of the Word export, made from the printable cast sheet: one line per named column, holding the
// rows of that column (name with readings, age with its digits set horizontally, note, actor) one after another.

import { type CastSheet, type CastSheetRowKind, sheetPages } from "../model/castSheet";
import { type CastMember, baseSpeakerName, castDisplayName } from "../model/records";
import type { CastLine, CastRun } from "./wordDocument";

const fullWidthSpace = "\u3000";

/** The runs of a name cell: family and given name with their readings, else the column's own name. */
export function nameRuns(member: CastMember | undefined, columnName: string): CastRun[] {
  if (!member) return [{ text: columnName }];
  const runs: CastRun[] = [];
  const named = (text: string, reading: string): CastRun => (reading !== "" ? { text, ruby: reading } : { text });
  if (member.familyName !== "") runs.push(named(member.familyName, member.familyReading));
  if (member.givenName !== "") runs.push(named(member.givenName, member.givenReading));
  return runs.length > 0 ? runs : [{ text: columnName }];
}

/** The age cut into runs of digits (set horizontally) and runs of other characters. */
export function ageRuns(age: string): CastRun[] {
  return (age.match(/[0-9０-９]+|[^0-9０-９]+/g) ?? []).map((piece) => (/^[0-9０-９]/.test(piece) ? { text: piece, tcy: true } : { text: piece }));
}

/** The runs of one row of a column; none when the row has nothing to show. */
export function castCellRuns(member: CastMember | undefined, columnName: string, rowKind: CastSheetRowKind): CastRun[] {
  switch (rowKind) {
    case "name":
      return nameRuns(member, columnName);
    case "age":
      return member && member.age !== "" ? [{ text: "（" }, ...ageRuns(member.age), { text: "）" }] : [];
    case "note":
      return member && member.note !== "" ? [{ text: member.note }] : [];
    case "actor":
      return member && member.actor !== "" ? [{ text: member.actor }] : [];
    default:
      return [];
  }
}

/** One cast line per named column of the sheet, in page and column order; none for a sheet without pages. */
export function castSheetToRuns(castSheet: CastSheet, cast: readonly CastMember[], suffixes: readonly string[]): CastLine[] {
  if (castSheet.pages.length === 0) return [];
  const index = new Map<string, CastMember>();
  for (const member of cast) {
    const key = baseSpeakerName(castDisplayName(member), suffixes);
    if (key !== "" && !index.has(key)) index.set(key, member);
  }
  const lines: CastLine[] = [];
  for (const page of sheetPages(castSheet)) {
    for (const name of page.columns) {
      if (!name) continue;
      const member = index.get(name);
      const line: CastLine = [];
      for (const kind of page.rows) {
        const runs = castCellRuns(member, name, kind);
        if (runs.length === 0) continue;
        if (line.length > 0) line.push({ text: fullWidthSpace });
        line.push(...runs);
      }
      lines.push(line);
    }
  }
  return lines;
}
