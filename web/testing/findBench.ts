// Measuring hooks for the find bar, the replace-all and the character counts in a real engine, and
// a switch that takes the find and highlight plugins out of the editor, so that the keystroke
// path can be timed with and without them in the same run.

import type { Plugin, PluginKey } from "prosemirror-state";
import { afterNextPaint, sampleScript, summarize } from "./editorBench";
import type { EditorHandle } from "../editor/editorHandle";
import { characterHighlightKey, renameHighlightKey } from "../editor/highlights";
import type { ScriptEditor } from "../editor/scriptEditor";
import { searchKey } from "../editor/search";
import { characterCounts } from "../manuscript/derived";
import { allSuffixes, castDisplayName } from "../model/records";
import { decodeBody } from "../model/body";
import { appStore } from "../store";

export interface Figures {
  median: number;
  p99: number;
  max: number;
  n: number;
}

export interface FindBench {
  /** Puts an n-page script into the editor. */
  open(pages: number): Promise<void>;
  /** Takes the three plugins out of the editor's state (true) or puts them back (false). */
  bare(on: boolean): Promise<void>;
  /** Types `term` into the opened find bar `rounds` times: input event to painted frame, and the script part. */
  findTyping(term: string, rounds: number): Promise<{ paint: Figures; script: Figures; count: number }>;
  /** Replaces every match of a term with about `want` matches; fresh script each run. */
  replaceAll(pages: number, want: number, runs: number): Promise<{ term: string; count: number; script: Figures; paint: Figures }>;
  /** The character list's counting over the store's text, and the reading of the same text alone. */
  counts(runs: number): Promise<{ counts: Figures; decode: Figures; names: number }>;
  /** Highlights the given names (or none). */
  highlight(names: string[]): Promise<void>;
  closeFind(): Promise<void>;
}

const figures = (xs: number[]): Figures => {
  const s = summarize(xs);
  return { median: s.median, p99: s.p99, max: s.max, n: s.n };
};

export function createFindBench(handle: () => EditorHandle | null): FindBench {
  const editor = () => {
    const e = handle() as ScriptEditor | null;
    if (!e?.view) throw new Error("editor not mounted");
    return e;
  };
  const ownKeys = [searchKey, renameHighlightKey, characterHighlightKey] as PluginKey[];
  let removed: Plugin[] = [];

  return {
    async open(pages) {
      editor().setText(sampleScript(pages));
      await afterNextPaint();
      await afterNextPaint();
    },
    async bare(on) {
      const view = editor().view!;
      const plugins = view.state.plugins;
      if (on) {
        removed = ownKeys.map((k) => k.get(view.state)).filter((p): p is Plugin => p !== undefined);
        view.updateState(view.state.reconfigure({ plugins: plugins.filter((p) => !removed.includes(p)) }));
      } else if (removed.length) {
        view.updateState(view.state.reconfigure({ plugins: [...plugins, ...removed] }));
        removed = [];
      }
      await afterNextPaint();
    },
    async findTyping(term, rounds) {
      appStore.getState().setFind({ openSearch: true, searchTerm: "" });
      await afterNextPaint();
      const field = document.querySelector<HTMLInputElement>("[data-find-field]");
      if (!field) throw new Error("no find bar");
      const paint: number[] = [];
      const script: number[] = [];
      for (let r = 0; r < rounds; r++) {
        field.focus();
        field.select();
        for (const ch of term) {
          let t0 = 0;
          const onInput = () => {
            t0 = performance.now();
          };
          field.addEventListener("input", onInput, { capture: true, once: true });
          const before = performance.now();
          document.execCommand("insertText", false, ch);
          if (!t0) t0 = before;
          script.push(performance.now() - t0);
          paint.push((await afterNextPaint()) - t0);
        }
      }
      return { paint: figures(paint), script: figures(script), count: appStore.getState().matchCount };
    },
    async replaceAll(pages, want, runs) {
      const text = sampleScript(pages);
      const all = decodeBody(text)
        .map((b) => `${b.character ?? ""}\n${b.text}`)
        .join("\n");
      // The character whose count is nearest to `want` from above.
      const candidates = [...new Set(all.replace(/\s/g, ""))]
        .map((c) => ({ c, n: all.split(c).length - 1 }))
        .filter((x) => x.n >= want)
        .sort((a, b) => a.n - b.n);
      const term = candidates[0].c;
      const script: number[] = [];
      const paint: number[] = [];
      let count = 0;
      for (let i = 0; i < runs; i++) {
        const e = editor();
        e.setText(text);
        e.searchSetTerm(term);
        count = searchKey.getState(e.view!.state)!.matches.length;
        await afterNextPaint();
        const t0 = performance.now();
        e.searchReplaceAll("＊");
        script.push(performance.now() - t0);
        paint.push((await afterNextPaint()) - t0);
        if (searchKey.getState(e.view!.state)!.matches.length !== 0) throw new Error("matches left after replace all");
        e.searchClear();
      }
      return { term, count, script: figures(script), paint: figures(paint) };
    },
    async counts(runs) {
      const s = appStore.getState();
      const names = s.cast.map(castDisplayName);
      const suffixes = allSuffixes(s.characterSuffixes);
      const c: number[] = [];
      const d: number[] = [];
      let listed = 0;
      for (let i = 0; i < runs; i++) {
        const t0 = performance.now();
        listed = characterCounts(s.text, names, suffixes).length;
        const t1 = performance.now();
        decodeBody(s.text);
        const t2 = performance.now();
        c.push(t1 - t0);
        d.push(t2 - t1);
      }
      return { counts: figures(c), decode: figures(d), names: listed };
    },
    async highlight(names) {
      const s = appStore.getState();
      s.clearHighlightedCharacters();
      for (const n of names) s.toggleHighlightCharacter(n);
      await afterNextPaint();
    },
    async closeFind() {
      appStore.getState().setFind({ openSearch: false });
      await afterNextPaint();
    },
  };
}

declare global {
  interface Window {
    __qrlFindBench?: FindBench;
  }
}
