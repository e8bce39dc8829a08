// The rules of the character dialog: which names count as taken, the candidate record and when a
// cast entry may be deleted.

import { decodeBody } from "../../../model/body";
import { allSuffixes, baseSpeakerName, castDisplayName, type CastMember } from "../../../model/records";
import { countMentions } from "../../../manuscript/derived";

/** The base names of every speaker and cast member, less the base name of `name`. */
export function otherNames(text: string, cast: readonly CastMember[], userSuffixes: readonly string[], name: string): Set<string> {
  const suffixes = allSuffixes(userSuffixes);
  const out = new Set<string>();
  for (const b of decodeBody(text)) if (b.type === "dialog" && b.character) out.add(baseSpeakerName(b.character, suffixes));
  for (const m of cast) out.add(baseSpeakerName(castDisplayName(m), suffixes));
  out.delete(baseSpeakerName(name, suffixes));
  return out;
}

/** The record to store: the names trimmed, every other field as typed. */
export function candidateOf(edit: CastMember): CastMember {
  return { ...edit, familyName: edit.familyName.trim(), givenName: edit.givenName.trim() };
}

/** Whether the display name is taken by another character. */
export function isDuplicate(displayName: string, others: ReadonlySet<string>): boolean {
  return displayName !== "" && others.has(displayName);
}

/** A cast entry may be deleted only while the script mentions its name nowhere. */
export function mayDelete(text: string, cast: readonly CastMember[], name: string): boolean {
  return cast.some((m) => castDisplayName(m) === name) && countMentions(text, name) === 0;
}
