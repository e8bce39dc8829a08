// The snippets of both scopes in one list, sorted and numbered by `order`; the application's scope
// is written back to local storage on every change.

import { type Snippet, maxSnippets, mergeSnippets, newSnippetId, renumberSnippets, snippetsOfScope } from "../model/records";
import { writeAppSnippets } from "./settings";
import type { SliceContext } from "./slice";

/** The fields a snippet is created with; the store gives it an id and an order. */
export type SnippetFields = Pick<Snippet, "type" | "text" | "label" | "scope">;

export interface SnippetsState {
  /** Both scopes, sorted and numbered by `order`. */
  snippets: Snippet[];
}

export interface SnippetsActions {
  addSnippet(fields: SnippetFields): void;
  updateSnippet(id: string, patch: Partial<Omit<Snippet, "id">>): void;
  removeSnippet(id: string): void;
  reorderSnippets(ids: readonly string[]): void;
}

type SnippetsSlice = SnippetsState & SnippetsActions;

export function snippetsSlice({ update, get, init }: SliceContext<SnippetsSlice>): SnippetsSlice {
  const setSnippets = (next: Snippet[]) => {
    update({ snippets: next });
    writeAppSnippets(snippetsOfScope(next, "app"));
  };

  return {
    snippets: mergeSnippets(snippetsOfScope(init.snippets, "app"), []),

    addSnippet: (fields) => {
      const list = get().snippets;
      if (list.length >= maxSnippets) return setSnippets(list);
      const added: Snippet = {
        id: newSnippetId(),
        type: fields.type,
        text: fields.text,
        label: fields.label,
        scope: fields.scope,
        order: list.length,
      };
      setSnippets(renumberSnippets([...list, added]));
    },

    updateSnippet: (id, patch) => {
      const list = get().snippets;
      setSnippets(renumberSnippets(list.map((x) => (x.id === id ? { ...x, ...patch, id: x.id } : x))));
    },

    removeSnippet: (id) => setSnippets(renumberSnippets(get().snippets.filter((x) => x.id !== id))),

    reorderSnippets: (ids) => {
      const list = get().snippets;
      const byId = new Map(list.map((x) => [x.id, x]));
      const named: Snippet[] = [];
      for (const id of ids) {
        const x = byId.get(id);
        if (x && !named.includes(x)) named.push(x);
      }
      const rest = list.filter((x) => !named.includes(x));
      setSnippets(renumberSnippets([...named, ...rest]));
    },
  };
}
