// What every slice of the store is built from. A slice names the part of the state it reads and
// changes (`S`); some reach beyond their own fields (loading a project resets the comparison and
// merges snippets). Every action goes through `update`, so that even a refused action hands out a
// new state.

import type { StartupSettings } from "./settings";

export interface SliceContext<S> {
  /** Lays `partial` over the state and notifies every subscriber. */
  update(partial?: Partial<S>): void;
  get(): S;
  init: StartupSettings;
}
