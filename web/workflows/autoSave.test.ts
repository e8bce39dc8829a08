// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { encodeBody } from "../model/body";
import { maxTimerDelay } from "../lib/debounce";
import { installScriptedHost, removeScriptedHost, type ScriptedHost } from "../testing/scriptedHost";

type AutoSave = typeof import("./autoSave");
type Store = typeof import("../store");
type Model = typeof import("../model/project");

let host: ScriptedHost;
let auto: AutoSave;
let store: Store["appStore"];
let model: Model;

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  host = installScriptedHost();
  auto = await import("./autoSave");
  store = (await import("../store")).appStore;
  model = await import("../model/project");
});
afterEach(() => {
  removeScriptedHost();
  vi.useRealTimers();
});

const body = (text: string) => encodeBody([{ type: "action", text }]);
const state = () => store.getState();
const recoveryCalls = () => host.calls.filter((c) => c.cmd.startsWith("recovery_")).map((c) => c.cmd);

describe("the auto-save timer", () => {
  it.each([
    // minutes, edited, ticks expected within 11 minutes, the record after them
    [5, true, 2, "written"],
    [5, false, 2, "cleared"],
    [0, true, 0, "left"],
    [1, true, 11, "written"],
    [1e12, true, 0, "left"], // clamped to the longest timer, not fired at once
  ] as const)("every %s min with the project edited=%s: %s ticks, record %s", async (minutes, edited, ticks, record) => {
    vi.useFakeTimers();
    host.recovery = '{"path":null,"content":"前の","savedAt":1}';
    if (edited) state().setText(body("書きかけ"));
    const stop = auto.startAutoSave(minutes, undefined, true);
    await vi.advanceTimersByTimeAsync(11 * 60_000);
    stop();
    expect(recoveryCalls()).toHaveLength(ticks);
    if (record === "written") {
      const r = JSON.parse(host.recovery!);
      expect(Object.keys(r)).toEqual(["path", "content", "savedAt"]);
      expect(r.path).toBeNull();
      expect(model.parseProject(r.content).drafts[0].body).toBe(body("書きかけ"));
    } else if (record === "cleared") expect(host.recovery).toBeNull();
    else expect(host.recovery).toBe('{"path":null,"content":"前の","savedAt":1}');
  });

  it("never runs outside the host, and the clamp keeps a huge interval from firing at once", async () => {
    vi.useFakeTimers();
    const tick = vi.fn(async () => {});
    const stopOff = auto.startAutoSave(1, tick, false);
    await vi.advanceTimersByTimeAsync(5 * 60_000);
    expect(tick).not.toHaveBeenCalled();
    stopOff();
    const stop = auto.startAutoSave(1e12, tick, true);
    await vi.advanceTimersByTimeAsync(maxTimerDelay - 1);
    expect(tick).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(tick).toHaveBeenCalledTimes(1);
    stop();
  });

  it("lets a tick pass while the previous one still waits for the host", async () => {
    vi.useFakeTimers();
    let release: () => void = () => {};
    const tick = vi.fn(() => new Promise<void>((r) => (release = r)));
    const stop = auto.startAutoSave(1, tick, true);
    await vi.advanceTimersByTimeAsync(3 * 60_000);
    expect(tick).toHaveBeenCalledTimes(1);
    release();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(tick).toHaveBeenCalledTimes(2);
    stop();
  });

  it("starts ticking again once a tick has waited a minute for a reply that never comes", async () => {
    vi.useFakeTimers();
    const releases: Array<() => void> = [];
    const tick = vi.fn(() => new Promise<void>((r) => releases.push(r)));
    // Every 20 s: the first tick never settles.
    const stop = auto.startAutoSave(1 / 3, tick, true);
    await vi.advanceTimersByTimeAsync(auto.tickGiveUpMs);
    expect(tick).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(tick).toHaveBeenCalledTimes(2);
    // The lost tick settling late does not let a third overlap the second.
    releases[0]();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(tick).toHaveBeenCalledTimes(2);
    releases[1]();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(tick).toHaveBeenCalledTimes(3);
    stop();
  });

  it("ignores failures of the host and changes nothing in the store", async () => {
    state().setText(body("書きかけ"));
    const before = state();
    host.failRecoveryClear = "Read-only file system (os error 30)";
    await expect(auto.autoSaveTick()).resolves.toBe("write");
    expect(state()).toBe(before);
    state().markSaved({ title: "t", path: "/a.qrlproj" });
    await expect(auto.autoSaveTick()).resolves.toBe("clear");
  });

  it("records the project's path and the active draft's live text", async () => {
    const p = model.newProject();
    state().loadProject(p, "/脚本/夜の駅.qrlproj");
    state().setText(body("未保存の行"));
    await auto.autoSaveTick();
    const r = JSON.parse(host.recovery!);
    expect(r.path).toBe("/脚本/夜の駅.qrlproj");
    expect(model.parseProject(r.content).drafts[0].body).toBe(body("未保存の行"));
    // The store's draft list was not merged by the tick.
    expect(state().drafts[0].body).toBe(p.drafts[0].body);
  });
});

describe("the start-up offer, restore and discard", () => {
  const record = (title: string, path: string | null, text = "取り戻した") => {
    const p = model.newProject();
    p.title = title;
    p.drafts[0] = { ...p.drafts[0], body: body(text) };
    return { path, content: model.serializeProject(p), savedAt: 5 };
  };

  it.each([
    ["夜の駅", "/x/別名.qrlproj", "夜の駅"],
    ["", "/x/朝の駅.qrlproj", "朝の駅"],
    ["", null, null],
  ])("restores title %j with path %j as title %j, edited", (title, path, shown) => {
    auto.restoreRecovery(record(title, path));
    expect(state().title).toBe(shown);
    expect(state().path).toBe(path);
    expect(state().text).toBe(body("取り戻した"));
    expect(state().isEdited()).toBe(true);
  });

  it("restores a damaged content as whatever the reader makes of it", () => {
    auto.restoreRecovery({ path: null, content: "壊れた内容", savedAt: 0 });
    expect(state().isEdited()).toBe(true);
    expect(state().text).toContain("壊れた内容");
  });

  it("offers a stored record, not an unreadable one, and discarding removes it", async () => {
    const offered: unknown[] = [];
    host.recovery = JSON.stringify(record("題", null));
    await auto.startupRecoveryPrompt((r) => offered.push(r));
    expect(offered).toHaveLength(1);
    host.recovery = "{切れた";
    await auto.startupRecoveryPrompt((r) => offered.push(r));
    expect(offered).toHaveLength(1);
    expect(host.recovery).toBe("{切れた");
    await auto.discardRecovery();
    expect(host.recovery).toBeNull();
  });
});
