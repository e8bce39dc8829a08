// The editor state with its ordered plugin list. Plugins that other parts of the editor provide
// (completion, caret movement, input-method rules, find and highlights) take their fixed places.

import { baseKeymap } from "prosemirror-commands";
import { history } from "prosemirror-history";
import { keymap } from "prosemirror-keymap";
import { EditorState, type Plugin } from "prosemirror-state";
import { docFromText } from "../manuscript/convert";
import { decorationsPlugin, type LayoutConfig, type OpeningPages } from "./decorations";
import { historyKeymap, screenplayKeymap } from "./keymap";
import { nameDimPlugin } from "./nameDim";
import { ScreenplaySchema } from "../manuscript/schema";

/** Plugins supplied by other editor features, each placed at its position in the list. */
export interface EditorPluginSlots {
  completion?: Plugin;
  verticalCaret?: Plugin;
  /** dedupeCompositionBlocks, keepSceneDuringComposition, stripZeroWidth, tcyAsciiOnly, in this order. */
  compositionRules?: Plugin[];
  search?: Plugin;
  renameHighlight?: Plugin;
  characterHighlight?: Plugin;
}

/** A new editor state for a body text, with an empty undo history. */
export function createEditorState(text: string, slots: EditorPluginSlots = {}, opening: OpeningPages | null = null): EditorState {
  const plugins: (Plugin | undefined)[] = [
    history({ depth: 100, newGroupDelay: 500 }),
    historyKeymap(),
    slots.completion,
    screenplayKeymap(),
    slots.verticalCaret,
    keymap(baseKeymap),
    ...(slots.compositionRules ?? []),
    decorationsPlugin(),
    nameDimPlugin(),
    slots.search,
    slots.renameHighlight,
    slots.characterHighlight,
  ];
  return EditorState.create({
    schema: ScreenplaySchema,
    doc: docFromText(text),
    plugins: plugins.filter((p): p is Plugin => p !== undefined),
    // The page layout places the pages a new script opens at from the start.
    ...({ openingPages: opening } satisfies LayoutConfig),
  });
}
