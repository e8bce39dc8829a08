// @vitest-environment jsdom
import { TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { show, stateOf } from "../testing/pmBuilders";
import { stubLayout } from "../testing/stubLayout";
import { closeSceneMenu, connectSceneMenu, placeSceneMenu, requestSceneMenu, sceneMenuPosition } from "./sceneMenu";

beforeAll(stubLayout);

describe("placeSceneMenu", () => {
  const win = { width: 1000, height: 800 };
  const size = { width: 150, height: 220 };
  it.each([
    ["left of the number", { left: 500, right: 532, top: 300, bottom: 316 }, { left: 344, top: 300 }],
    ["right of a number near the left edge", { left: 100, right: 132, top: 300, bottom: 316 }, { left: 138, top: 300 }],
    ["right but inside the window when both sides are tight", { left: 100, right: 900, top: 300, bottom: 316 }, { left: 842, top: 300 }],
    ["moved up near the bottom", { left: 500, right: 532, top: 700, bottom: 716 }, { left: 344, top: 572 }],
    ["kept 8 px below the top", { left: 500, right: 532, top: -40, bottom: -24 }, { left: 344, top: 8 }],
  ])("%s", (_, rect, expected) => {
    expect(placeSceneMenu(rect, size, win)).toEqual(expected);
  });
});

let view: EditorView | null = null;
let link: ReturnType<typeof connectSceneMenu> | null = null;
const rect = { left: 500, right: 532, top: 100, bottom: 116 };

function mount(lines: string[]): EditorView {
  const place = document.createElement("div");
  document.body.appendChild(place);
  const v: EditorView = new EditorView(place, {
    state: stateOf(lines),
    dispatchTransaction: (tr) => {
      v.updateState(v.state.apply(tr));
      link?.afterTransaction();
    },
  });
  link = connectSceneMenu(v);
  view = v;
  return v;
}

afterEach(() => {
  link?.disconnect();
  link = null;
  view?.destroy();
  view = null;
  document.body.replaceChildren();
});

const menu = () => document.querySelector<HTMLElement>(".qrl-scene-menu");
const tick = () => new Promise((r) => setTimeout(r, 0));

describe("the scene menu", () => {
  it.each([
    ["normal", "normal-cross", "通常番号・罰点"],
    ["alpha-noframe", "normal-cross", "通常番号・罰点"],
    ["skip", "alpha", "A番号"],
    ["normal-cross", "normal", "通常番号"],
  ])("from %s, choosing %s sets it and closes", (from, to, label) => {
    const v = mount([`a:前|`, `s[${from}]:駅前`]);
    requestSceneMenu(1, rect);
    const items = [...menu()!.querySelectorAll<HTMLButtonElement>(".qrl-scene-menu__item")];
    expect(items.map((b) => b.textContent)).toEqual([
      "通常番号", "A番号", "番号飛ばし", "通常番号・枠なし", "A番号・枠なし", "通常番号・罰点", "A番号・罰点",
    ]);
    expect(menu()!.querySelector(".is-current")!.getAttribute("data-variant")).toBe(from);
    items.find((b) => b.textContent === label)!.click();
    const expected = to === "normal" ? "s:駅前" : `s[${to}]:駅前`;
    expect(show(v.state)).toEqual(["a:前|", expected]);
    expect(menu()).toBeNull();
  });

  it.each([
    ["a line index past the end", 5],
    ["a line that is no scene heading", 0],
    ["a negative index", -1],
  ])("does nothing for %s", (_, index) => {
    mount(["a:前|", "s:駅前"]);
    requestSceneMenu(index, rect);
    expect(menu()).toBeNull();
  });

  it("closes on a press outside from the next tick on, not on the press that opened it", async () => {
    mount(["a:前|", "s:駅前"]);
    requestSceneMenu(1, rect);
    document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(menu()).not.toBeNull();
    await tick();
    menu()!.firstElementChild!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true }));
    expect(menu()).not.toBeNull();
    document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(menu()).toBeNull();
  });

  it("closes when the window or the editor loses the focus", async () => {
    const v = mount(["a:前|", "s:駅前"]);
    requestSceneMenu(1, rect);
    await tick();
    window.dispatchEvent(new FocusEvent("blur"));
    expect(menu()).toBeNull();
    requestSceneMenu(1, rect);
    v.dom.dispatchEvent(new FocusEvent("blur"));
    expect(menu()).toBeNull();
  });

  it("stays for a transaction on its own line and closes when the caret changes line", () => {
    const v = mount(["a:前|", "s:駅前"]);
    v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, 5)));
    requestSceneMenu(1, rect);
    const pos = sceneMenuPosition();
    v.dispatch(v.state.tr.insertText("北", 6));
    expect(sceneMenuPosition()).toBe(pos);
    v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, 1)));
    expect(menu()).toBeNull();
  });

  it("keeps one menu: opening another closes the first", () => {
    mount(["s:一|", "s:二"]);
    requestSceneMenu(0, rect);
    requestSceneMenu(1, rect);
    expect(document.querySelectorAll(".qrl-scene-menu")).toHaveLength(1);
    closeSceneMenu();
  });

  it("empties its slots when the editor goes", () => {
    mount(["a:前|", "s:駅前"]);
    link!.disconnect();
    link = null;
    requestSceneMenu(1, rect);
    expect(menu()).toBeNull();
  });
});
