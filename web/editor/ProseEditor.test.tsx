// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { undoDepth } from "prosemirror-history";
import { createRef } from "react";
import type { StoreApi } from "zustand";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { decodeBody, encodeBody, type Block } from "../model/body";
import { createAppStore, type AppStore } from "../store";
import { handlePaste } from "./clipboard";
import { enterCommand } from "./commands";
import { decorationsKey } from "./decorations";
import type { EditorContext } from "./editorContext";
import type { EditorHandle } from "./editorHandle";
import { pageBlockRange } from "../manuscript/layout";
import { ProseEditor } from "./ProseEditor";
import { ScriptEditor } from "./scriptEditor";

// jsdom lays nothing out; the toolkit only needs these to answer.
beforeAll(() => {
  const empty = () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
  Range.prototype.getClientRects = empty;
  Range.prototype.getBoundingClientRect = () => new DOMRect(0, 0, 0, 0);
  Element.prototype.getClientRects = empty;
  document.elementFromPoint = () => null;
});

afterEach(cleanup);

const body = (...blocks: Block[]) => encodeBody(blocks);
const action = (text: string): Block => ({ type: "action", text });
const dialog = (character: string, text: string): Block => ({ type: "dialog", character, text });
const scene = (text: string): Block => ({ type: "scene", text });

interface Mounted {
  handle: ScriptEditor;
  store: StoreApi<AppStore>;
  onChange: ReturnType<typeof vi.fn>;
  onContextChange: ReturnType<typeof vi.fn>;
  container: HTMLElement;
}

function mount(initialText: string): Mounted {
  const store = createAppStore();
  const onChange = vi.fn();
  const onContextChange = vi.fn();
  const ref = createRef<EditorHandle>();
  const { container } = render(
    <div className="qrl-editor-screen">
      <ProseEditor ref={ref} store={store} initialText={initialText} onChange={onChange} onContextChange={onContextChange} />
    </div>,
  );
  return { handle: ref.current as ScriptEditor, store, onChange, onContextChange, container: container.querySelector(".qrl-prose")! };
}

/** Types text at the caret the way the toolkit does. */
function type(m: Mounted, text: string) {
  const view = m.handle.view!;
  act(() => view.dispatch(view.state.tr.insertText(text)));
}

const lines = (m: Mounted) => decodeBody(m.onChange.mock.lastCall?.[0] as string);

describe("ProseEditor", () => {
  it("renders its container with the editable element inside, sized to one page", () => {
    const m = mount(body(action("あ")));
    expect(m.container.querySelector(".ProseMirror")).not.toBeNull();
    expect(m.container.style.width).toBe("602px");
    expect(m.store.getState().docDerived?.pageCount).toBe(1);
    expect(m.onContextChange).toHaveBeenCalledTimes(1);
  });

  it("setText with the empty text gives one empty action line and passes the text on unchanged", () => {
    const m = mount(body(scene("駅"), action("x")));
    act(() => m.handle.setText(""));
    expect(m.onChange).toHaveBeenLastCalledWith("");
    const doc = m.handle.view!.state.doc;
    expect(doc.childCount).toBe(1);
    expect(doc.firstChild!.type.name).toBe("action");
    expect(doc.firstChild!.content.size).toBe(0);
  });

  it("setText starts a new undo history", () => {
    const m = mount(body(action("a")));
    type(m, "b");
    expect(undoDepth(m.handle.view!.state)).toBe(1);
    act(() => m.handle.setText(body(action("新しい"))));
    expect(undoDepth(m.handle.view!.state)).toBe(0);
  });

  it("writes the body text after every change and grows by pages", () => {
    const m = mount(body(action("")));
    type(m, "あ");
    expect(lines(m)).toEqual([action("あ")]);
    // Four lines of 23 columns each fill more than a page of 17 columns.
    act(() => m.handle.setText(body(...Array.from({ length: 4 }, () => action("あ".repeat(23 * 5))))));
    expect(m.store.getState().docDerived?.pageCount).toBe(2);
    expect(m.container.style.width).toBe("1290px");
    expect((m.handle.view!.dom as HTMLElement).style.width).toBe("100%");
  });

  it("leaves the store's derived document alone while pages and scenes stay the same", () => {
    const m = mount(body(scene("駅"), action("あ")));
    const derived = m.store.getState().docDerived;
    expect(derived?.scenes).toHaveLength(1);
    act(() => m.handle.goToBlock(1));
    type(m, "い");
    expect(m.store.getState().docDerived).toBe(derived);
    act(() => m.handle.setLineType("scene"));
    expect(m.store.getState().docDerived).not.toBe(derived);
    expect(m.store.getState().docDerived?.scenes).toHaveLength(2);
  });

  it("moves the scene list after a pause in typing, and a new page or scene at once", async () => {
    const m = mount(body(action("あ"), scene("駅"), action("い")));
    const enter = () => act(() => void enterCommand(m.handle.view!.state, m.handle.view!.dispatch));
    const derived = m.store.getState().docDerived!;
    act(() => m.handle.goToBlock(0));
    // Enter before the scene moves it a line on; the scene list follows once the writer pauses.
    enter();
    expect(m.store.getState().docDerived).toBe(derived);
    await act(() => new Promise((r) => setTimeout(r, 400)));
    expect(m.store.getState().docDerived?.scenes[0].blockIndex).toBe(2);
    // A new page is drawn on paper at once.
    for (let i = 0; i < 40 && m.handle.pageCount === 1; i++) enter();
    expect(m.handle.pageCount).toBe(2);
    expect(m.store.getState().docDerived?.pageCount).toBe(2);
  });

  it("reports the context only when it changes", () => {
    const m = mount(body(action("abc")));
    const count = m.onContextChange.mock.calls.length;
    type(m, "d");
    expect(m.onContextChange.mock.calls.length).toBe(count);
    act(() => m.handle.toggleDecoration("bold"));
    const last = m.onContextChange.mock.lastCall![0] as EditorContext;
    expect(last.marks.bold).toBe(true);
    expect(m.onContextChange.mock.calls.length).toBe(count + 1);
  });

  it("takes its callbacks in their latest form without rebuilding", () => {
    const store = createAppStore();
    const first = vi.fn();
    const second = vi.fn();
    const ref = createRef<EditorHandle>();
    const { rerender } = render(<ProseEditor ref={ref} store={store} initialText="" onChange={first} />);
    const view = (ref.current as ScriptEditor).view;
    rerender(<ProseEditor ref={ref} store={store} initialText="" onChange={second} />);
    expect((ref.current as ScriptEditor).view).toBe(view);
    act(() => view!.dispatch(view!.state.tr.insertText("x")));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it.each([-1, 3, 1.5])("goToBlock(%s) does nothing", (index) => {
    const m = mount(body(action("a"), action("b"), action("c")));
    const before = m.handle.view!.state.selection;
    act(() => m.handle.goToBlock(index));
    expect(m.handle.view!.state.selection.eq(before)).toBe(true);
  });

  it("goToBlock puts the caret at the start of the line's text, a dialogue's name", () => {
    const m = mount(body(action("a"), dialog("太郎", "はい"), action("c")));
    act(() => m.handle.goToBlock(1));
    const { $head, empty } = m.handle.view!.state.selection;
    expect(empty).toBe(true);
    expect($head.parent.type.name).toBe("dialogCharacter");
    expect($head.parentOffset).toBe(0);
  });

  it("renames a character with the store's suffixes kept on each speaker", () => {
    const m = mount(body(dialog("太郎", "a"), dialog("太郎（回想）", "b"), dialog("太郎（ＯＳ）", "c")));
    act(() => m.store.getState().addCharacterSuffix("（回想）"));
    act(() => m.handle.renameCharacter("太郎", "次郎"));
    expect(lines(m).map((b) => b.character)).toEqual(["次郎", "次郎（回想）", "次郎（ＯＳ）"]);
    expect(m.handle.countSuffixUsage("（ＯＳ）")).toBe(1);
  });

  it("pastes plain text as lines of the caret's type, without reading markers", () => {
    const m = mount(body(action("")));
    act(() => m.handle.pastePlain("◯駅\r\n太郎「はい」"));
    expect(lines(m)).toEqual([action("◯駅"), action("太郎「はい」")]);
  });

  it("does nothing before it is mounted", () => {
    const editor = new ScriptEditor(createAppStore(), () => ({ onChange: () => {} }));
    expect(() => {
      editor.setText("x");
      editor.focus();
      editor.toggleDecoration("bold");
      editor.goToBlock(0);
      editor.renameCharacter("a", "b");
      editor.pastePlain("x");
    }).not.toThrow();
    expect(editor.countSuffixUsage("（Ｍ）")).toBe(0);
  });
});

describe("paste", () => {
  function clipboard(data: Record<string, string>): ClipboardEvent {
    return { clipboardData: { getData: (k: string) => data[k] ?? "" } } as unknown as ClipboardEvent;
  }

  it("reads scene marks and dialogue in text from elsewhere", () => {
    const m = mount(body(action("")));
    let handled = false;
    act(() => {
      handled = handlePaste(m.handle.view!, clipboard({ "text/plain": "◯駅前\n太郎「はい」\n雨。" }));
    });
    expect(handled).toBe(true);
    expect(lines(m)).toEqual([scene("駅前"), dialog("太郎", "はい"), action("雨。")]);
  });

  it("leaves the editor's own content and an empty clipboard to the toolkit", () => {
    const m = mount(body(action("")));
    expect(handlePaste(m.handle.view!, clipboard({ "text/html": '<div data-pm-slice="0 0 []">x</div>', "text/plain": "x" }))).toBe(false);
    expect(handlePaste(m.handle.view!, clipboard({}))).toBe(false);
  });
});

describe("viewport range", () => {
  beforeEach(() => {
    vi.restoreAllMocks();
  });

  it("sends the lines of the visible pages and two more on each side", () => {
    // Ten pages of one line each (23 × 17 characters fill a page exactly).
    const m = mount(body(...Array.from({ length: 10 }, () => action("あ".repeat(23 * 17)))));
    const editor = m.handle;
    const width = 688 * 10 - 86;
    expect(m.container.style.width).toBe(`${width}px`);
    // At zoom 0.5 the screen shows pages 5 and 6 (counted from the right).
    const z = 0.5;
    const screen = m.container.closest(".qrl-editor-screen") as HTMLElement;
    const visibleLeft = (width - 7 * 688 + 20) * z;
    const visibleRight = (width - 5 * 688 - 20) * z;
    vi.spyOn(m.container, "offsetWidth", "get").mockReturnValue(width);
    vi.spyOn(m.container, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, width * z, 933 * z));
    vi.spyOn(screen, "getBoundingClientRect").mockReturnValue(new DOMRect(visibleLeft, 0, visibleRight - visibleLeft, 600));
    act(() => editor.updateViewport());
    const doc = editor.view!.state.doc;
    expect(decorationsKey.getState(editor.view!.state)?.vp).toEqual(pageBlockRange(doc, 3, 8));
    expect(pageBlockRange(doc, 3, 8)).toEqual({ lo: 3, hi: 8 });

    // The same range again sends nothing.
    const spy = vi.spyOn(editor.view!, "dispatch");
    act(() => editor.updateViewport());
    expect(spy).not.toHaveBeenCalled();
  });

  it("skips lines outside the range but never the selection's, and a loaded script starts drawn at its first pages", () => {
    const m = mount(body(...Array.from({ length: 10 }, () => action("あ".repeat(23 * 17)))));
    const editor = m.handle;
    const width = 688 * 10 - 86;
    const screen = m.container.closest(".qrl-editor-screen") as HTMLElement;
    vi.spyOn(m.container, "offsetWidth", "get").mockReturnValue(width);
    vi.spyOn(m.container, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, width, 933));
    // Page 5 alone on screen: pages 3 to 7 are drawn.
    vi.spyOn(screen, "getBoundingClientRect").mockReturnValue(new DOMRect(width - 6 * 688 + 20, 0, 600, 600));
    act(() => editor.updateViewport());
    const lineEls = () => Array.from(m.container.querySelectorAll<HTMLElement>(".ProseMirror > .pm-line"));
    const far = () => lineEls().flatMap((el, i) => (el.classList.contains("pm-line--far") ? [i] : []));
    expect(far()).toEqual([0, 1, 2, 9]);
    // Lines after the range and the caret take no room, but for the last, which keeps a column; every
    // other line carries its width: one full page of columns.
    const hidden = () => lineEls().flatMap((el, i) => (el.style.display === "none" ? [i] : []));
    expect(hidden()).toEqual([8]);
    const shown = lineEls().filter((el, i) => el.style.display !== "none" && i < 9);
    expect(shown.every((el) => el.style.getPropertyValue("--qrl-line-w") === "544px")).toBe(true);
    expect(lineEls()[9].style.getPropertyValue("--qrl-line-w")).toBe("32px");
    // The caret sits in line 0 (outside the range): its line is marked as holding the selection.
    const selected = () => lineEls().flatMap((el, i) => (el.classList.contains("pm-line--selection") ? [i] : []));
    expect(selected()).toEqual([0]);
    // The caret sent past the range: the lines before the range take no room of their own, and one
    // box as wide as them and their page gaps stands in their place. The first line stays an empty
    // box of its own.
    const gaps = () => Array.from(m.container.querySelectorAll<HTMLElement>(".ProseMirror > .pm-page-break"));
    const gapsBefore = gaps().filter((g) => g.compareDocumentPosition(lineEls()[2]) & Node.DOCUMENT_POSITION_FOLLOWING);
    act(() => editor.goToBlock(9));
    expect(selected()).toEqual([9]);
    expect(hidden()).toEqual([1, 2]);
    const runs = m.container.querySelectorAll<HTMLElement>(".ProseMirror > .pm-page-run");
    expect(runs).toHaveLength(1);
    // What takes room: line 0, the box, then line 3 and what follows; the gaps the box took in are gone.
    const room = Array.from(m.container.querySelector(".ProseMirror")!.children).filter((el) => (el as HTMLElement).style.display !== "none");
    expect(room.slice(0, 2)).toEqual([lineEls()[0], runs[0]]);
    expect(room.indexOf(lineEls()[3])).toBe(room[2].classList.contains("pm-page-break") ? 3 : 2);
    expect(gapsBefore.some((g) => g.isConnected)).toBe(false);
    const fills = gapsBefore.map((g) => Number(/calc\((\d+) \*/.exec(g.style.width)![1])).reduce((a, b) => a + b, 0);
    expect(runs[0].style.width).toBe(
      `calc(${2 * 544}px + ${fills} * var(--qrl-lh) * var(--qrl-font) + ${gapsBefore.length} * (2 * var(--qrl-pad) + var(--qrl-sheet-gap)))`,
    );

    // It opens at its first page: as many pages as the screen shows (less than one), from the
    // first, and two more.
    act(() => editor.setText(body(...Array.from({ length: 12 }, () => action("い".repeat(23 * 17))))));
    expect(decorationsKey.getState(editor.view!.state)?.vp).toEqual({ lo: 0, hi: 2 });
    expect(hidden()).toEqual([3, 4, 5, 6, 7, 8, 9, 10]);
    expect(far()).toEqual([11]);
  });
});

describe("the viewport after edits", () => {
  afterEach(() => vi.useRealTimers());

  // A key's frame should not also measure the screen and draw the lines coming into range.
  it("follows a key's worth of typing once the writer pauses, at most half a second late, and a paste at once", () => {
    vi.useFakeTimers();
    const m = mount(body(...Array.from({ length: 10 }, () => action("あ".repeat(40)))));
    const asked = vi.spyOn(m.handle, "scheduleViewport");
    type(m, "い");
    expect(asked).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(160));
    expect(asked).toHaveBeenCalledTimes(1);

    // A key every 100 ms never pauses: the update still comes within half a second.
    asked.mockClear();
    for (let i = 0; i < 5; i++) {
      type(m, "う");
      act(() => vi.advanceTimersByTime(100));
    }
    expect(asked).not.toHaveBeenCalled();
    type(m, "え");
    expect(asked).toHaveBeenCalledTimes(1);

    asked.mockClear();
    act(() => vi.advanceTimersByTime(1000));
    asked.mockClear();
    const view = m.handle.view!;
    // Three lines at once, as a paste of lines gives them.
    const at = view.state.selection.from;
    act(() => view.dispatch(view.state.tr.split(at).split(at).split(at)));
    expect(asked).toHaveBeenCalledTimes(1);
  });
});

describe("rebuild request", () => {
  it("rebuilds the page layout without touching the document", () => {
    const m = mount(body(action("あ")));
    const before = m.handle.view!.state;
    const onChange = m.onChange.mock.calls.length;
    act(() => m.handle.requestRebuild());
    const after = m.handle.view!.state;
    expect(after.doc).toBe(before.doc);
    expect(decorationsKey.getState(after)).not.toBe(decorationsKey.getState(before));
    expect(m.onChange.mock.calls.length).toBe(onChange);
  });
});
