// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installScriptedHost, removeScriptedHost, settle, type ScriptedHost } from "../testing/scriptedHost";
import type { CloseGuardHandler } from "./closeGuard";

let host: ScriptedHost;
let guard: typeof import("./closeGuard");

beforeEach(async () => {
  vi.resetModules();
  host = installScriptedHost();
  guard = await import("./closeGuard");
});
afterEach(() => removeScriptedHost());

function handler(over: Partial<CloseGuardHandler> = {}) {
  const h = {
    isEdited: vi.fn(() => true),
    isJa: vi.fn(() => true),
    onSave: vi.fn(async () => true),
    onProceedClose: vi.fn(async () => undefined),
    ...over,
  };
  return h;
}

const questions = () => host.questions.map((q) => q.args.title);

describe("the close guard", () => {
  it("closes an unedited project without a question, after the proceed step", async () => {
    const h = handler({ isEdited: vi.fn(() => false) });
    guard.installCloseGuard(h);
    await settle();
    expect(host.listening("window-close-requested")).toBe(1);
    host.emit("window-close-requested", {});
    await settle();
    expect(questions()).toEqual([]);
    expect(h.onProceedClose).toHaveBeenCalledOnce();
    expect(host.destroyed).toBe(true);
  });

  it.each([
    ["キャンセル", true, false],
    ["保存しない", true, true],
    ["保存する", true, true],
    ["保存する", false, false],
  ])("answer %s with a save that succeeds: %s → closes: %s", async (answer, saves, closes) => {
    const h = handler({ onSave: vi.fn(async () => saves) });
    guard.installCloseGuard(h);
    host.answers.push(answer);
    await guard.handleCloseRequest();
    expect(questions()).toEqual(["ファイル保存の確認"]);
    expect(h.onSave).toHaveBeenCalledTimes(answer === "保存する" ? 1 : 0);
    expect(h.onProceedClose).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(host.destroyed).toBe(closes);
  });

  it("ignores further requests while the question is open, and asks again after a cancel", async () => {
    guard.installCloseGuard(handler());
    host.hold("plugin:dialog|message");
    const first = guard.handleCloseRequest();
    await settle();
    await guard.handleCloseRequest();
    await guard.handleCloseRequest();
    host.held.get("plugin:dialog|message")!();
    await first;
    expect(questions()).toEqual(["ファイル保存の確認"]);
    expect(host.destroyed).toBe(false);
    const again = guard.handleCloseRequest();
    await settle();
    host.held.get("plugin:dialog|message")!();
    await again;
    expect(questions()).toEqual(["ファイル保存の確認", "ファイル保存の確認"]);
  });

  it("a failing proceed step shows 終了エラー / Close error and keeps the window", async () => {
    const h = handler({
      isEdited: vi.fn(() => false),
      isJa: vi.fn(() => false),
      onProceedClose: vi.fn(async () => {
        throw "Permission denied (os error 13)";
      }),
    });
    guard.installCloseGuard(h);
    await guard.handleCloseRequest();
    expect(host.questions.map((q) => [q.args.title, q.args.message])).toEqual([["Close error", "Permission denied (os error 13)"]]);
    expect(host.destroyed).toBe(false);
  });

  it("installing again only swaps the handler", async () => {
    const a = handler({ isEdited: vi.fn(() => false) });
    const b = handler({ isEdited: vi.fn(() => false) });
    guard.installCloseGuard(a);
    guard.installCloseGuard(b);
    await settle();
    expect(host.listening("window-close-requested")).toBe(1);
    host.emit("window-close-requested", {});
    await settle();
    expect(a.onProceedClose).not.toHaveBeenCalled();
    expect(b.onProceedClose).toHaveBeenCalledOnce();
  });
});
