// The cast of the active draft (the live fields hold it), the characters highlighted in the script,
// the speaker suffixes and the suffix dialog.

import type { CastSheet } from "../model/castSheet";
import { type CastMember, builtinSuffixes, castDisplayName, newCastMember } from "../model/records";
import type { LiveFields } from "./content";
import type { SliceContext } from "./slice";

/** The suffix dialog while it is open. */
export type SuffixEditorContext = { mode: "add" } | { mode: "edit"; suffix: string };

export interface CastState {
  highlightedCharacters: string[];
  suffixEditor: SuffixEditorContext | null;
}

export interface CastActions {
  upsertCharacter(displayName: string, member: CastMember): void;
  addCharacter(name: string): void;
  removeCharacter(displayName: string): void;
  toggleHighlightCharacter(name: string): void;
  clearHighlightedCharacters(): void;
  setCharacterOrder(names: string[]): void;
  setCastSheet(sheet: CastSheet): void;
  addCharacterSuffix(suffix: string): void;
  renameCharacterSuffix(oldSuffix: string, newSuffix: string): void;
  removeCharacterSuffix(suffix: string): void;
  openSuffixEditor(context: SuffixEditorContext): void;
  closeSuffixEditor(): void;
}

/** What the cast's actions read and change: its own fields and the active draft's live content. */
type CastNeeds = CastState & CastActions & LiveFields;

export function castSlice({ update, get }: SliceContext<CastNeeds>): CastState & CastActions {
  return {
    highlightedCharacters: [],
    suffixEditor: null,

    upsertCharacter: (displayName, member) => {
      const s = get();
      const i = s.cast.findIndex((m) => castDisplayName(m) === displayName);
      update({ cast: i < 0 ? [...s.cast, member] : s.cast.map((m, j) => (j === i ? member : m)) });
    },

    addCharacter: (name) => {
      const s = get();
      const trimmed = name.trim();
      if (trimmed === "" || s.cast.some((m) => castDisplayName(m) === trimmed)) return update();
      update({ cast: [...s.cast, newCastMember(trimmed)] });
    },

    removeCharacter: (displayName) => {
      const s = get();
      const i = s.cast.findIndex((m) => castDisplayName(m) === displayName);
      if (i < 0) return update();
      const next: Partial<CastNeeds> = {
        cast: s.cast.filter((_, j) => j !== i),
        characterOrder: s.characterOrder.filter((n) => n !== displayName),
        highlightedCharacters: s.highlightedCharacters.filter((n) => n !== displayName),
      };
      if (s.castSheet.pages.some((p) => p.columns.includes(displayName))) {
        next.castSheet = {
          ...s.castSheet,
          pages: s.castSheet.pages.map((p) =>
            p.columns.includes(displayName)
              ? { ...p, columns: p.columns.map((c) => (c === displayName ? null : c)) }
              : p,
          ),
        };
      }
      update(next);
    },

    toggleHighlightCharacter: (name) => {
      const list = get().highlightedCharacters;
      update({ highlightedCharacters: list.includes(name) ? list.filter((n) => n !== name) : [...list, name] });
    },

    clearHighlightedCharacters: () => update({ highlightedCharacters: [] }),
    setCharacterOrder: (names) => update({ characterOrder: names }),
    setCastSheet: (sheet) => update({ castSheet: sheet }),

    addCharacterSuffix: (suffix) => {
      const list = get().characterSuffixes;
      const t = suffix.trim();
      if (t === "" || list.includes(t) || builtinSuffixes.includes(t)) return update();
      update({ characterSuffixes: [...list, t] });
    },

    renameCharacterSuffix: (oldSuffix, newSuffix) => {
      const list = get().characterSuffixes;
      const t = newSuffix.trim();
      if (t === "" || t === oldSuffix || builtinSuffixes.includes(t) || list.includes(t)) return update();
      update({ characterSuffixes: list.map((x) => (x === oldSuffix ? t : x)) });
    },

    removeCharacterSuffix: (suffix) =>
      update({ characterSuffixes: get().characterSuffixes.filter((x) => x !== suffix) }),

    openSuffixEditor: (context) => update({ suffixEditor: context }),
    closeSuffixEditor: () => update({ suffixEditor: null }),
  };
}
