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

describe("inDesktopHost", () => {
  it("is false in an ordinary browser, and commands are refused there", async () => {
    const host = await import("./host");
    expect(host.inDesktopHost).toBe(false);
    await expect(host.invoke("quit_app")).rejects.toBe("not running in the desktop host");
  });

  it("is true when the host's interface object is present, and passes errors through as text", async () => {
    installHost(async (cmd) => {
      throw `Command ${cmd} not found`;
    });
    const host = await import("./host");
    expect(host.inDesktopHost).toBe(true);
    await expect(host.invoke("nope")).rejects.toBe("Command nope not found");
  });
});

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
    const { saveWindowSize } = await import("../workflows/windowGeometry");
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
    const { saveWindowSize } = await import("../workflows/windowGeometry");
    saveWindowSize();
    await vi.advanceTimersByTimeAsync(300);
    expect(invoke.mock.calls.map(([cmd]) => cmd)).not.toContain("window_size_save");
  });

  it("does nothing outside the host", async () => {
    vi.useFakeTimers();
    const { saveWindowSize } = await import("../workflows/windowGeometry");
    expect(() => saveWindowSize()).not.toThrow();
    await vi.advanceTimersByTimeAsync(1000);
  });
});
