// @vitest-environment jsdom
import { joinBackward } from "prosemirror-commands";
import { Fragment, Slice } from "prosemirror-model";
import { EditorState, TextSelection } from "prosemirror-state";
import { Decoration, DecorationSet, EditorView } from "prosemirror-view";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { encodeBody, type Block } from "../model/body";
import { enterCommand } from "./commands";
import { decorationsKey } from "./decorations";
import { lineViewSet } from "./decorationSetInternals";
import { lineNodeViews } from "./lineViews";
import { createEditorState } from "./state";
import { fastLineUpdates } from "./topLevelUpdates";
import { stubLayout } from "../testing/stubLayout";

const views: EditorView[] = [];

beforeAll(stubLayout);

afterEach(() => {
  while (views.length) views.pop()!.destroy();
});

// A seeded generator, so a failing sequence can be replayed.
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function script(lines: number): string {
  const blocks: Block[] = Array.from({ length: lines }, (_, i): Block => {
    const text = "あいうえおかきくけこ".repeat(1 + (i % 7)) + (i % 5 === 0 ? "12" : "");
    if (i % 9 === 0) return { type: "scene", text: `場所${i}` };
    if (i % 3 === 1) return { type: "dialog", character: "太郎", text };
    return { type: "action", text: i % 11 === 0 ? "" : text };
  });
  return encodeBody(blocks);
}

function mount(body: string, fast: boolean): EditorView {
  const host = document.createElement("div");
  document.body.appendChild(host);
  const view = new EditorView(host, { state: createEditorState(body), nodeViews: lineNodeViews });
  if (fast) expect(fastLineUpdates(view)).toBe(true);
  views.push(view);
  return view;
}

interface DescLike {
  node?: { eq(o: unknown): boolean };
  dom: Node;
  children: DescLike[];
}

/** The view's HTML with classes and style declarations in a fixed order, which updating an element in place does not keep. */
function html(view: EditorView): string {
  const copy = view.dom.cloneNode(true) as HTMLElement;
  for (const el of [copy, ...copy.querySelectorAll("*")]) {
    const cls = el.getAttribute("class");
    if (cls) el.setAttribute("class", cls.split(/\s+/).filter(Boolean).sort().join(" "));
    const style = el.getAttribute("style");
    if (style) el.setAttribute("style", style.split(";").map((d) => d.trim()).filter(Boolean).sort().join("; "));
  }
  return copy.innerHTML;
}

/** The view as drawn from scratch, and its descriptions standing for the document, in DOM order. */
function expectDrawnAsNew(view: EditorView, step: string) {
  const fresh = new EditorView(document.body.appendChild(document.createElement("div")), { state: view.state, nodeViews: lineNodeViews });
  views.push(fresh);
  expect(html(view), step).toBe(html(fresh));
  const descs = (view as unknown as { docView: DescLike }).docView.children;
  expect(
    descs.map((d) => d.dom),
    step,
  ).toEqual(Array.from(view.dom.childNodes));
  const lines = descs.filter((d) => d.node);
  expect(lines.length, step).toBe(view.state.doc.childCount);
  lines.forEach((d, i) => expect(d.node!.eq(view.state.doc.child(i)), `${step}: line ${i}`).toBe(true));
}

function lineStart(view: EditorView, i: number): number {
  let off = 0;
  for (let k = 0; k < i; k++) off += view.state.doc.child(k).nodeSize;
  return off;
}

type Step = (view: EditorView, r: () => number) => string;

const pick = (r: () => number, n: number) => Math.floor(r() * n);

function textPos(view: EditorView, r: () => number): number {
  const doc = view.state.doc;
  for (;;) {
    const pos = 1 + pick(r, doc.content.size - 1);
    if (doc.resolve(pos).parent.inlineContent) return pos;
  }
}

const steps: Step[] = [
  (v, r) => {
    const pos = textPos(v, r);
    v.dispatch(v.state.tr.insertText(r() < 0.3 ? "34" : "さ", pos));
    return `type at ${pos}`;
  },
  (v, r) => {
    const pos = textPos(v, r);
    v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, pos)));
    enterCommand(v.state, v.dispatch);
    return `Enter at ${pos}`;
  },
  (v, r) => {
    const line = 1 + pick(r, v.state.doc.childCount - 1);
    const pos = lineStart(v, line) + (v.state.doc.child(line).type.name === "dialog" ? 2 : 1);
    v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, pos)));
    joinBackward(v.state, v.dispatch, v);
    return `Backspace at the start of line ${line}`;
  },
  (v, r) => {
    const a = textPos(v, r);
    const b = textPos(v, r);
    if (a === b) return "nothing";
    v.dispatch(v.state.tr.delete(Math.min(a, b), Math.max(a, b)));
    return `delete ${a}–${b}`;
  },
  (v, r) => {
    const at = lineStart(v, pick(r, v.state.doc.childCount + 1));
    const lines = Array.from({ length: 1 + pick(r, 30) }, (_, i) => v.state.schema.nodes.action.create(null, v.state.schema.text("貼" + i)));
    v.dispatch(v.state.tr.replace(at, at, new Slice(Fragment.from(lines), 0, 0)));
    return `paste ${lines.length} lines at ${at}`;
  },
  (v, r) => {
    const lo = pick(r, v.state.doc.childCount);
    v.dispatch(v.state.tr.setMeta(decorationsKey, { lo, hi: Math.min(v.state.doc.childCount - 1, lo + pick(r, 20)) }));
    return `viewport from line ${lo}`;
  },
  (v, r) => {
    const pos = textPos(v, r);
    v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, pos)));
    return `caret to ${pos}`;
  },
  (v) => {
    v.dispatch(v.state.tr.setMeta(decorationsKey, { flush: 40 }));
    return "flush";
  },
  (v, r) => {
    // Typed into the page: the text changes in the DOM first and the view reads it back.
    const walker = document.createTreeWalker(v.dom, NodeFilter.SHOW_TEXT);
    const texts: Text[] = [];
    for (let t = walker.nextNode(); t; t = walker.nextNode()) if (!(t.parentElement?.closest(".ProseMirror-widget"))) texts.push(t as Text);
    if (!texts.length) return "nothing";
    const text = texts[pick(r, texts.length)];
    const before = v.state.doc;
    text.data = text.data.slice(0, 1) + "ぬ" + text.data.slice(1);
    (v as unknown as { domObserver: { flush(): void } }).domObserver.flush();
    expect(v.state.doc.eq(before), "the typed character reached the document").toBe(false);
    return "typed into the DOM";
  },
];

describe("lines updated by the part that changed", () => {
  // Each step draws a fresh view of the script to compare with: seconds of work in the DOM stand-in.
  it.each([1, 2, 3, 4, 5, 6])(
    "draws what a new view draws through random edits (seed %i)",
    (seed) => {
      const r = random(seed);
      const view = mount(script(120), true);
      view.dispatch(view.state.tr.setMeta(decorationsKey, { lo: 10, hi: 30 }));
      expectDrawnAsNew(view, "start");
      for (let n = 0; n < 60; n++) {
        const step = steps[pick(r, steps.length)](view, r);
        expectDrawnAsNew(view, `${n}: ${step}`);
      }
    },
    30_000,
  );

  it("asks only the lines near a keystroke whether they changed", () => {
    const view = mount(script(300), true);
    const probe = mount(script(300), false);
    for (const v of [view, probe]) v.dispatch(v.state.tr.setMeta(decorationsKey, { lo: 0, hi: 20 }));
    const line = (v: EditorView) => (v as unknown as { docView: { children: { node?: unknown }[] } }).docView.children.find((d) => d.node)!;
    const proto = Object.getPrototypeOf(line(view)) as { matchesNode: (...a: unknown[]) => boolean };
    const matchesNode = proto.matchesNode;
    let asked = 0;
    proto.matchesNode = function (...a: unknown[]) {
      asked++;
      return matchesNode.apply(this, a);
    };
    try {
      const counts = [view, probe].map((v) => {
        asked = 0;
        const pos = lineStart(v, 5) + 3;
        v.dispatch(v.state.tr.insertText("さ", pos));
        return asked;
      });
      // The toolkit's own walk asks every line; the edit here touches one.
      expect(counts[1]).toBeGreaterThan(250);
      expect(counts[0]).toBeLessThan(10);
      expectDrawnAsNew(view, "after the keystroke");
    } finally {
      proto.matchesNode = matchesNode;
    }
  });

  it("redraws widgets and line decorations that change between unchanged lines", () => {
    const doc = createEditorState(script(12)).doc;
    const starts: number[] = [];
    doc.forEach((_l, off) => starts.push(off));
    const end = (i: number) => starts[i] + doc.child(i).nodeSize;
    const widget = (pos: number, key: string, side = 0) =>
      Decoration.widget(pos, () => Object.assign(document.createElement("hr"), { title: key }), { key, side });
    const sized = (i: number, cls: string) => Decoration.node(starts[i], end(i), { class: cls });
    const sets: [string, Decoration[]][] = [
      ["a widget and a class", [widget(starts[3], "a"), sized(5, "x"), sized(6, "y")]],
      ["the widget replaced", [widget(starts[3], "b"), sized(5, "x"), sized(6, "y")]],
      ["the class moved, a widget at the end", [sized(6, "x"), widget(doc.content.size, "e")]],
      ["two widgets at one place, by side", [widget(starts[4], "late", 1), widget(starts[4], "early", -1), sized(6, "x"), widget(doc.content.size, "e")]],
      ["new ones there, by side", [widget(starts[4], "p", 1), widget(starts[4], "q", -1), sized(6, "x"), widget(doc.content.size, "e")]],
      ["a widget at the start", [widget(0, "s"), sized(0, "x"), sized(11, "z")]],
    ];
    const state = EditorState.create({ doc });
    const draw = (decos: Decoration[]) => () => lineViewSet(DecorationSet.create(doc, decos));
    const view = new EditorView(document.body.appendChild(document.createElement("div")), { state, nodeViews: lineNodeViews, decorations: draw([]) });
    views.push(view);
    expect(fastLineUpdates(view)).toBe(true);
    for (const [name, decos] of sets) {
      view.setProps({ decorations: draw(decos) });
      const fresh = new EditorView(document.body.appendChild(document.createElement("div")), { state, nodeViews: lineNodeViews, decorations: draw(decos) });
      views.push(fresh);
      expect(html(view), name).toBe(html(fresh));
    }
  });

  it.each([
    ["Enter", (v: EditorView, at: number) => {
      v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, at + 3)));
      return enterCommand(v.state, v.dispatch);
    }],
    ["Backspace", (v: EditorView, at: number) => {
      v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, at + 1)));
      return joinBackward(v.state, v.dispatch, v);
    }],
  ])("%s keeps every other line's element showing its own text", (_name, edit) => {
    const view = mount(script(120), true);
    view.dispatch(view.state.tr.setMeta(decorationsKey, { lo: 0, hi: 80 }));
    const els = () => Array.from(view.dom.children).filter((el) => el.classList.contains("pm-line"));
    // A line's own text, without the breaks and spaces the layout puts in it.
    const own = (el: Element) => {
      const copy = el.cloneNode(true) as Element;
      copy.querySelectorAll(".ProseMirror-widget").forEach((w) => w.remove());
      return copy.textContent;
    };
    const texts = new Map(els().map((el) => [el, own(el)]));
    // Line 12 is an action line; the edit touches it and, for a join, line 11.
    expect(view.state.doc.child(12).type.name).toBe("action");
    expect(edit(view, lineStart(view, 12))).toBe(true);
    const changed = els().filter((el) => texts.has(el) && texts.get(el) !== own(el));
    expect(changed.length).toBeLessThanOrEqual(1);
    expectDrawnAsNew(view, "after the edit");
  });
});
