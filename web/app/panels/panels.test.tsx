// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store";
import { encodeBody, type Block } from "../../model/body";
import { newCastMember, type Snippet } from "../../model/records";
import type { EditorHandle } from "../../editor/editorHandle";
import { useRenameFlow } from "../hooks/useRenameFlow";
import { CharacterList, characterListDelay } from "./characters/CharacterList";
import { CharacterSettingsDialog } from "./characters/CharacterSettingsDialog";
import { SnippetList } from "./snippets/SnippetList";

afterEach(cleanup);
beforeEach(() => appStore.setState({ lang: "ja", isJa: true }));

const script: Block[] = [
  { type: "dialog", character: "太郎", text: "花子、待って。" },
  { type: "dialog", character: "花子（Ｍ）", text: "来ないで。" },
  { type: "dialog", character: "花子", text: "……" },
  { type: "action", text: "花子は走り去る。" },
];

function setScript(blocks: Block[], cast = [newCastMember("駅員")]) {
  appStore.setState({ text: encodeBody(blocks), cast, characterSuffixes: [], characterOrder: [], highlightedCharacters: [] });
}

const names = () => [...document.querySelectorAll<HTMLElement>("[data-qrl-character-list] li")].map((li) => li.dataset.name);
const counts = () => [...document.querySelectorAll("[data-qrl-character-list] li .tabular-nums")].map((e) => e.textContent);

describe("CharacterList", () => {
  beforeEach(() => {
    localStorage.clear();
    setScript(script);
  });

  it.each([
    { mode: "registration", dir: "asc", order: [], want: ["太郎", "花子", "駅員"] },
    { mode: "registration", dir: "desc", order: [], want: ["駅員", "花子", "太郎"] },
    // Fewest first; the suffixed speech and the mentions count for 花子.
    { mode: "count", dir: "asc", order: [], want: ["駅員", "太郎", "花子"] },
    { mode: "count", dir: "desc", order: [], want: ["花子", "太郎", "駅員"] },
    // Custom ignores the direction; names not in the order come last in registration order.
    { mode: "custom", dir: "desc", order: ["駅員", "花子"], want: ["駅員", "花子", "太郎"] },
  ])("sorts $mode $dir", ({ mode, dir, order, want }) => {
    localStorage.setItem("qrl.characterSort", JSON.stringify({ mode, dir }));
    appStore.setState({ characterOrder: order });
    render(<CharacterList onRenameCharacter={() => {}} />);
    expect(names()).toEqual(want);
    if (mode === "count") expect(counts()).toEqual(dir === "asc" ? ["0", "1", "4"] : ["4", "1", "0"]);
  });

  it("follows typing after the pause, the cast at once, and stores the sort", () => {
    vi.useFakeTimers();
    try {
      render(<CharacterList onRenameCharacter={() => {}} />);
      act(() => appStore.getState().setText(encodeBody([...script, { type: "dialog", character: "老人", text: "ふむ。" }])));
      act(() => vi.advanceTimersByTime(characterListDelay - 1));
      expect(names()).not.toContain("老人");
      act(() => vi.advanceTimersByTime(1));
      expect(names()).toContain("老人");
      act(() => appStore.getState().addCharacter("車掌"));
      expect(names().at(-1)).toBe("車掌");
      fireEvent.change(document.querySelector("select")!, { target: { value: "count" } });
      expect(JSON.parse(localStorage.getItem("qrl.characterSort")!)).toEqual({ mode: "count", dir: "asc" });
    } finally {
      vi.useRealTimers();
    }
  });

  it("toggles a highlight by a click and adds a character from the field", () => {
    render(<CharacterList onRenameCharacter={() => {}} />);
    fireEvent.click(screen.getByText("花子"));
    expect(appStore.getState().highlightedCharacters).toEqual(["花子"]);
    fireEvent.click(screen.getByText("＋"));
    const field = screen.getByPlaceholderText("人物名を入力");
    fireEvent.change(field, { target: { value: "  車掌 " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(appStore.getState().cast.map((m) => m.familyName)).toEqual(["駅員", "車掌"]);
    expect(screen.queryByPlaceholderText("人物名を入力")).toBeNull();
  });

  it("picks a row in pick mode instead of highlighting", () => {
    const onPick = vi.fn();
    render(<CharacterList onRenameCharacter={() => {}} onPick={onPick} pickedName="太郎" />);
    fireEvent.click(screen.getByText("花子"));
    expect(onPick).toHaveBeenCalledWith("花子");
    expect(appStore.getState().highlightedCharacters).toEqual([]);
    expect(screen.getByText("太郎").closest("button")!.getAttribute("aria-pressed")).toBe("true");
  });
});

describe("CharacterSettingsDialog", () => {
  beforeEach(() => setScript(script, [newCastMember("駅員"), newCastMember("車掌")]));

  const family = () => document.querySelector<HTMLInputElement>("[data-field=familyName]")!;
  const addButton = () => screen.getByText("登録").closest("button")!;

  it.each([
    // Another speaker's or cast member's name is refused; a suffixed form of another is not the same name.
    { to: "花子", refused: true },
    { to: "車掌", refused: true },
    { to: "  ", refused: true },
    { to: "花子（Ｍ）", refused: false },
    { to: "駅長", refused: false },
    { to: "駅員", refused: false },
  ])("renaming 駅員 to '$to' refused: $refused", ({ to, refused }) => {
    const onRename = vi.fn();
    render(<CharacterSettingsDialog name="駅員" onClose={() => {}} onRename={onRename} />);
    fireEvent.change(family(), { target: { value: to } });
    expect(addButton().disabled).toBe(refused);
    expect(document.querySelector(".qrl-alert-error") !== null).toBe(refused && to.trim() !== "");
    fireEvent.click(addButton());
    const renamed = !refused && to.trim() !== "駅員";
    expect(onRename.mock.calls).toEqual(renamed ? [["駅員", to.trim()]] : []);
  });

  it("stores new readings without a rename", () => {
    const onRename = vi.fn();
    render(<CharacterSettingsDialog name="駅員" onClose={() => {}} onRename={onRename} />);
    fireEvent.change(document.querySelector("[data-field=familyReading]")!, { target: { value: "えきいん" } });
    fireEvent.click(addButton());
    expect(onRename).not.toHaveBeenCalled();
    expect(appStore.getState().cast[0]).toMatchObject({ familyName: "駅員", familyReading: "えきいん" });
  });

  it.each([
    { name: "駅員", mentioned: false, deletable: true },
    { name: "駅員", mentioned: true, deletable: false },
    // A speaker without a cast record has nothing to delete.
    { name: "太郎", mentioned: true, deletable: false },
  ])("delete for $name (mentioned: $mentioned) offered: $deletable", ({ name, mentioned, deletable }) => {
    if (mentioned) setScript([...script, { type: "action", text: `${name}が来る。` }], [newCastMember("駅員")]);
    render(<CharacterSettingsDialog name={name} onClose={() => {}} onRename={() => {}} />);
    expect(screen.queryByText("削除") !== null).toBe(deletable);
  });

  it("deletes after the question; Escape first closes only the question", () => {
    const onClose = vi.fn();
    render(<CharacterSettingsDialog name="駅員" onClose={onClose} onRename={() => {}} />);
    fireEvent.click(screen.getByText("削除"));
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("削除"));
    fireEvent.click(screen.getAllByText("削除").at(-1)!);
    expect(appStore.getState().cast.map((m) => m.familyName)).toEqual(["車掌"]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe("SnippetList", () => {
  const snippet = (i: number, label = `L${i}`): Snippet => ({ id: `s${i}`, type: "action", text: `本文${i}`, label, scope: "app", order: i });

  it("dims the add button at ten snippets and opens nothing", () => {
    appStore.setState({ snippets: Array.from({ length: 10 }, (_, i) => snippet(i)) });
    render(<SnippetList onRun={() => {}} />);
    const add = screen.getByText("＋").closest("button")!;
    expect(add.getAttribute("aria-disabled")).toBe("true");
    expect(add.dataset.tip).toBe("定型文は最大10個までです");
    fireEvent.click(add);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows no order button for one snippet, the text for a blank label, and runs a row", () => {
    const onRun = vi.fn();
    appStore.setState({ snippets: [snippet(0, "  ")] });
    render(<SnippetList onRun={onRun} />);
    expect(screen.queryByLabelText("並びを編集")).toBeNull();
    const row = screen.getByText("本文0");
    expect(row.parentElement!.children).toHaveLength(1);
    fireEvent.click(row);
    expect(onRun).toHaveBeenCalledWith(expect.objectContaining({ id: "s0" }));
    expect(row.closest("button")!.dataset.tip).toBe("⌘0");
  });

  it("saves a text of spaces as typed, the label trimmed", () => {
    appStore.setState({ snippets: [] });
    render(<SnippetList onRun={() => {}} />);
    fireEvent.click(screen.getByText("＋"));
    const save = screen.getByText("保存").closest("button")!;
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByRole("dialog").querySelector("textarea")!, { target: { value: "   " } });
    fireEvent.change(screen.getByPlaceholderText("例：時間経過"), { target: { value: " 間 " } });
    fireEvent.click(save);
    expect(appStore.getState().snippets.map((s) => [s.text, s.label])).toEqual([["   ", "間"]]);
  });
});

describe("rename flow", () => {
  function fakeEditor(narrative: number) {
    return {
      renameCharacter: vi.fn(),
      countNameInNarrative: vi.fn(() => narrative),
      replaceNameInNarrative: vi.fn(),
      clearRenameHighlight: vi.fn(),
    };
  }

  it.each([
    { narrative: 0, answer: null, asked: false, replaced: false, button: false },
    { narrative: 2, answer: "confirm", asked: true, replaced: true, button: true },
    { narrative: 2, answer: "cancel", asked: true, replaced: false, button: false },
  ] as const)("narrative $narrative, answer $answer", ({ narrative, answer, asked, replaced, button }) => {
    const ed = fakeEditor(narrative);
    const ref = { current: ed as unknown as EditorHandle };
    const { result } = renderHook(() => useRenameFlow(ref));
    act(() => result.current.onRenameCharacter("太郎", "次郎"));
    expect(ed.renameCharacter).toHaveBeenCalledWith("太郎", "次郎");
    expect(result.current.question !== null).toBe(asked);
    if (asked) expect(result.current.question).toEqual({ oldName: "太郎", newName: "次郎", count: narrative });
    if (answer) act(() => (answer === "confirm" ? result.current.confirm() : result.current.cancel()));
    expect(ed.replaceNameInNarrative.mock.calls).toEqual(replaced ? [["太郎", "次郎"]] : []);
    expect(result.current.changesShown).toBe(button);
    if (button) {
      act(() => result.current.clearChanges());
      expect(ed.clearRenameHighlight).toHaveBeenCalledTimes(1);
      expect(result.current.changesShown).toBe(false);
    }
  });
});
