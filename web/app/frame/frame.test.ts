import { describe, expect, it, vi } from "vitest";
import type { MainView } from "../../store";
import { formattingRoute, type FormattingTarget } from "./formatting";
import { windowTitle } from "./windowTitle";
import { coverPageHeightPx, fitZoom } from "./zoomFit";

describe("windowTitle", () => {
  it.each([
    [false, null, "Quorlin Writer"],
    [false, "", "Quorlin Writer"],
    [true, null, "*Quorlin Writer"],
    [true, "A", "*A - Quorlin Writer"],
    [false, "夜の駅", "夜の駅 - Quorlin Writer"],
  ])("edited=%s title=%j → %s", (edited, title, text) => {
    expect(windowTitle(edited, title)).toBe(text);
  });
});

describe("fitZoom", () => {
  // 64 px stay free; the cover and the cast sheet fit the 257 mm page (971.34 px), the script its paper.
  it.each([
    ["body", 933, 1000, null, 1.003215],
    ["cover", 933, 1000, null, 0.963619],
    ["characterTable", null, 1000, null, 0.963619],
    ["body", 933, 1000, 400, 0.360129],
    ["body", 933, 300, 400, 0.252947],
    ["body", 933, 40, null, -0.025723],
    ["graph", 933, 1000, null, null],
    ["body", null, 1000, null, null],
    ["body", 0, 1000, null, null],
  ] as const)("%s paper %s screen %s compare %s → %s", (view, paper, screen, compare, zoom) => {
    const z = fitZoom({ view: view as MainView, paperHeight: paper, screenHeight: screen, compareHeight: compare });
    if (zoom === null) expect(z).toBeNull();
    else expect(z).toBeCloseTo(zoom, 5);
  });

  it("uses the 257 mm page at 96 px per inch for the cover", () => {
    expect(coverPageHeightPx).toBeCloseTo(971.34, 2);
  });
});

describe("formattingRoute", () => {
  const target = (): FormattingTarget => ({
    toggleDecoration: vi.fn(),
    toggleTcy: vi.fn(),
    setColor: vi.fn(),
    clearColor: vi.fn(),
    setRuby: vi.fn(),
    clearRuby: vi.fn(),
  });

  it("sends formatting to the cover line in the cover view and to the editor in every other, read at call time", () => {
    const editor = target();
    const cover = target();
    let view: MainView = "graph";
    let coverLine: FormattingTarget | null = null;
    const route = formattingRoute({ view: () => view, editor: () => editor, coverLine: () => coverLine });
    route.toggleDecoration("bold");
    view = "cover";
    route.toggleDecoration("italic");
    coverLine = cover;
    route.setColor("#e02424");
    view = "characterTable";
    route.clearColor();
    expect(editor.toggleDecoration).toHaveBeenCalledWith("bold");
    expect(editor.toggleDecoration).toHaveBeenCalledTimes(1);
    expect(cover.toggleDecoration).not.toHaveBeenCalled();
    expect(cover.setColor).toHaveBeenCalledWith("#e02424");
    expect(editor.clearColor).toHaveBeenCalledOnce();
  });
});
