// @vitest-environment jsdom
import { TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { encodeBody, type Block } from "../model/body";
import { docToText } from "../manuscript/convert";
import { decorationsKey } from "./decorations";
import { lineNodeViews } from "./lineViews";
import { createEditorState } from "./state";
import { stubLayout } from "../testing/stubLayout";

const views: EditorView[] = [];

beforeAll(stubLayout);

afterEach(() => {
  while (views.length) views.pop()!.destroy();
});

// Twelve lines; line 5 holds a reading, so it has no size to keep.
const blocks: Block[] = Array.from({ length: 12 }, (_, i): Block =>
  i % 3 === 0 ? { type: "scene", text: `場所${i}` } : i % 3 === 1 ? { type: "action", text: `動き${i}` } : { type: "dialog", character: "太郎", text: `台詞${i}` },
);
blocks[5].runs = [{ text: "台詞", ruby: "せりふ" }, { text: "5" }];
const body = encodeBody(blocks);

function mount(): EditorView {
  const host = document.createElement("div");
  document.body.appendChild(host);
  const view = new EditorView(host, { state: createEditorState(body), nodeViews: lineNodeViews });
  views.push(view);
  return view;
}

function lineStart(view: EditorView, i: number): number {
  let offset = 0;
  for (let k = 0; k < i; k++) offset += view.state.doc.child(k).nodeSize;
  return offset;
}

const lines = (view: EditorView) => Array.from(view.dom.children).filter((el) => el.classList.contains("pm-line")) as HTMLElement[];
const hidden = (view: EditorView) => lines(view).flatMap((el, i) => (el.style.display === "none" ? [i] : []));
const empty = (view: EditorView) => lines(view).flatMap((el, i) => (el.classList.contains("pm-line--placeholder") ? [i] : []));

describe("lines far from the screen", () => {
  it("are drawn as empty boxes until the screen or the selection reaches them", () => {
    const view = mount();
    // Before the first viewport report every line is drawn.
    expect(empty(view)).toEqual([]);

    // Lines after the screen and the caret take no room at all, the one with a reading too; the last
    // line stays an empty box of one column, so the engine's editing finds the end of the script.
    view.dispatch(view.state.tr.setMeta(decorationsKey, { lo: 0, hi: 2 }));
    expect(empty(view)).toEqual([3, 4, 5, 6, 7, 8, 9, 10, 11]);
    expect(hidden(view)).toEqual([3, 4, 5, 6, 7, 8, 9, 10]);
    expect(lines(view)[11].style.width).toBe("32px");
    expect(lines(view)[1].textContent).toBe("動き1");

    // The caret sent to a far line brings its text; the lines before it are empty boxes of their
    // width, so it stands where it belongs, and those after it still take no room.
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, lineStart(view, 7) + 2)));
    expect(empty(view)).toEqual([3, 4, 6, 8, 9, 10, 11]);
    expect(hidden(view)).toEqual([8, 9, 10]);
    for (const i of [3, 4, 6]) {
      const el = lines(view)[i];
      expect(el.textContent).toBe("");
      expect(el.classList.contains("pm-line--far")).toBe(true);
      // Drawn at the width the layout gives the line.
      expect(el.style.getPropertyValue("--qrl-line-w")).toMatch(/^[1-9]\d*px$/);
      expect(el.style.width).toBe(el.style.getPropertyValue("--qrl-line-w"));
    }
    expect(lines(view)[5].textContent).toContain("台詞");
    expect(lines(view)[7].textContent).toBe("動き7");

    // Scrolling on: the lines left behind before the caret take no room of their own; a box for each
    // run of them keeps their width, and the line with a reading is drawn in full between the runs.
    // Those reached are drawn with their names.
    view.dispatch(view.state.tr.setMeta(decorationsKey, { lo: 8, hi: 11 }));
    expect(empty(view)).toEqual([0, 1, 2, 3, 4, 6]);
    expect(hidden(view)).toEqual([1, 2, 3, 4, 6]);
    const order = Array.from(view.dom.children).flatMap((el): (string | number)[] =>
      el.classList.contains("pm-page-run") ? ["run"] : el.classList.contains("pm-line") && (el as HTMLElement).style.display !== "none" ? [lines(view).indexOf(el as HTMLElement)] : [],
    );
    // The first line stays an empty box of its own (see the layout).
    expect(order).toEqual([0, "run", 5, "run", 7, 8, 9, 10, 11]);
    expect(lines(view)[5].textContent).toContain("台詞");
    expect(lines(view)[11].textContent).toContain("台詞11");
    expect(lines(view)[8].querySelector(".pm-name-space")).not.toBeNull();
  });

  it("keep the text of edits made in them while empty", () => {
    const view = mount();
    // Line 4 lies before the screen: an empty box of its width.
    view.dispatch(view.state.tr.setMeta(decorationsKey, { lo: 6, hi: 11 }));
    const before = parseFloat(lines(view)[4].style.width);
    view.dispatch(view.state.tr.insertText("足す".repeat(30), lineStart(view, 4) + 1));
    expect(empty(view)).toContain(4);
    // The line took more columns: its box widens with it.
    expect(parseFloat(lines(view)[4].style.width)).toBeGreaterThan(before);
    expect(lines(view)[4].style.width).toBe(lines(view)[4].style.getPropertyValue("--qrl-line-w"));
    expect(docToText(view.state.doc)).toBe(body.replace("動き4", "足す".repeat(30) + "動き4"));
    view.dispatch(view.state.tr.setMeta(decorationsKey, { lo: 0, hi: 11 }));
    expect(empty(view)).toEqual([]);
    expect(lines(view)[4].textContent!.replace(/\n/g, "")).toBe("足す".repeat(30) + "動き4");
  });
});
