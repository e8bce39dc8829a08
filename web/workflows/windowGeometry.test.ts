// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

function installHost(invoke: Invoke) {
  Object.defineProperty(window, "__QRL_HOST__", {
    value: { invoke, listen: vi.fn(async () => () => undefined) },
    configurable: true,
  });
}

beforeEach(() => {
  vi.resetModules();
  delete (window as { __QRL_HOST__?: unknown }).__QRL_HOST__;
});
afterEach(() => vi.useRealTimers());

describe("saveWindowSize", () => {
  it("saves once, 300 ms after the last of a burst of calls, with the current geometry", async () => {
    vi.useFakeTimers();
    const calls: [string, Record<string, unknown> | undefined][] = [];
    installHost(async (cmd, args) => {
      calls.push([cmd, args]);
      if (cmd === "plugin:window|inner_size") return { width: 1200, height: 800 };
      if (cmd === "plugin:window|outer_position") return { x: -5, y: 40 };
      return null;
    });
    const { saveWindowSize } = await import("./windowGeometry");
    for (let i = 0; i < 10; i++) {
      saveWindowSize();
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(199);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    const saves = calls.filter(([cmd]) => cmd === "window_size_save");
    expect(saves).toEqual([["window_size_save", { width: 1200, height: 800, x: -5, y: 40 }]]);
  });

  it("ignores a failed query without saving or throwing", async () => {
    vi.useFakeTimers();
    const invoke = vi.fn(async (cmd: string) => {
      if (cmd === "plugin:window|outer_position") throw "the window cannot tell its outer_position";
      return { width: 1, height: 1 };
    });
    installHost(invoke);
    const { saveWindowSize } = await import("./windowGeometry");
    saveWindowSize();
    await vi.advanceTimersByTimeAsync(300);
    expect(invoke.mock.calls.map(([cmd]) => cmd)).not.toContain("window_size_save");
  });

  it("does nothing outside the host", async () => {
    vi.useFakeTimers();
    const { saveWindowSize } = await import("./windowGeometry");
    // The page loaded without a host; one appearing later must still hear nothing from it.
    const invoke = vi.fn(async () => ({ width: 1, height: 1, x: 0, y: 0 }));
    installHost(invoke);
    expect(() => saveWindowSize()).not.toThrow();
    await vi.advanceTimersByTimeAsync(1000);
    expect(invoke).not.toHaveBeenCalled();
  });
});
