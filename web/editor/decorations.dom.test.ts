// @vitest-environment jsdom
import { EditorState, Plugin, TextSelection } from "prosemirror-state";
import { Decoration, DecorationSet, EditorView } from "prosemirror-view";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { encodeBody } from "../model/body";
import { enterCommand } from "./commands";
import { docToText } from "../manuscript/convert";
import { decorationsKey } from "./decorations";
import { lineViewSet } from "./decorationSetInternals";
import { createEditorState } from "./state";
import { stubLayout } from "../testing/stubLayout";

const fw = (n: number) => "あ".repeat(n);
const views: EditorView[] = [];

beforeAll(stubLayout);

afterEach(() => {
  while (views.length) views.pop()!.destroy();
});

function mount(body: string): EditorView {
  const host = document.createElement("div");
  document.body.appendChild(host);
  const view = new EditorView(host, { state: createEditorState(body) });
  views.push(view);
  return view;
}

const body = encodeBody([
  { type: "action", text: fw(60) },
  { type: "dialog", character: "太", text: fw(30) },
  { type: "scene", text: "" },
  { type: "action", text: fw(23 * 10) },
  { type: "scene", text: fw(40), variant: "alpha" },
]);

describe("layout widgets in the view", () => {
  it("draws breaks, spacers and name spaces as non-editable widgets", () => {
    const view = mount(body);
    const dom = view.dom;
    expect(dom.querySelectorAll(".pm-col-break").length).toBe(2 + 1 + 9 + 1);
    const spacer = dom.querySelector(".pm-page-break") as HTMLElement;
    expect(spacer.style.width).toBe("calc(1 * var(--qrl-lh) * var(--qrl-font) + 2 * var(--qrl-pad) + var(--qrl-sheet-gap))");
    expect(spacer.parentElement).toBe(dom);
    expect([...dom.querySelectorAll(".pm-name-space")].map((e) => e.textContent)).toEqual(["\u3000", "\u3000"]);
    for (const el of dom.querySelectorAll(".pm-col-break, .pm-page-break, .pm-name-space")) {
      if (el.classList.contains("pm-page-break--mid")) continue;
      expect(el.getAttribute("contenteditable")).toBe("false");
      expect(el.classList.contains("ProseMirror-widget")).toBe(true);
    }
    expect(dom.querySelector(".pm-scene-empty")).not.toBeNull();
  });

  it("stays equal to a freshly mounted view through edits", () => {
    const view = mount(body);
    const edits: ((v: EditorView) => void)[] = [
      (v) => v.dispatch(v.state.tr.insertText(fw(5), 3)),
      (v) => v.dispatch(v.state.tr.insertText("12", 70)),
      (v) => {
        v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, 20)));
        enterCommand(v.state, v.dispatch);
      },
      (v) => v.dispatch(v.state.tr.delete(2, 30)),
      (v) => v.dispatch(v.state.tr.setMeta(decorationsKey, { lo: 0, hi: 1 })),
      (v) => v.dispatch(v.state.tr.insertText(fw(40), v.state.doc.content.size - 2)),
    ];
    for (const edit of edits) {
      edit(view);
      const fresh = mount(docToText(view.state.doc));
      const vp = decorationsKey.getState(view.state)!.vp;
      const { anchor, head } = view.state.selection;
      const tr = fresh.state.tr.setSelection(TextSelection.create(fresh.state.doc, anchor, head));
      fresh.dispatch(vp ? tr.setMeta(decorationsKey, vp) : tr);
      expect(view.dom.innerHTML).toBe(fresh.dom.innerHTML);
      // No widget element is shown twice.
      const widgets = [...view.dom.querySelectorAll(".ProseMirror-widget")];
      expect(new Set(widgets).size).toBe(widgets.length);
    }
  });
});

describe("the selection's lines held in the layout's own set", () => {
  // Two sources drawn by the toolkit itself are the reference the one merged set must equal.
  it("draws every line as the toolkit's merge of the two sources does", () => {
    const state = EditorState.create({ doc: createEditorState(body).doc });
    const doc = state.doc;
    const starts: number[] = [];
    doc.forEach((_line, offset) => starts.push(offset));
    const end = (i: number) => starts[i] + doc.child(i).nodeSize;
    const layout = DecorationSet.create(doc, [
      ...starts.map((s, i) => Decoration.node(s, end(i), { class: "sized" })),
      Decoration.widget(starts[2], () => document.createElement("hr"), { key: "gap" }),
      Decoration.inline(starts[1] + 3, starts[1] + 6, { class: "mark" }),
    ]);
    const cases: [string, Decoration[]][] = [
      ["no selection lines", []],
      ["one line", [Decoration.node(starts[1], end(1), { class: "selected" })]],
      ["the line with a widget before it, and the last", [Decoration.node(starts[2], end(2), { class: "selected" }), Decoration.node(starts[4], end(4), { class: "selected" })]],
    ];
    for (const [name, lines] of cases) {
      const host = () => document.body.appendChild(document.createElement("div"));
      const merged = new EditorView(host(), { state, decorations: () => lineViewSet(layout, lines) });
      const second = new Plugin({ props: { decorations: () => DecorationSet.create(doc, lines) } });
      const two = new EditorView(host(), { state, decorations: () => layout, plugins: [second] });
      views.push(merged, two);
      expect(merged.dom.innerHTML, name).toBe(two.dom.innerHTML);
      expect(lineViewSet(layout, lines.map((d) => Decoration.node(d.from, d.to, { class: "selected" }))), name).toBe(lineViewSet(layout, lines));
    }
  });
});
