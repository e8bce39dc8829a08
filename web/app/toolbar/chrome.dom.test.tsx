// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultEditorContext, type EditorContext } from "../../editor/editorContext";
import { appStore } from "../../store";
import { RubyDialog } from "../dialogs/RubyDialog";
import { SuffixDialog } from "../dialogs/SuffixDialog";
import { StatusBar } from "../statusbar/StatusBar";
import { TooltipLayer } from "../TooltipLayer";
import { EditorToolbar, openColorMenuEvent, type EditorToolbarProps } from "./EditorToolbar";

afterEach(cleanup);
beforeEach(() => appStore.getState().setLangSetting("ja"));

function toolbar(ctx: Partial<EditorContext>, patch: Partial<EditorToolbarProps> = {}) {
  const props: EditorToolbarProps = {
    ctx: { ...defaultEditorContext, ...ctx, marks: { ...defaultEditorContext.marks, ...ctx.marks } },
    title: "",
    coverMode: false,
    tableMode: false,
    onSetTitle: vi.fn(),
    onToggleDecoration: vi.fn(),
    onSetLineType: vi.fn(),
    onSetColor: vi.fn(),
    onClearColor: vi.fn(),
    onRuby: vi.fn(),
    ...patch,
  };
  render(<EditorToolbar {...props} />);
  return props;
}

const pressed = (name: string) => screen.getByRole("button", { name }).getAttribute("aria-pressed");

describe("EditorToolbar", () => {
  it("shows the caret's line type and marks, and greys out ruby without a selection", () => {
    toolbar({ lineType: "dialog", marks: { bold: true, italic: false, underline: false, strike: true } });
    expect(pressed("セリフ")).toBe("true");
    expect(pressed("ト書き")).toBe("false");
    expect(pressed("太字 (⌘B)")).toBe("true");
    expect(pressed("斜体 (⌘I)")).toBe("false");
    expect(pressed("打ち消し線 (⇧⌘X)")).toBe("true");
    expect(screen.getByRole("button", { name: "ルビ" })).toHaveProperty("disabled", true);
  });

  it("keeps the editor's focus on mouse-down of every formatting control but the settings button", () => {
    const props = toolbar({ lineType: "scene", hasSelection: true }, { onOpenProjectSettings: vi.fn() });
    for (const name of ["シーン", "太字 (⌘B)", "文字色を変える", "ルビ"]) {
      const b = screen.getByRole("button", { name });
      expect(fireEvent.mouseDown(b), name).toBe(false);
    }
    expect(fireEvent.mouseDown(screen.getByRole("button", { name: "プロジェクト設定" }))).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "太字 (⌘B)" }));
    fireEvent.click(screen.getByRole("button", { name: "ルビ" }));
    fireEvent.click(screen.getByRole("button", { name: "シーン" }));
    expect(props.onToggleDecoration).toHaveBeenCalledWith("bold");
    expect(props.onRuby).toHaveBeenCalledOnce();
    expect(props.onSetLineType).toHaveBeenCalledWith("scene");
  });

  it("opens the colour menu on the window event, colours and closes; names read in English there", () => {
    appStore.getState().setLangSetting("en");
    const props = toolbar({});
    expect(screen.queryByRole("menu")).toBeNull();
    act(() => void window.dispatchEvent(new Event(openColorMenuEvent)));
    const names = screen.getAllByRole("menuitem").map((b) => b.textContent);
    expect(names.slice(0, 5)).toEqual(["Yellow", "Red", "Blue", "Green", "Gray"]);
    fireEvent.click(screen.getByRole("menuitem", { name: "Red" }));
    expect(props.onSetColor).toHaveBeenCalledWith("#e02424");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("shows only the settings button and a caption in the cast-sheet view, and no title field in the cover view", () => {
    toolbar({}, { tableMode: true });
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.queryByRole("button", { name: "太字 (⌘B)" })).toBeNull();
    cleanup();
    toolbar({}, { coverMode: true });
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(screen.queryByRole("button", { name: "セリフ" })).toBeNull();
    expect(screen.getByRole("button", { name: "太字 (⌘B)" })).toBeTruthy();
  });
});

describe("StatusBar", () => {
  it("offers only the views it is given and switches to them; presets set the zoom", () => {
    appStore.getState().setActiveView("body");
    render(<StatusBar views={["body", "cover"]} />);
    expect(screen.getAllByRole("tab").map((t) => t.textContent)).toEqual(["本文", "表紙"]);
    fireEvent.click(screen.getByRole("tab", { name: "表紙" }));
    expect(appStore.getState().activeView).toBe("cover");
    fireEvent.change(screen.getByRole("combobox", { name: "表示倍率" }), { target: { value: "150" } });
    expect(appStore.getState().zoom).toBe(1.5);
    expect(appStore.getState().zoomAuto).toBe(false);
    fireEvent.change(screen.getByRole("combobox", { name: "表示倍率" }), { target: { value: "auto" } });
    expect(appStore.getState().zoomAuto).toBe(true);
    expect(screen.getByRole("option", { name: "自動（150%）" })).toBeTruthy();
    appStore.getState().setActiveView("body");
  });
});

describe("TooltipLayer", () => {
  it("shows the nearest tip with its shortcut spelled out, keeps it over inner nodes and hides it on a press", () => {
    render(
      <>
        <button className="qrl-tip" data-tip="太字 (⌘B)">
          <span>B</span>
        </button>
        <TooltipLayer />
      </>,
    );
    const button = screen.getByRole("button");
    fireEvent.pointerOver(button.firstChild as Element);
    expect(document.querySelector(".qrl-tooltip-bubble")?.textContent).toBe("太字 (Ctrl+B)");
    fireEvent.pointerOut(button, { relatedTarget: button.firstChild });
    expect(document.querySelector(".qrl-tooltip-bubble")).not.toBeNull();
    fireEvent.pointerDown(button);
    expect(document.querySelector(".qrl-tooltip-bubble")).toBeNull();
  });
});

describe("RubyDialog and SuffixDialog", () => {
  it("applies an empty reading on Enter, has Delete only for a reading, and closes on Escape", () => {
    const onApply = vi.fn();
    const onCancel = vi.fn();
    render(<RubyDialog base="東京" reading="" onApply={onApply} onCancel={onCancel} />);
    expect(screen.getByText("対象：東京")).toBeTruthy();
    expect(screen.getByRole("button", { name: "削除" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "適用" })).toHaveProperty("disabled", true);
    fireEvent.keyDown(screen.getByPlaceholderText("読みを入力"), { key: "Enter" });
    expect(onApply).toHaveBeenCalledWith("");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledOnce();
  });

  it("ignores Enter while an input method composes", () => {
    const onApply = vi.fn();
    render(<RubyDialog base="" reading="よみ" onApply={onApply} onCancel={vi.fn()} />);
    expect(screen.getByText("対象：（選択なし）")).toBeTruthy();
    fireEvent.keyDown(screen.getByPlaceholderText("読みを入力"), { key: "Enter", keyCode: 229 });
    expect(onApply).not.toHaveBeenCalled();
  });

  it("refuses a built-in suffix with its note, asks before renaming, and has no Escape of its own", async () => {
    appStore.setState({ characterSuffixes: ["（回想）"] });
    const onRename = vi.fn();
    const onClose = vi.fn();
    render(
      <SuffixDialog
        editor={{ mode: "edit", suffix: "（回想）" }}
        countUsage={() => 3}
        onAdd={vi.fn()}
        onRename={onRename}
        onRemove={vi.fn()}
        onClose={onClose}
      />,
    );
    const input = screen.getByPlaceholderText("例：（回想）");
    const edit = screen.getByRole("button", { name: "修正" });
    expect(edit).toHaveProperty("disabled", true);
    fireEvent.change(input, { target: { value: "（Ｍ）" } });
    expect(screen.getByText("「（Ｍ）」は標準の接尾語です。")).toBeTruthy();
    expect(edit).toHaveProperty("disabled", true);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.change(input, { target: { value: " （夢） " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(screen.getByText(/セリフが3件あります。/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "更新する" }));
    expect(onRename).toHaveBeenCalledWith("（回想）", "（夢）");
    expect(onClose).toHaveBeenCalledOnce();
  });
});
