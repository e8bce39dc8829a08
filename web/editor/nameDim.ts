// While a speaker name is being edited its speech is dimmed, so the writer sees which part the caret is in.

import { type EditorState, Plugin, PluginKey } from "prosemirror-state";
import { Decoration, DecorationSet } from "prosemirror-view";
import { addLines } from "./decorationSetInternals";

export const nameDimKey = new PluginKey<DecorationSet>("qrl-name-edit-dim");

function dimSet(state: EditorState): DecorationSet {
  const $head = state.selection.$head;
  if ($head.depth < 2 || $head.parent.type.name !== "dialogCharacter") return DecorationSet.empty;
  const dialog = $head.node(1);
  const offset = $head.before(1);
  const speechFrom = offset + 1 + dialog.child(0).nodeSize;
  const dim = Decoration.node(speechFrom, speechFrom + dialog.child(1).nodeSize, { class: "pm-dialog-body--dim" });
  // Built for the one line: the toolkit's own create walks every line of the script, on each key
  // typed in a name.
  return addLines(DecorationSet.empty, state.doc, [{ node: dialog, offset, decos: [dim] }]);
}

/** The speech-dimming plugin, key "qrl-name-edit-dim". */
export function nameDimPlugin(): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key: nameDimKey,
    state: {
      init: (_config, state) => dimSet(state),
      apply: (tr, prev, _old, state) => (tr.selectionSet || tr.docChanged ? dimSet(state) : prev),
    },
    props: {
      decorations: (state) => nameDimKey.getState(state),
    },
  });
}
