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

describe("writeByteFile", () => {
  it("sends the bytes as a plain list of numbers and passes the host's error on", async () => {
    const calls: unknown[] = [];
    installHost(async (cmd, args) => {
      calls.push([cmd, args]);
      if (args?.path === "/") throw "Is a directory (os error 21)";
      return null;
    });
    const { writeByteFile } = await import("./files");
    await writeByteFile("/a.docx", Uint8Array.of(0, 80, 255));
    expect(JSON.stringify(calls)).toBe('[["write_bytes",{"path":"/a.docx","bytes":[0,80,255]}]]');
    await expect(writeByteFile("/", new Uint8Array())).rejects.toBe("Is a directory (os error 21)");
  });
});
