// What every slice of the store is built from. Slices read the whole state and may change fields of
// another slice (loading a project resets the comparison and merges snippets); each action still
// goes through `update`, so that even a refused action hands out a new state.

import type { AppState, AppStore, AppStoreInit } from "./index";

export interface SliceContext {
  /** Lays `partial` over the state and notifies every subscriber. */
  update(partial?: Partial<AppState>): void;
  get(): AppStore;
  init: AppStoreInit;
}
