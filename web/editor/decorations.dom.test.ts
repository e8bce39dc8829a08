// @vitest-environment jsdom
import { TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { encodeBody } from "../model/body";
import { enterCommand } from "./commands";
import { docToText } from "../manuscript/convert";
import { decorationsKey } from "./decorations";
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
      if (vp) fresh.dispatch(fresh.state.tr.setMeta(decorationsKey, vp));
      expect(view.dom.innerHTML).toBe(fresh.dom.innerHTML);
      // No widget element is shown twice.
      const widgets = [...view.dom.querySelectorAll(".ProseMirror-widget")];
      expect(new Set(widgets).size).toBe(widgets.length);
    }
  });
});
