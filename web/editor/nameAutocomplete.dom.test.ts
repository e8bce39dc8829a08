// @vitest-environment jsdom
import { TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { newCastMember } from "../model/records";
import type { SuffixEditorContext } from "../store";
import { build, show, stateOf } from "../testing/pmBuilders";
import { stubLayout } from "../testing/stubLayout";
import {
  autocompleteState,
  type NamePopupHost,
  type SidebarOrder,
  nameAutocomplete,
  nameCandidates,
  nameQueryAt,
  placeNamePopup,
} from "./nameAutocomplete";

beforeAll(stubLayout);

const suffixes = ["（Ｍ）", "（ＯＳ）"];
const noOrder: SidebarOrder = { cast: [], userSuffixes: [], characterOrder: [], sort: { mode: "registration", dir: "asc" } };

describe("nameCandidates", () => {
  const lines = ["d:太郎/やあ", "d:花子（ＯＳ）/はい", "a:次郎が来る。次郎。次郎。", "d:次郎/うん", "d:花子/ええ", "d:|/"];
  const { doc } = build(lines);
  const here = (() => {
    let at = -1;
    doc.forEach((_, offset, i) => {
      if (i === lines.length - 1) at = offset;
    });
    return at;
  })();
  it.each([
    ["registration order, suffixes off, each once", noOrder, ["太郎", "花子", "次郎"]],
    [
      "cast members after the speakers",
      { ...noOrder, cast: [newCastMember("老人"), newCastMember("太郎")] },
      ["太郎", "花子", "次郎", "老人"],
    ],
    ["the most frequent first when sorted by count, descending", { ...noOrder, sort: { mode: "count", dir: "desc" } }, ["次郎", "花子", "太郎"]],
    ["the custom order, unlisted names after", { ...noOrder, sort: { mode: "custom", dir: "asc" }, characterOrder: ["次郎", "花子"] }, ["次郎", "花子", "太郎"]],
    ["registration descending", { ...noOrder, sort: { mode: "registration", dir: "desc" } }, ["次郎", "花子", "太郎"]],
  ] as const)("%s", (_, order, expected) => {
    expect(nameCandidates(doc, suffixes, here, order as SidebarOrder)).toEqual(expected);
  });

  it("does not offer the dialogue's own name", () => {
    const { doc: d } = build(["d:太郎/やあ", "d:花子/はい"]);
    expect(nameCandidates(d, suffixes, 0, noOrder)).toEqual(["花子"]);
  });
});

describe("nameQueryAt", () => {
  it.each([
    [["d:太|郎/やあ"], { query: "太郎", blockOffset: 0 }],
    [["a:x", "d:|/"], { query: "", blockOffset: 3 }],
    [["d:太郎/や|あ"], null],
    [["d:[太郎]/やあ"], null],
    [["a:太|郎"], null],
  ])("%j", (lines, expected) => {
    expect(nameQueryAt(stateOf(lines))).toEqual(expected);
  });
});

describe("placeNamePopup", () => {
  const win = { width: 1000, height: 800 };
  const size = { width: 120, height: 200 };
  it.each([
    ["right of the caret", { left: 300, right: 316, top: 100 }, { left: 322, top: 100 }],
    ["flipped left near the right edge", { left: 900, right: 916, top: 100 }, { left: 774, top: 100 }],
    ["moved up near the bottom", { left: 300, right: 316, top: 700 }, { left: 322, top: 592 }],
    ["kept 8 px from the left and top", { left: 10, right: 890, top: -50 }, { left: 8, top: 8 }],
    ["rounded", { left: 300.4, right: 316.3, top: 99.6 }, { left: 322, top: 100 }],
  ])("%s", (_, caret, expected) => {
    expect(placeNamePopup(caret, size, win)).toEqual(expected);
  });
});

// ---- The popup over a live view ----

let view: EditorView | null = null;
let requests: SuffixEditorContext[] = [];

function mount(lines: string[], order: Partial<SidebarOrder> = {}) {
  requests = [];
  const host: NamePopupHost = {
    order: () => ({ ...noOrder, ...order }),
    openSuffixEditor: (r) => requests.push(r),
  };
  const place = document.createElement("div");
  document.body.appendChild(place);
  view = new EditorView(place, { state: stateOf(lines, [nameAutocomplete(host)]) });
  return view;
}

afterEach(() => {
  view?.destroy();
  view = null;
  document.body.replaceChildren();
});

function key(v: EditorView, k: string, init: KeyboardEventInit = {}): void {
  v.dom.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true, ...init }));
}

function typeText(v: EditorView, text: string): void {
  const { from, to } = v.state.selection;
  v.dispatch(v.state.tr.insertText(text, from, to));
}

const popup = () => document.querySelector<HTMLElement>(".qrl-char-autocomplete");
const shown = () => {
  const p = popup();
  return p && p.style.display !== "none" ? [...p.querySelectorAll(".qrl-char-autocomplete__item")].map((b) => b.textContent) : [];
};
const active = () => popup()?.querySelector(".is-active")?.textContent ?? null;

describe("the popup", () => {
  const many = Array.from({ length: 12 }, (_, i) => `d:人${String(i).padStart(2, "0")}/x`);

  it("shows at most 10 names for an empty name and narrows by prefix as the writer types", () => {
    const v = mount([...many, "d:太郎/x", "d:|/"]);
    expect(shown()).toHaveLength(10);
    expect(shown()[0]).toBe("人00");
    typeText(v, "太");
    expect(shown()).toEqual(["太郎"]);
    typeText(v, "x");
    expect(shown()).toEqual([]);
  });

  it("shows nothing for a name typed with a suffix", () => {
    const v = mount(["d:太郎/x", "d:太郎（Ｍ|）/"]);
    expect(nameQueryAt(v.state)?.query).toBe("太郎（Ｍ）");
    expect(shown()).toEqual([]);
  });

  it.each([
    ["ArrowDown moves on", ["ArrowDown"], "花子", ["d:太郎/a", "d:花子/b", "d:|/"]],
    ["ArrowDown wraps to the first", ["ArrowDown", "ArrowDown"], "太郎", ["d:太郎/a", "d:花子/b", "d:|/"]],
    ["ArrowUp wraps to the last", ["ArrowUp"], "花子", ["d:太郎/a", "d:花子/b", "d:|/"]],
  ])("%s", (_, keys, expected, lines) => {
    const v = mount(lines);
    for (const k of keys) key(v, k);
    expect(active()).toBe(expected);
  });

  it("Enter takes the selected name and puts the caret at the start of the speech", () => {
    const v = mount(["d:太郎/a", "d:花子/b", "d:|/セリフ"]);
    key(v, "ArrowDown");
    key(v, "Enter");
    expect(show(v.state)).toEqual(["d:太郎/a", "d:花子/b", "d:花子/|セリフ"]);
    expect(autocompleteState.open).toBe(false);
  });

  it("ArrowRight opens the suffixes; Enter on 太郎（ＯＳ） writes it; ArrowLeft goes back", () => {
    const v = mount(["d:太郎/a", "d:|/"], { userSuffixes: ["（回想）"] });
    key(v, "ArrowRight");
    const labels = [...popup()!.querySelectorAll(".qrl-char-autocomplete__item")].map((b) => b.textContent);
    expect(labels).toEqual(["太郎（Ｍ）", "太郎（ＯＳ）", "太郎（回想）", "＋カスタム"]);
    expect(popup()!.querySelector(".qrl-char-autocomplete__back")?.textContent).toBe("‹ 太郎");
    // Only the writer's own suffix has a gear.
    expect([...popup()!.querySelectorAll<HTMLElement>(".qrl-char-autocomplete__gear")].map((g) => g.title)).toEqual(["「（回想）」を設定"]);
    key(v, "ArrowLeft");
    expect(shown()).toEqual(["太郎"]);
    key(v, "ArrowRight");
    key(v, "ArrowDown");
    key(v, "Enter");
    expect(show(v.state)).toEqual(["d:太郎/a", "d:太郎（ＯＳ）/|"]);
  });

  it("＋カスタム and the gear ask for the suffix dialog and hide the popup", () => {
    const v = mount(["d:太郎/a", "d:|/"], { userSuffixes: ["（回想）"] });
    key(v, "ArrowRight");
    key(v, "ArrowUp");
    key(v, "Enter");
    expect(requests).toEqual([{ mode: "add" }]);
    expect(autocompleteState.open).toBe(false);
    v.dispatch(v.state.tr); // the next update shows it again
    key(v, "ArrowRight");
    popup()!.querySelector<HTMLElement>(".qrl-char-autocomplete__gear")!.click();
    expect(requests.at(-1)).toEqual({ mode: "edit", suffix: "（回想）" });
  });

  it("Escape keeps it away for that dialogue only", () => {
    const v = mount(["d:太郎/a", "d:|/", "d:/"]);
    key(v, "Escape");
    expect(shown()).toEqual([]);
    typeText(v, "太");
    expect(shown()).toEqual([]);
    // Into the next dialogue's name: offered again, with the name just typed.
    const next = v.state.doc.child(0).nodeSize + v.state.doc.child(1).nodeSize + 2;
    v.dispatch(v.state.tr.setSelection(TextSelectionAt(v, next)));
    expect(shown()).toEqual(["太郎", "太"]);
  });

  it.each([
    ["Control held", { ctrlKey: true }],
    ["Command held", { metaKey: true }],
    ["Option held", { altKey: true }],
    ["during a composition", { isComposing: true }],
    ["key code 229", { keyCode: 229 }],
  ])("leaves keys alone with %s", (_, init) => {
    const v = mount(["d:太郎/a", "d:花子/b", "d:|/"]);
    key(v, "ArrowDown", init);
    expect(active()).toBe("太郎");
  });

  it("leaves keys alone while closed, and hides when the caret leaves the name or the editor loses focus", () => {
    const v = mount(["d:太郎/a", "d:|/x"]);
    expect(shown()).toEqual(["太郎"]);
    v.dom.dispatchEvent(new FocusEvent("blur"));
    expect(shown()).toEqual([]);
    v.dispatch(v.state.tr); // back in the name
    expect(shown()).toEqual(["太郎"]);
    v.dispatch(v.state.tr.setSelection(TextSelectionAt(v, v.state.selection.from + 3)));
    expect(shown()).toEqual([]);
    const before = v.state;
    key(v, "Escape");
    expect(v.state).toBe(before);
  });

  it("is placed beside the caret in the next frame, hidden until then", async () => {
    mount(["d:太郎/a", "d:|/"]);
    expect(popup()!.style.visibility).toBe("hidden");
    await new Promise((r) => requestAnimationFrame(r));
    // The layout stub puts the caret at the origin: the popup keeps 8 px from the window's edges.
    expect([popup()!.style.visibility, popup()!.style.left, popup()!.style.top]).toEqual(["", "8px", "8px"]);
  });

  it("buttons keep the editor's focus on mouse-down", () => {
    mount(["d:太郎/a", "d:|/"]);
    const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    popup()!.querySelector("button")!.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
  });

  it("is removed with the editor", () => {
    const v = mount(["d:太郎/a", "d:|/"]);
    expect(popup()).not.toBeNull();
    v.destroy();
    view = null;
    expect(popup()).toBeNull();
  });
});

function TextSelectionAt(v: EditorView, pos: number) {
  return TextSelection.create(v.state.doc, pos);
}
