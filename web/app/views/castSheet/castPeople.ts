// The people a cast-sheet column can take: the script's speakers and the cast, in the order the
// character list shows them.

import { allSuffixes, castDisplayName, type CastMember } from "../../../model/records";
import { characterCounts, charactersWithCast, type CharacterSort, sortCharacters } from "../../../manuscript/derived";

export interface CastPerson {
  name: string;
  member: CastMember | null;
}

/** The person list: speakers then cast names, each once, ordered by the character list's sort. */
export function castPersonList(
  text: string,
  cast: readonly CastMember[],
  userSuffixes: readonly string[],
  sort: CharacterSort,
  characterOrder: readonly string[],
): CastPerson[] {
  const suffixes = allSuffixes(userSuffixes);
  const people = charactersWithCast(text, cast, suffixes).map(({ name, char }) => ({ name, member: char }));
  const order = sortCharacters(
    characterCounts(text, cast.map(castDisplayName), suffixes),
    sort,
    characterOrder,
  ).map((c) => c.name);
  const rank = new Map(order.map((name, i) => [name, i]));
  const at = (name: string) => rank.get(name) ?? Number.POSITIVE_INFINITY;
  return people
    .map((p, i) => ({ p, i }))
    .sort((a, b) => at(a.p.name) - at(b.p.name) || a.i - b.i)
    .map((x) => x.p);
}

/** The record of a column entry, or null for an empty entry or a name not in the list. */
export function memberOf(people: readonly CastPerson[], entry: string | null): CastMember | null {
  if (!entry) return null;
  return people.find((p) => p.name === entry)?.member ?? null;
}
