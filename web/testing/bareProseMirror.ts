// A bare ProseMirror holding the sample script: paragraphs only, and the base key bindings typing needs.

import { baseKeymap } from "prosemirror-commands";
import { keymap } from "prosemirror-keymap";
import { Schema } from "prosemirror-model";
import { EditorState, TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { createWheelThroughPages } from "../app/hooks/useWheelThroughPages";
import { setUpBarePage } from "./barePage";
import { sampleLines, settle } from "./keyBench";

const takeKeyTimes = setUpBarePage();

const schema = new Schema({
  nodes: {
    doc: { content: "paragraph+" },
    paragraph: { content: "text*", parseDOM: [{ tag: "p" }], toDOM: () => ["p", 0] },
    text: {},
  },
});

function stateOf(lines: string[]): EditorState {
  const doc = schema.node(
    "doc",
    null,
    lines.map((t) => schema.node("paragraph", null, t ? [schema.text(t)] : [])),
  );
  return EditorState.create({ doc, plugins: [keymap(baseKeymap)] });
}

const view = new EditorView(document.getElementById("editor"), {
  state: stateOf([""]),
  attributes: { class: "bare-editor", spellcheck: "false" },
});

// The program's own wheel handling, so a wheel turned over both scrolls them alike.
const scroller = document.getElementById("scroller")!;
scroller.addEventListener("wheel", createWheelThroughPages(scroller).onWheel, { passive: false });

window.__qrlKeyBench = {
  async load(pages) {
    view.updateState(stateOf(sampleLines(pages)));
    await settle();
    return view.state.doc.childCount;
  },
  async caret(line, offset) {
    const doc = view.state.doc;
    if (line < 0 || line >= doc.childCount || doc.child(line).content.size < offset) throw new Error(`no point ${offset} in line ${line}`);
    let pos = 1;
    for (let i = 0; i < line; i++) pos += doc.child(i).nodeSize;
    view.focus();
    view.dispatch(view.state.tr.setSelection(TextSelection.create(doc, pos + offset)).scrollIntoView());
    view.domAtPos(pos).node.parentElement?.scrollIntoView({ block: "center", inline: "center" });
    await settle();
  },
  lineText: (line) => view.state.doc.child(line).textContent,
  lineCount: () => view.state.doc.childCount,
  takeKeyTimes,
};
