// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store";
import { FindBar, findCounterText } from "../find/FindBar";
import { formatShortcutLabel } from "../frame/shortcutLabel";
import { MainSidebar } from "./MainSidebar";
import { clamp, dragFirstDivider, dragSecondDivider, type DragMeasure, firstPaneSizes, maxMeasureRetries } from "./paneSizes";

afterEach(cleanup);

describe("pane sizes", () => {
  const m = (height: number, extra: Partial<Parameters<typeof firstPaneSizes>[0]> = {}) => ({
    height,
    dividers: 2,
    snippetHeader: 33,
    snippetRow: 46,
    ...extra,
  });

  it.each([
    // First start: snippets = header + 3 rows + 8, characters half of the rest.
    { name: "no stored sizes", measure: m(802), stored: undefined, graph: false, want: { snip: 179, char: 311 } },
    { name: "nothing to measure in the snippets pane", measure: m(802, { snippetHeader: null, snippetRow: null }), stored: undefined, graph: false, want: { snip: 173, char: 314 } },
    { name: "stored sizes that fit", measure: m(802), stored: { char: 200, snip: 150 }, graph: false, want: { snip: 150, char: 200 } },
    // A stored size too large is clamped to leave 72 px to each other pane.
    { name: "stored sizes too large", measure: m(602), stored: { char: 500, snip: 500 }, graph: false, want: { snip: 456, char: 72 } },
    // Too low for 72 px each: the lower bound wins.
    { name: "a very low sidebar", measure: m(150), stored: undefined, graph: false, want: { snip: 72, char: 72 } },
    { name: "graph view, no stored sizes", measure: m(402), stored: undefined, graph: true, want: { snip: 0, char: 200 } },
    { name: "graph view, stored", measure: m(402), stored: { char: 350, snip: 100 }, graph: true, want: { snip: 0, char: 328 } },
  ])("$name", ({ measure, stored, graph, want }) => {
    expect(firstPaneSizes(measure, stored, graph)).toEqual(want);
  });

  const drag: DragMeasure = { charTop: 0, scenesTop: 301, snipBottom: 800, d1: 1, d2: 1, snipHeight: 180, scenesKeep: 72 };
  it.each([
    { which: 1, y: 250, want: 250 },
    // Far down: the snippets pane keeps its height and the scenes pane 72 px.
    { which: 1, y: 5000, want: 800 - 1 - 72 - 1 - 180 },
    { which: 1, y: -50, want: 72 },
    { which: 2, y: 600, want: 200 },
    // Far up: the scenes pane keeps 72 px.
    { which: 2, y: -500, want: 800 - 301 - 72 - 1 },
    { which: 2, y: 799, want: 72 },
  ])("divider $which at $y gives $want", ({ which, y, want }) => {
    expect(which === 1 ? dragFirstDivider(drag, y) : dragSecondDivider(drag, y)).toBe(want);
  });

  it("a collapsed scenes pane keeps only its own height", () => {
    expect(dragFirstDivider({ ...drag, scenesKeep: 33 }, 5000)).toBe(800 - 1 - 33 - 1 - 180);
  });

  it("clamp lets the lower bound win", () => {
    expect([clamp(5, 72, 40), clamp(100, 72, 90), clamp(80, 72, 90)]).toEqual([72, 90, 80]);
  });
});

describe("MainSidebar", () => {
  it("gives up measuring a sidebar that never gets a height, after the bounded retries", () => {
    const frames: FrameRequestCallback[] = [];
    const raf = vi.spyOn(window, "requestAnimationFrame").mockImplementation((f) => {
      frames.push(f);
      return frames.length;
    });
    render(<MainSidebar onJump={() => {}} onRenameCharacter={() => {}} onRunSnippet={() => {}} />);
    let runs = 0;
    while (frames.length && runs < 500) {
      const f = frames.shift()!;
      act(() => f(0));
      runs++;
    }
    expect(runs).toBe(maxMeasureRetries);
    raf.mockRestore();
  });

  it("leaves out the snippets pane in the graph view", () => {
    render(<MainSidebar mode="graph" onJump={() => {}} onRenameCharacter={() => {}} onRunSnippet={() => {}} />);
    expect(document.querySelectorAll("section")).toHaveLength(2);
    expect(document.querySelectorAll(".qrl-pane-divider")).toHaveLength(1);
  });

  it("turns a collapsed pane's divider into a plain line", () => {
    render(<MainSidebar onJump={() => {}} onRenameCharacter={() => {}} onRunSnippet={() => {}} />);
    expect(document.querySelectorAll(".qrl-pane-divider")).toHaveLength(2);
    fireEvent.click(document.querySelector("section button[aria-expanded]")!);
    expect(document.querySelectorAll(".qrl-pane-divider")).toHaveLength(1);
  });

  it("jumps to a scene's line in the script view and toggles the scene focus in the graph view", () => {
    const scenes = [0, 5].map((blockIndex, i) => ({ blockIndex, number: String(i + 1), text: `場面${i}`, variant: "normal" as const, page: 0, column: 0 }));
    appStore.setState({ docDerived: { pageCount: 1, pageSceneLabels: [""], scenes }, graphFocus: null });
    const onJump = vi.fn();
    const { rerender } = render(<MainSidebar onJump={onJump} onRenameCharacter={() => {}} onRunSnippet={() => {}} />);
    fireEvent.click(screen.getByTitle("場面1"));
    expect(onJump).toHaveBeenCalledWith(5);
    rerender(<MainSidebar mode="graph" onJump={onJump} onRenameCharacter={() => {}} onRunSnippet={() => {}} />);
    fireEvent.click(screen.getByTitle("場面1"));
    expect(appStore.getState().graphFocus).toEqual({ kind: "scene", sceneIndex: 1 });
    fireEvent.click(screen.getByTitle("場面1"));
    expect(appStore.getState().graphFocus).toBeNull();
    expect(onJump).toHaveBeenCalledTimes(1);
  });
});

describe("formatShortcutLabel", () => {
  it.each([
    ["⌘0", "Ctrl+0"],
    ["⌘⇧S", "Ctrl+Shift+S"],
    ["⌥⌘I", "Ctrl+Alt+I"],
    ["⌃x", "Ctrl+x"],
    ["次へ ⌘", "次へ ⌘"],
    ["⌘ 単独", "⌘ 単独"],
  ])("%s off Apple reads %s", (text, want) => {
    expect(formatShortcutLabel(text, false)).toBe(want);
    expect(formatShortcutLabel(text, true)).toBe(text);
  });
});

describe("FindBar", () => {
  beforeEach(() => {
    appStore.getState().setFind({ searchTerm: "駅前", replaceTerm: "", openReplace: false, matchIndex: 0, matchCount: 0 });
  });

  it.each([
    ["", 0, 0, ""],
    ["駅", -1, 0, "0/0"],
    ["駅", 2, 5, "3/5"],
    ["駅", 0, 1, "1/1"],
  ])("counter for '%s' at %i of %i reads '%s'", (term, index, count, want) => {
    expect(findCounterText(term, index, count)).toBe(want);
  });

  it("opens with the previous term selected and wires its keys", () => {
    const on = { onNext: vi.fn(), onPrev: vi.fn(), onReplace: vi.fn(), onReplaceAll: vi.fn(), onClose: vi.fn() };
    render(<FindBar {...on} />);
    const field = document.querySelector<HTMLInputElement>("[data-find-field]")!;
    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 2]);
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    fireEvent.keyDown(field, { key: "Escape" });
    expect([on.onNext.mock.calls.length, on.onPrev.mock.calls.length, on.onClose.mock.calls.length]).toEqual([1, 1, 1]);
    fireEvent.change(field, { target: { value: "駅裏" } });
    expect(appStore.getState().searchTerm).toBe("駅裏");
  });

  it("disables stepping and replacing without matches; Enter in the replacement field does nothing", () => {
    const on = { onNext: vi.fn(), onPrev: vi.fn(), onReplace: vi.fn(), onReplaceAll: vi.fn(), onClose: vi.fn() };
    appStore.getState().setFind({ openReplace: true });
    render(<FindBar {...on} />);
    expect(screen.getByText("すべて置換").closest("button")!.disabled).toBe(true);
    expect(screen.getByText("↓").closest("button")!.disabled).toBe(true);
    const replace = document.querySelector<HTMLInputElement>("[data-replace-field]")!;
    fireEvent.keyDown(replace, { key: "Enter" });
    expect(on.onNext).not.toHaveBeenCalled();
    act(() => appStore.getState().setFind({ matchCount: 3, matchIndex: 1 }));
    fireEvent.click(screen.getByText("置換"));
    expect(on.onReplace).toHaveBeenCalledTimes(1);
    expect(document.querySelector("[data-find-counter]")!.textContent).toBe("2/3");
  });
});
