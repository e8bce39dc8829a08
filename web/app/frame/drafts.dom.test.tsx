// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { encodeBody, type Block, type SceneVariant } from "../../model/body";
import { type Draft, type Project, createDraft, emptyDraftContent, newProject } from "../../model/project";
import { appStore } from "../../store";
import { stubLayout } from "../../testing/stubLayout";
import { createAppCommands } from "../commands/registry";
import { ProjectSettingsDialog, effectiveCopyOptions } from "../dialogs/ProjectSettingsDialog";
import { ProjectSettingsHost } from "../dialogs/ProjectSettingsHost";
import { compareRatioAt } from "../hooks/useCompareSplit";
import { createWheelZoom, wheelZoomStep } from "../hooks/useWheelZoom";
import { DraftSwitcher } from "./DraftSwitcher";
import { formatDraftTime } from "./formatDraftTime";
import { PageChrome, footerText, headerParts, sceneBoxRight } from "./PageChrome";

beforeAll(() => {
  stubLayout();
  appStore.getState().setLangSetting("ja");
});
afterEach(cleanup);

describe("page furniture", () => {
  it.each([
    [1, "1、2", ["1、2", "題"]],
    [2, "2", ["題", "2"]],
    [3, "", ["", "題"]],
    [10, "3A", ["題", "3A"]],
  ] as const)("page %i with labels %j reads %j", (n, labels, expected) => {
    expect(headerParts(n, labels, "題")).toEqual(expected);
  });

  it.each([
    [1, "－1－"],
    [12, "－12－"],
  ])("footer of page %i is %s", (n, text) => {
    expect(footerText(n)).toBe(text);
  });

  it.each([
    [{ page: 0, column: 0 }, 58],
    [{ page: 0, column: 16 }, 58 + 16 * 32],
    [{ page: 2, column: 3 }, 2 * 688 + 58 + 3 * 32],
  ])("scene box of %j stands %i px from the right", (scene, right) => {
    expect(sceneBoxRight(scene)).toBe(right);
  });

  it("draws a read-only chrome of a text: headers with the title, a cross for crossed numbers, an empty box for a skipped one", () => {
    act(() => appStore.getState().setTitle("雨の駅"));
    const blocks: Block[] = [
      { type: "scene", text: "駅前" },
      { type: "scene", text: "路地", variant: "skip" },
      { type: "scene", text: "屋上", variant: "alpha-cross" },
    ];
    const { container } = render(<PageChrome text={encodeBody(blocks)} />);
    const header = container.querySelector(".qrl-sheet-header")!;
    expect([...header.children].map((c) => c.textContent)).toEqual(["1、1A", "雨の駅"]);
    expect(container.querySelector(".qrl-sheet-footer")!.textContent).toBe("－1－");
    const boxes = [...container.querySelectorAll<HTMLElement>(".qrl-scene-no")];
    expect(boxes.map((b) => b.textContent)).toEqual(["1", "", "1A"]);
    expect(boxes.every((b) => b.style.pointerEvents === "none")).toBe(true);
    expect(container.querySelectorAll(".qrl-scene-cross")).toHaveLength(1);
    expect(container.querySelectorAll(".qrl-scene-cross line")).toHaveLength(2);
  });
});

describe("live page furniture", () => {
  afterEach(() => act(() => appStore.getState().setDrawnPages(null)));

  it("stands on the pages the editor draws and follows them as the screen moves", () => {
    // Ten pages, a scene opening each.
    const derived = {
      pageCount: 10,
      pageSceneLabels: Array.from({ length: 10 }, (_, i) => String(i + 1)),
      scenes: Array.from({ length: 10 }, (_, i) => ({ blockIndex: i * 10, number: String(i + 1), variant: "normal" as SceneVariant, page: i, column: 0, text: "" })),
    };
    act(() => appStore.getState().setDocDerived(derived));
    const { container } = render(<PageChrome />);
    const footers = () => [...container.querySelectorAll(".qrl-sheet-footer")].map((f) => f.textContent);
    const boxes = () => [...container.querySelectorAll(".qrl-scene-no")].map((b) => b.textContent);
    // Before the editor reports its pages, every page has its furniture.
    expect(footers()).toHaveLength(10);
    act(() => appStore.getState().setDrawnPages({ first: 3, last: 5 }));
    expect(footers()).toEqual(["－4－", "－5－", "－6－"]);
    expect(boxes()).toEqual(["4", "5", "6"]);
    // Past the end of the script: up to its last page.
    act(() => appStore.getState().setDrawnPages({ first: 8, last: 12 }));
    expect(footers()).toEqual(["－9－", "－10－"]);
    expect(boxes()).toEqual(["9", "10"]);
  });
});

describe("formatDraftTime", () => {
  it.each([
    [new Date(2025, 0, 5, 9, 5).getTime(), "2025/01/05 09:05"],
    [new Date(2024, 11, 31, 23, 59).getTime(), "2024/12/31 23:59"],
    [new Date(2026, 6, 1, 0, 0).getTime(), "2026/07/01 00:00"],
  ])("%i reads %s", (ms, text) => {
    expect(formatDraftTime(ms)).toBe(text);
  });
});

describe("what a new draft copies", () => {
  it.each([
    [{ body: true, chars: false, cover: false, castSheet: true }, { body: true, chars: true, cover: false, castSheet: true }],
    [{ body: true, chars: true, cover: true, castSheet: false }, { body: true, chars: true, cover: true, castSheet: false }],
    [{ body: false, chars: false, cover: true, castSheet: true }, { body: false, chars: false, cover: true, castSheet: false }],
    [{ body: false, chars: true, cover: false, castSheet: false }, { body: false, chars: true, cover: false, castSheet: false }],
  ])("%j → %j", (choices, effective) => {
    expect(effectiveCopyOptions(choices)).toEqual(effective);
  });
});

describe("wheel zoom and the split", () => {
  it("adds small steps up although the store rounds to 1/32, and stays within the limits", () => {
    act(() => appStore.getState().setZoom(1));
    const onWheel = createWheelZoom(appStore);
    const wheel = (deltaY: number, ctrlKey = true) => {
      const e = new WheelEvent("wheel", { deltaY, ctrlKey, cancelable: true });
      onWheel(e);
      return e.defaultPrevented;
    };
    // 0.0125 a step is under half of 1/32: each alone would round away.
    for (let i = 0; i < 5; i++) wheel(-5);
    expect(appStore.getState().zoom).toBe(1 + 2 / 32);
    expect(wheel(-5, false)).toBe(false);
    for (let i = 0; i < 200; i++) wheel(-100);
    expect(appStore.getState().zoom).toBe(3);
    for (let i = 0; i < 200; i++) wheel(100);
    expect(appStore.getState().zoom).toBe(0.5);
    expect(wheelZoomStep(1000)).toBe(-0.04);
  });

  it.each([
    [300, 100, 400, 0.5],
    [0, 100, 400, 0.15],
    [900, 100, 400, 0.85],
  ])("pointer at %i over a column from %i of %i px gives %f", (y, top, height, ratio) => {
    expect(compareRatioAt(y, top, height)).toBeCloseTo(ratio);
  });
});

// ---- Drafts in the store through the switcher and the dialog ----

function project(names: string[]): Project {
  const p = newProject();
  const drafts: Draft[] = names.map((name, i) => ({
    ...createDraft(name, { ...emptyDraftContent(), body: encodeBody([{ type: "action", text: `本文${i}` }]) }, { body: true, chars: true, cover: true, castSheet: true }),
    updated: new Date(2025, 0, 5 + i, 9, 5).getTime(),
  }));
  return { ...p, drafts, activeId: drafts[0].id };
}

beforeEach(() => {
  act(() => appStore.getState().loadProject(project(["初稿"]), null));
});

describe("DraftSwitcher", () => {
  it("says there are no other drafts when there is one", () => {
    render(<DraftSwitcher />);
    fireEvent.click(screen.getByText("初稿"));
    expect(screen.getByText("他の稿はありません")).toBeTruthy();
  });

  it("switches, compares (closing the list) and stops comparing (keeping it open)", () => {
    act(() => appStore.getState().loadProject(project(["初稿", "第2稿", "第3稿"]), null));
    const [first, second, third] = appStore.getState().drafts;
    const { container } = render(<DraftSwitcher />);
    const toggle = () => fireEvent.click(container.querySelector(".qrl-draft-switcher > button")!);
    toggle();
    expect(container.textContent).toContain("更新 2025/01/06 09:05");
    fireEvent.click(container.querySelector(`[data-draft-compare="${third.id}"]`)!);
    expect(appStore.getState().compareDraftId).toBe(third.id);
    expect(container.querySelector("ul")).toBeNull();
    expect(container.querySelector(".qrl-draft-switcher > button")!.textContent).toContain("⇄ 第3稿");
    toggle();
    fireEvent.click(container.querySelector(`[data-draft-compare="${third.id}"]`)!);
    expect(appStore.getState().compareDraftId).toBeNull();
    expect(container.querySelector("ul")).not.toBeNull();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(container.querySelector("ul")).toBeNull();
    toggle();
    fireEvent.click(container.querySelector(`[data-draft-switch="${second.id}"]`)!);
    expect(appStore.getState().activeId).toBe(second.id);
    expect(appStore.getState().text).toContain("本文1");
    expect(first.id).not.toBe(second.id);
  });
});

describe("ProjectSettingsDialog", () => {
  let closed = 0;
  const open = () => {
    closed = 0;
    return render(<ProjectSettingsDialog onClose={() => closed++} onExportDraft={() => {}} onImportDraft={() => {}} />);
  };
  const rowButton = (c: HTMLElement, id: string, n: number) =>
    c.querySelectorAll<HTMLButtonElement>(`[data-draft-row="${id}"] > button`)[n];

  it("disables deleting the only draft", () => {
    const { container } = open();
    const id = appStore.getState().activeId;
    expect(rowButton(container, id, 3).disabled).toBe(true);
  });

  it("names a draft left blank as the next default name and copies what was chosen", () => {
    act(() => appStore.getState().loadProject(project(["初稿", "第2稿"]), null));
    const { container } = open();
    fireEvent.click(container.querySelector('[data-action="add-draft"]')!);
    const name = container.querySelector<HTMLInputElement>('[data-field="draft-name"]')!;
    expect(name.value).toBe("第3稿");
    fireEvent.change(name, { target: { value: "  " } });
    fireEvent.click(container.querySelector('[data-copy="body"]')!);
    fireEvent.click(container.querySelector('[data-action="create-draft"]')!);
    const s = appStore.getState();
    expect(s.drafts.map((d) => d.name)).toEqual(["初稿", "第2稿", "第3稿"]);
    expect(s.activeId).toBe(s.drafts[2].id);
    expect(s.text).toBe("");
    expect(closed).toBe(1);
  });

  it("locks and frees the characters and cast sheet boxes with the manuscript, restoring the last choice", () => {
    const { container } = open();
    fireEvent.click(container.querySelector('[data-action="add-draft"]')!);
    const box = (k: string) => container.querySelector<HTMLInputElement>(`[data-copy="${k}"]`)!;
    expect([box("chars").checked, box("chars").disabled, box("castSheet").checked, box("castSheet").disabled]).toEqual([true, true, true, false]);
    fireEvent.click(box("castSheet"));
    fireEvent.click(box("body"));
    expect([box("chars").disabled, box("castSheet").checked, box("castSheet").disabled]).toEqual([false, false, true]);
    fireEvent.click(box("body"));
    expect([box("chars").checked, box("chars").disabled, box("castSheet").checked]).toEqual([true, true, false]);
  });

  it("steps back one layer per Escape: create screen, name edit, then the dialog", () => {
    const { container } = open();
    const id = appStore.getState().activeId;
    fireEvent.click(container.querySelector('[data-action="add-draft"]')!);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(container.querySelector('[data-action="add-draft"]')).not.toBeNull();
    expect(closed).toBe(0);
    fireEvent.click(rowButton(container, id, 2));
    const input = container.querySelector<HTMLInputElement>("[data-draft-rename]")!;
    fireEvent.change(input, { target: { value: "捨てる名前" } });
    fireEvent.keyDown(document, { key: "Escape" });
    // WebKit may or may not report a blur for the removed field; neither commits the abandoned name.
    fireEvent.blur(input);
    expect(container.querySelector("[data-draft-rename]")).toBeNull();
    expect(appStore.getState().drafts[0].name).toBe("初稿");
    expect(closed).toBe(0);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(closed).toBe(1);
  });

  it.each([
    ["Enter commits a trimmed name", " 決定稿 ", "enter", "決定稿"],
    ["leaving the field commits", "改訂稿", "blur", "改訂稿"],
    ["blanks keep the old name", "   ", "enter", "初稿"],
  ])("%s", (_, typed, how, expected) => {
    const { container } = open();
    const id = appStore.getState().activeId;
    fireEvent.click(rowButton(container, id, 2));
    const input = container.querySelector<HTMLInputElement>("[data-draft-rename]")!;
    fireEvent.change(input, { target: { value: typed } });
    if (how === "enter") fireEvent.keyDown(input, { key: "Enter" });
    else fireEvent.blur(input);
    expect(appStore.getState().drafts[0].name).toBe(expected);
    expect(container.querySelector("[data-draft-rename]")).toBeNull();
  });

  it("deletes only after the question, which takes Escape for itself", () => {
    act(() => appStore.getState().loadProject(project(["初稿", "第2稿"]), null));
    const { container } = open();
    const second = appStore.getState().drafts[1];
    fireEvent.click(rowButton(container, second.id, 3));
    expect(container.textContent).toContain("稿「第2稿」を削除しますか？");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(closed).toBe(0);
    expect(appStore.getState().drafts).toHaveLength(2);
    fireEvent.click(rowButton(container, second.id, 3));
    fireEvent.click(screen.getAllByText("削除").at(-1)!);
    expect(appStore.getState().drafts.map((d) => d.name)).toEqual(["初稿"]);
    expect(closed).toBe(0);
  });

  it("edits title and author in the store", () => {
    const { container } = open();
    fireEvent.change(container.querySelector('[data-field="title"]')!, { target: { value: "雨の駅" } });
    fireEvent.change(container.querySelector('[data-field="author"]')!, { target: { value: "山田" } });
    expect([appStore.getState().title, appStore.getState().author]).toEqual(["雨の駅", "山田"]);
  });
});

describe("reaching the project settings", () => {
  it("the registry's projectSettings command opens the dialog, and its Close button closes it", () => {
    const { container } = render(<ProjectSettingsHost />);
    expect(container.querySelector(".qrl-project-settings")).toBeNull();
    const command = createAppCommands({ editor: () => null }).find((c) => c.id === "projectSettings")!;
    expect(command.enabled()).toBe(true);
    expect(command.label("ja")).toBe("プロジェクト設定…");
    act(() => void command.run());
    expect(container.querySelector(".qrl-project-settings")).not.toBeNull();
    fireEvent.click(screen.getByText("閉じる"));
    expect(container.querySelector(".qrl-project-settings")).toBeNull();
  });
});
