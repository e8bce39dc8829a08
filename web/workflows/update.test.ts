// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

type Handler = (e: { event: string; payload: unknown }) => void;

interface FakeHost {
  calls: string[];
  messages: Array<{ kind: string; title: string; message: string }>;
  emit(event: string, payload: unknown): void;
}

/** A host whose commands answer from `answers`; a function answer runs, a thrown value rejects. */
function installHost(answers: Record<string, unknown>): FakeHost {
  const listeners = new Map<string, Set<Handler>>();
  const host: FakeHost = {
    calls: [],
    messages: [],
    emit: (event, payload) => listeners.get(event)?.forEach((h) => h({ event, payload })),
  };
  const invoke = async (cmd: string, args?: Record<string, unknown>) => {
    host.calls.push(cmd);
    if (cmd === "plugin:dialog|message") {
      host.messages.push({ kind: String(args?.kind), title: String(args?.title), message: String(args?.message) });
      return "OK";
    }
    const a = answers[cmd];
    if (typeof a === "function") return (a as (args?: Record<string, unknown>) => unknown)(args);
    if (a instanceof Error) throw a.message;
    return a ?? null;
  };
  const listen = async (event: string, h: Handler) => {
    if (!listeners.has(event)) listeners.set(event, new Set());
    listeners.get(event)!.add(h);
    return () => listeners.get(event)!.delete(h);
  };
  Object.defineProperty(window, "__QRL_HOST__", { value: { invoke, listen }, configurable: true });
  return host;
}

const found = { rid: 7, version: "1.0.0", notes: "" };

beforeEach(() => {
  vi.resetModules();
  localStorage.clear();
  delete (window as { __QRL_HOST__?: unknown }).__QRL_HOST__;
});

describe("checkForUpdate", () => {
  it("answers each status from the host's answers", async () => {
    const cases: Array<[Record<string, unknown>, unknown]> = [
      [{ has_package_identity: false, "plugin:updater|check": found }, { status: "available", info: { version: "1.0.0", notes: "", handle: found } }],
      [{ has_package_identity: false, "plugin:updater|check": null }, { status: "current" }],
      [{ has_package_identity: true, "plugin:updater|check": found }, { status: "managed" }],
      [{ has_package_identity: new Error("no such command"), "plugin:updater|check": null }, { status: "current" }],
      [{ has_package_identity: false, "plugin:updater|check": new Error("could not reach the update server") }, { status: "error", message: "could not reach the update server" }],
    ];
    for (const [answers, expected] of cases) {
      vi.resetModules();
      installHost(answers);
      const { checkForUpdate } = await import("./update");
      expect(await checkForUpdate()).toEqual(expected);
    }
  });

  it("asks the host for the allowance once per page load", async () => {
    const host = installHost({ has_package_identity: false, "plugin:updater|check": null });
    const { checkForUpdate, isSelfUpdateAllowed } = await import("./update");
    await checkForUpdate();
    await checkForUpdate();
    expect(await isSelfUpdateAllowed()).toBe(true);
    expect(host.calls.filter((c) => c === "has_package_identity")).toHaveLength(1);
  });

  it("outside the host makes no check", async () => {
    const { checkForUpdate, isSelfUpdateAllowed } = await import("./update");
    expect(await isSelfUpdateAllowed()).toBe(false);
    expect(await checkForUpdate()).toEqual({ status: "error", message: "not running in the app" });
  });
});

describe("installUpdate", () => {
  it("reports the received share of the announced size, capped at 1, then restarts", async () => {
    let host!: FakeHost;
    const chunks = [400, 400, 400];
    host = installHost({
      "plugin:updater|download_and_install": () => {
        host.emit("updater-download", { rid: 7, event: "Started", contentLength: 1000 });
        host.emit("updater-download", { rid: 8, event: "Progress", chunkLength: 999 }); // another update's
        for (const c of chunks) host.emit("updater-download", { rid: 7, event: "Progress", chunkLength: c });
        host.emit("updater-download", { rid: 7, event: "Finished" });
        return null;
      },
    });
    const { installUpdate } = await import("./update");
    const progress: number[] = [];
    await installUpdate({ version: "1.0.0", notes: "", handle: found }, (p) => progress.push(p));
    expect(progress).toEqual([0.4, 0.8, 1]);
    expect(host.calls.slice(-1)).toEqual(["plugin:process|restart"]);
  });

  it("without an announced size reports nothing; a failure rejects without restarting", async () => {
    let host!: FakeHost;
    host = installHost({
      "plugin:updater|download_and_install": () => {
        host.emit("updater-download", { rid: 7, event: "Started", contentLength: null });
        host.emit("updater-download", { rid: 7, event: "Progress", chunkLength: 10 });
        return null;
      },
    });
    const { installUpdate } = await import("./update");
    const progress: number[] = [];
    await installUpdate({ version: "1.0.0", notes: "", handle: found }, (p) => progress.push(p));
    expect(progress).toEqual([]);

    vi.resetModules();
    host = installHost({ "plugin:updater|download_and_install": new Error("the update's signature does not match the downloaded file") });
    const again = await import("./update");
    await expect(again.installUpdate({ version: "1.0.0", notes: "", handle: found }, () => undefined)).rejects.toBe(
      "the update's signature does not match the downloaded file",
    );
    expect(host.calls).not.toContain("plugin:process|restart");
  });
});

describe("the checks the frame runs", () => {
  it("at start offers a newer version unless it was skipped or the frame went away", async () => {
    installHost({ has_package_identity: false, "plugin:updater|check": found });
    const { silentUpdateCheck } = await import("./update");
    const { writeSkippedUpdateVersion } = await import("../store/settings");
    const offered: string[] = [];
    await silentUpdateCheck(() => false, (i) => offered.push(i.version));
    await silentUpdateCheck(() => true, (i) => offered.push(i.version));
    writeSkippedUpdateVersion("1.0.0");
    await silentUpdateCheck(() => false, (i) => offered.push(i.version));
    expect(offered).toEqual(["1.0.0"]);
  });

  it("from the menu reports every outcome in the current language, offers even a skipped version, and runs one check at a time", async () => {
    let release!: () => void;
    const host = installHost({
      has_package_identity: false,
      "plugin:updater|check": () => new Promise((r) => (release = () => r(null))),
      "plugin:app|version": "0.9.0",
    });
    const { checkForUpdatesManually } = await import("./update");
    const first = checkForUpdatesManually(() => undefined);
    await checkForUpdatesManually(() => undefined); // ignored while the first runs
    await vi.waitFor(() => expect(release).toBeTypeOf("function"));
    release();
    await first;
    expect(host.calls.filter((c) => c === "plugin:updater|check")).toHaveLength(1);
    expect(host.messages).toEqual([{ kind: "info", title: "Update", message: "You are up to date (version 0.9.0)." }]);

    vi.resetModules();
    const failing = installHost({ has_package_identity: false, "plugin:updater|check": new Error("HTTP 503") });
    const m = await import("./update");
    await m.checkForUpdatesManually(() => undefined);
    expect(failing.messages).toEqual([
      {
        kind: "error",
        title: "Could not check for updates",
        message: "Check your network connection and try again.\n\nHTTP 503",
      },
    ]);

    vi.resetModules();
    installHost({ has_package_identity: false, "plugin:updater|check": found });
    const s = await import("../store/settings");
    s.writeSkippedUpdateVersion("1.0.0");
    const offered: string[] = [];
    await (await import("./update")).checkForUpdatesManually((i) => offered.push(i.version));
    expect(offered).toEqual(["1.0.0"]);
  });
});
