// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store";
import { ConfirmDialog } from "./ConfirmDialog";
import { DragReorderList, dropTarget, useDragReorder } from "./DragReorderList";
import { createImeGuard } from "./imeGuard";
import { Modal } from "./Modal";

afterEach(cleanup);

const key = (k: string) => fireEvent.keyDown(document, { key: k });

describe("ConfirmDialog", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("ignores Enter until 250 ms have passed, then confirms", () => {
    const onConfirm = vi.fn();
    render(<ConfirmDialog message="消しますか？" onConfirm={onConfirm} onCancel={() => {}} />);
    key("Enter");
    act(() => vi.advanceTimersByTime(249));
    key("Enter");
    expect(onConfirm).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    key("Enter");
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it("restarts the count when given new handlers", () => {
    const onConfirm = vi.fn();
    const { rerender } = render(<ConfirmDialog message="m" onConfirm={() => {}} onCancel={() => {}} />);
    act(() => vi.advanceTimersByTime(300));
    rerender(<ConfirmDialog message="m" onConfirm={onConfirm} onCancel={() => {}} />);
    key("Enter");
    expect(onConfirm).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(250));
    key("Enter");
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it("cancels on Escape and on a press on the veil, not on a press inside the box", () => {
    const onCancel = vi.fn();
    render(<ConfirmDialog message={"一行目\n二行目"} onConfirm={() => {}} onCancel={onCancel} />);
    fireEvent.mouseDown(screen.getByText(/一行目/));
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole("dialog").parentElement!);
    expect(onCancel).toHaveBeenCalledTimes(1);
    key("Escape");
    expect(onCancel).toHaveBeenCalledTimes(2);
  });

  it("shows the default labels in the interface language and the given ones, confirm last", () => {
    appStore.getState().setLangSetting("ja");
    const { rerender } = render(<ConfirmDialog message="m" onConfirm={() => {}} onCancel={() => {}} />);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["いいえ", "はい"]);
    act(() => appStore.getState().setLangSetting("en"));
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["No", "Yes"]);
    rerender(<ConfirmDialog message="m" confirmLabel="復元する" cancelLabel="破棄" onConfirm={() => {}} onCancel={() => {}} />);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["破棄", "復元する"]);
  });
});

/** A dialog with a delete question inside, as the character and snippet dialogs have. */
function DialogWithQuestion({ onClose }: { onClose: () => void }) {
  const [asking, setAsking] = useState(true);
  return (
    <Modal onCancel={onClose} suspended={asking}>
      <p>設定</p>
      {asking && <ConfirmDialog message="削除しますか？" onConfirm={() => setAsking(false)} onCancel={() => setAsking(false)} />}
    </Modal>
  );
}

describe("nested confirmation", () => {
  it("takes Escape and the veil while open; the dialog gets them back afterwards", () => {
    const onClose = vi.fn();
    render(<DialogWithQuestion onClose={onClose} />);
    const outerVeil = screen.getAllByRole("dialog")[0].parentElement!;
    fireEvent.mouseDown(outerVeil);
    expect(onClose).not.toHaveBeenCalled();
    key("Escape");
    expect(screen.queryByText("削除しますか？")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    key("Escape");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("leaves the dialog open when the veil is ignored", () => {
    const onCancel = vi.fn();
    render(
      <Modal onCancel={onCancel} ignoreBackdrop>
        <p>書き出し</p>
      </Modal>,
    );
    fireEvent.mouseDown(screen.getByRole("dialog").parentElement!);
    expect(onCancel).not.toHaveBeenCalled();
    key("Escape");
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});

describe("ImeGuard", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    [{ keyCode: 229 }, true],
    [{ isComposing: true, keyCode: 13 }, true],
    [{ nativeEvent: { isComposing: true } }, true],
    [{ keyCode: 13 }, false],
  ])("judges %j as %s with clear flags", (event, expected) => {
    expect(createImeGuard().isImeKey(event)).toBe(expected);
  });

  it("holds Enter during a composition and in the task that ends it, then lets it through", () => {
    vi.useFakeTimers();
    const guard = createImeGuard();
    const enter = { keyCode: 13, isComposing: false };
    guard.composition.onCompositionStart();
    expect(guard.isImeKey(enter)).toBe(true);
    guard.composition.onCompositionEnd();
    expect(guard.isImeKey(enter)).toBe(true);
    vi.advanceTimersByTime(0);
    expect(guard.isImeKey(enter)).toBe(false);
  });
});

describe("dropTarget", () => {
  const rows = [0, 1, 2].map((i) => ({ top: i * 20, height: 20 }));
  it.each([
    [-5, 0],
    [9, 0],
    [10, 1],
    [29, 1],
    [45, 2],
    [55, 2],
    [500, 2],
  ])("pointer at %d lands on row %d", (y, expected) => {
    expect(dropTarget(rows, y)).toBe(expected);
  });
  it("answers -1 for no rows", () => {
    expect(dropTarget([], 3)).toBe(-1);
  });
});

function Order({ initial, onApply }: { initial: string[]; onApply: (list: string[]) => void }) {
  const reorder = useDragReorder(initial);
  return (
    <>
      <DragReorderList reorder={reorder} itemKey={(s) => s} renderItem={(s) => <span>{s}</span>} />
      <button type="button" onClick={() => onApply(reorder.items)}>
        適用
      </button>
    </>
  );
}

describe("DragReorderList", () => {
  // jsdom has no layout: each row reports its place by its current position in the list.
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const i = this.parentElement ? Array.from(this.parentElement.children).indexOf(this) : 0;
      return { top: i * 20, height: 20, left: 0, width: 100, right: 100, bottom: i * 20 + 20, x: 0, y: i * 20, toJSON() {} } as DOMRect;
    });
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  const rowsText = () => Array.from(document.querySelectorAll("li")).map((li) => li.textContent);

  it.each([
    ["above the first row's midpoint moves it to the top", "C", 2, ["C", "A", "B"]],
    ["below the last row's midpoint moves it to the bottom", "A", 100, ["B", "C", "A"]],
    ["onto its own place changes nothing", "B", 25, ["A", "B", "C"]],
  ])("dragging %s", (_name, label, y, expected) => {
    const applied = vi.fn();
    render(<Order initial={["A", "B", "C"]} onApply={applied} />);
    const row = screen.getByText(label).closest("li")!;
    fireEvent.pointerDown(row, { pointerId: 1, clientY: 0 });
    fireEvent.pointerMove(row, { pointerId: 1, clientY: y });
    fireEvent.pointerUp(row, { pointerId: 1 });
    expect(rowsText()).toEqual(expected.map((s) => `⠿${s}`));
    fireEvent.click(screen.getByText("適用"));
    expect(applied).toHaveBeenCalledWith(expected);
  });

  it("moves step by step through a long drag and stops at release", () => {
    render(<Order initial={["A", "B", "C", "D"]} onApply={() => {}} />);
    const row = screen.getByText("A").closest("li")!;
    fireEvent.pointerDown(row, { pointerId: 1 });
    fireEvent.pointerMove(row, { pointerId: 1, clientY: 25 });
    expect(rowsText()).toEqual(["⠿B", "⠿A", "⠿C", "⠿D"]);
    fireEvent.pointerMove(row, { pointerId: 1, clientY: 35 });
    expect(rowsText()).toEqual(["⠿B", "⠿C", "⠿A", "⠿D"]);
    fireEvent.pointerMove(row, { pointerId: 1, clientY: 75 });
    expect(rowsText()).toEqual(["⠿B", "⠿C", "⠿D", "⠿A"]);
    fireEvent.pointerUp(row, { pointerId: 1 });
    fireEvent.pointerMove(row, { pointerId: 1, clientY: 0 });
    expect(rowsText()).toEqual(["⠿B", "⠿C", "⠿D", "⠿A"]);
  });

  it("never changes a list of one row", () => {
    render(<Order initial={["A"]} onApply={() => {}} />);
    const row = screen.getByText("A").closest("li")!;
    fireEvent.pointerDown(row, { pointerId: 1 });
    fireEvent.pointerMove(row, { pointerId: 1, clientY: -100 });
    fireEvent.pointerMove(row, { pointerId: 1, clientY: 100 });
    expect(rowsText()).toEqual(["⠿A"]);
  });

  it("does not take over later changes of the given list", () => {
    const { rerender } = render(<Order initial={["A", "B"]} onApply={() => {}} />);
    rerender(<Order initial={["X"]} onApply={() => {}} />);
    expect(rowsText()).toEqual(["⠿A", "⠿B"]);
  });
});
