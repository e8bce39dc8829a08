// The page-wide record of the current input-method composition. The input-method repair writes it;
// the page layout reads the held speaker name from it and keeps its widget cache while composing.

import type { Node as PMNode } from "prosemirror-model";

/** What is known about the composition in progress or the one that just ended. */
export interface CompositionState {
  composing: boolean;
  /** When the last composition ended, ms since the epoch. */
  lastEnd: number;
  startChildCount: number;
  startBlockIndex: number;
  startBlockType: string;
  startVariant: string;
  startBlockEmpty: boolean;
  /** The line whose speaker name the layout keeps unchanged while composing; −1 when none. */
  heldBlockIndex: number;
  /** That line's speaker name at the start of the composition. */
  heldName: string | null;
  nextEmptyBlock: PMNode | null;
  startDialogBody: PMNode | null;
  lastInputType: string;
}

/** The one record shared by every editor of the page. */
export const compositionState: CompositionState = {
  composing: false,
  lastEnd: 0,
  startChildCount: 0,
  startBlockIndex: -1,
  startBlockType: "",
  startVariant: "normal",
  startBlockEmpty: false,
  heldBlockIndex: -1,
  heldName: null,
  nextEmptyBlock: null,
  startDialogBody: null,
  lastInputType: "",
};

/** True while composing and for 100 ms after a composition ended. */
export function nearComposition(now = Date.now()): boolean {
  return compositionState.composing || now - compositionState.lastEnd < 100;
}
