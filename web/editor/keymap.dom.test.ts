// @vitest-environment jsdom
import { TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { afterEach, describe, expect, it } from "vitest";
import { docToText } from "../manuscript/convert";
import { handleTabKey, installCaptureKeys } from "./keymap";
import { createEditorState } from "./state";
import { show } from "../testing/pmBuilders";

let view: EditorView | null = null;
afterEach(() => {
  view?.destroy();
  view = null;
});

function mount(body: string, from: number, to = from): EditorView {
  const host = document.createElement("div");
  document.body.appendChild(host);
  const state = createEditorState(body);
  view = new EditorView(host, { state: state.apply(state.tr.setSelection(TextSelection.create(state.doc, from, to))) });
  return view;
}

function press(v: EditorView, init: KeyboardEventInit & { keyCode?: number }) {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  if (init.keyCode !== undefined) Object.defineProperty(event, "keyCode", { value: init.keyCode });
  let propagated = false;
  const listener = () => (propagated = true);
  v.dom.parentElement!.addEventListener("keydown", listener);
  v.dom.dispatchEvent(event);
  v.dom.parentElement!.removeEventListener("keydown", listener);
  return { prevented: event.defaultPrevented, propagated };
}

const action = '{"type":"action","text":"abc"}';
const dialog = '{"type":"dialog","text":"はい","character":"太郎"}';

describe("capture-phase keys", () => {
  it.each([
    ["Ctrl+B bolds the range", { code: "KeyB", key: "b", ctrlKey: true }, true, '"marks":["bold"]'],
    ["Cmd+I italicises the range", { code: "KeyI", key: "i", metaKey: true }, true, '"marks":["italic"]'],
    ["Shift+Ctrl+X strikes the range", { code: "KeyX", key: "X", ctrlKey: true, shiftKey: true }, true, '"marks":["strike"]'],
    ["Shift+Ctrl+H sets ASCII horizontal", { code: "KeyH", key: "H", ctrlKey: true, shiftKey: true }, true, '"marks":["tcy"]'],
    ["the physical key counts, not the layout's letter", { code: "KeyU", key: "г", ctrlKey: true }, true, '"marks":["underline"]'],
    ["Option held leaves the key alone", { code: "KeyB", key: "b", ctrlKey: true, altKey: true }, false, '"text":"abc"'],
    ["Ctrl+X without Shift is not strike", { code: "KeyX", key: "x", ctrlKey: true }, false, '"text":"abc"'],
  ])("%s", (_name, init, prevented, written) => {
    const v = mount(action, 1, 3);
    const stop = installCaptureKeys(v);
    expect(press(v, init).prevented).toBe(prevented);
    expect(docToText(v.state.doc)).toContain(written);
    stop();
  });

  it("prevents the default of a format key even when the command is refused", () => {
    const v = mount(dialog, 3, 4);
    const stop = installCaptureKeys(v);
    expect(press(v, { code: "KeyB", key: "b", ctrlKey: true }).prevented).toBe(true);
    expect(docToText(v.state.doc)).toBe(dialog);
    stop();
  });

  it("Tab moves between name and speech and stops there; outside a dialogue or while composing it passes", () => {
    const v = mount(dialog, 3);
    const entered: string[] = [];
    const stop = installCaptureKeys(v, (e) => entered.push(e.key));
    expect(press(v, { key: "Tab" })).toEqual({ prevented: true, propagated: false });
    expect(show(v.state)).toEqual(["d:太郎/|はい"]);
    // While composing the listener leaves Tab to the toolkit.
    const composing = new KeyboardEvent("keydown", { key: "Tab", isComposing: true, cancelable: true });
    expect(handleTabKey(v, composing)).toBe(false);
    const ime = new KeyboardEvent("keydown", { key: "Tab", cancelable: true });
    Object.defineProperty(ime, "keyCode", { value: 229 });
    expect(handleTabKey(v, ime)).toBe(false);
    expect(composing.defaultPrevented || ime.defaultPrevented).toBe(false);
    expect(show(v.state)).toEqual(["d:太郎/|はい"]);
    press(v, { key: "Enter" });
    expect(entered).toEqual(["Enter"]);
    stop();
    expect(press(v, { key: "Tab" }).propagated).toBe(true);
    const plain = mount(action, 2);
    const stop2 = installCaptureKeys(plain);
    expect(press(plain, { key: "Tab" })).toEqual({ prevented: false, propagated: true });
    stop2();
    plain.destroy();
  });
});
