import { describe, expect, it, vi } from "vitest";
import { defaultEditorContext, type EditorContext } from "../../editor/editorContext";
import type { EditorHandle } from "../../editor/editorHandle";
import { appStore } from "../../store";
import { zoomPresets, zoomSelectValue } from "../statusbar/zoomChoices";
import { tipPosition } from "../TooltipLayer";
import { deleteSuffixQuestion, judgeSuffix, renameSuffixQuestion } from "../dialogs/suffixRules";
import type { FormattingTarget } from "./formatting";
import { createFrameRoutes, type RubyRequest } from "./routes";
import { detectApplePlatform, formatShortcutLabel } from "./shortcutLabel";

describe("formatShortcutLabel", () => {
  it.each([
    ["⌘0", "Ctrl+0", "⌘0"],
    ["⌘⇧S", "Ctrl+Shift+S", "⌘⇧S"],
    ["⇧⌘X", "Ctrl+Shift+X", "⇧⌘X"],
    ["⌥⌘I", "Ctrl+Alt+I", "⌥⌘I"],
    ["⌃⌥⇧k", "Ctrl+Alt+Shift+k", "⌃⌥⇧k"],
    ["太字 (⌘B)", "太字 (Ctrl+B)", "太字 (⌘B)"],
    ["ト書きにする\u3000⌘J", "ト書きにする\u3000Ctrl+J", "ト書きにする\u3000⌘J"],
    ["⌘ alone and ⌘", "⌘ alone and ⌘", "⌘ alone and ⌘"],
    ["⌘1 then ⌘9", "Ctrl+1 then Ctrl+9", "⌘1 then ⌘9"],
    ["⌘＋", "⌘＋", "⌘＋"],
  ])("%s reads %s off Apple platforms", (text, other, apple) => {
    expect(formatShortcutLabel(text, false)).toBe(other);
    expect(formatShortcutLabel(text, true)).toBe(apple);
  });

  it.each([
    ["MacIntel", "", true],
    ["", "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)", true],
    ["", "Mozilla/5.0 (IPAD)", true],
    ["Linux x86_64", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", false],
  ])("platform %j / agent %j is Apple: %s", (platform, agent, apple) => {
    expect(detectApplePlatform(platform, agent)).toBe(apple);
  });
});

describe("zoom selector", () => {
  it("raises the presets to the minimum font zoom and keeps each once", () => {
    expect(zoomPresets(0)).toEqual([0.5, 0.75, 1, 1.25, 1.5, 2, 3]);
    expect(zoomPresets(0.8125).map((p) => Math.round(p * 100))).toEqual([81, 100, 125, 150, 200, 300]);
  });

  it.each([
    [1, false, "100"],
    [1.09375, false, "current"],
    [0.875, true, "auto"],
    [0.8125, false, "81"],
  ])("zoom %s fitting %s shows %s", (zoom, auto, value) => {
    expect(zoomSelectValue(zoom, auto, zoomPresets(0.8125))).toBe(value);
  });
});

describe("tooltip position", () => {
  it.each([
    [{ left: 980, width: 20, bottom: 30 }, 100, 1000, { left: 892, top: 36 }],
    [{ left: 0, width: 20, bottom: 30 }, 100, 1000, { left: 8, top: 36 }],
    [{ left: 400, width: 100, bottom: 10 }, 60, 1000, { left: 420, top: 16 }],
  ])("anchor %j bubble %s window %s → %j", (rect, bubble, win, pos) => {
    expect(tipPosition(rect, bubble, win)).toEqual(pos);
  });
});

describe("suffix dialog rules", () => {
  const list = ["（回想）", "（電話）"];
  it.each([
    // typed, edited, builtIn, duplicate, refused, changed
    ["（Ｍ）", "", true, false, true, true],
    ["  （回想） ", "", false, true, true, true],
    ["（回想）", "（回想）", false, false, false, false],
    [" （回想）", "（回想）", false, false, false, false],
    ["（電話）", "（回想）", false, true, true, true],
    ["   ", "", false, false, true, false],
    ["（夢）", "（回想）", false, false, false, true],
  ])("%j editing %j", (typed, edited, builtIn, duplicate, refused, changed) => {
    expect(judgeSuffix(typed, edited, list)).toMatchObject({ builtIn, duplicate, refused, changed });
  });

  it("asks the short question for an unused suffix and names the count otherwise", () => {
    expect(renameSuffixQuestion("（回想）", "（夢）", 0)).toBe("接尾語「（回想）」を「（夢）」に変更しますか？");
    expect(renameSuffixQuestion("（回想）", "（夢）", 3)).toBe(
      "「（回想）」を使用しているセリフが3件あります。\n「（夢）」に変更すると、それらの接尾語も更新されます。よろしいですか？",
    );
    expect(deleteSuffixQuestion("（回想）", 0)).toBe("「（回想）」を削除しますか？");
    expect(deleteSuffixQuestion("（回想）", 2)).toBe("「（回想）」を削除します。使用しているセリフ2件の接尾語も削除されます。よろしいですか？");
  });
});

describe("ruby and formatting routes", () => {
  const target = (): FormattingTarget => ({
    toggleDecoration: vi.fn(),
    toggleTcy: vi.fn(),
    setColor: vi.fn(),
    clearColor: vi.fn(),
    setRuby: vi.fn(),
    clearRuby: vi.fn(),
  });
  const ctx = (patch: Partial<EditorContext>): EditorContext => ({ ...defaultEditorContext, ...patch });

  function setup(script: EditorContext, cover: EditorContext) {
    const editor = target();
    const line = target();
    const requests: Array<RubyRequest | null> = [];
    const routes = createFrameRoutes({
      editor: () => editor as unknown as EditorHandle,
      coverLine: () => line,
      scriptContext: () => script,
      coverContext: () => cover,
      setRubyRequest: (r) => requests.push(r),
      pastePlain: () => undefined,
    });
    return { editor, line, requests, routes };
  }

  it("opens nothing without a selection, and asks with the selection's text and reading", () => {
    appStore.getState().setActiveView("body");
    const none = setup(ctx({}), ctx({ hasSelection: true, selectedText: "表" }));
    none.routes.requestRuby();
    expect(none.requests).toEqual([]);
    const some = setup(ctx({ hasSelection: true, selectedText: "東京", ruby: "とうきょう" }), ctx({}));
    some.routes.requestRuby();
    expect(some.requests).toEqual([{ base: "東京", reading: "とうきょう" }]);
  });

  it("takes the cover context in the cover view and applies there; a blank reading removes the ruby", () => {
    const s = setup(ctx({}), ctx({ hasSelection: true, selectedText: "題" }));
    appStore.getState().setActiveView("cover");
    s.routes.requestRuby();
    expect(s.requests).toEqual([{ base: "題", reading: "" }]);
    s.routes.applyRuby("  だい ");
    expect(s.line.setRuby).toHaveBeenCalledWith("だい");
    appStore.getState().setActiveView("body");
    s.routes.applyRuby("   ");
    expect(s.editor.clearRuby).toHaveBeenCalledOnce();
    expect(s.editor.setRuby).not.toHaveBeenCalled();
    expect(s.requests.slice(1)).toEqual([null, null]);
  });
});
