// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installScriptedHost, removeScriptedHost, settle, type ScriptedHost } from "../testing/scriptedHost";

let host: ScriptedHost;
let openFiles: typeof import("./openFiles");

beforeEach(async () => {
  vi.resetModules();
  host = installScriptedHost();
  openFiles = await import("./openFiles");
});
afterEach(() => removeScriptedHost());

/** A route that records paths and finishes each only when the test says so. */
function slowRoute() {
  const seen: string[] = [];
  const finish: Array<() => void> = [];
  const route = (path: string) =>
    new Promise<void>((resolve) => {
      seen.push(path);
      finish.push(resolve);
    });
  return { seen, finish, route };
}

describe("the open-file hand-over", () => {
  it("subscribes before telling the host it is ready", async () => {
    openFiles.attachOpenFileRoute(async () => undefined);
    await settle();
    const order = host.calls.map((c) => (c.cmd === "listen" ? "listen " + String(c.args.event) : c.cmd));
    expect(order).toEqual(["listen open-file", "frontend_ready"]);
  });

  it("hands every path over once and in order, one operation at a time", async () => {
    host.pendingOpen.push("/a/1.qrlproj", "/a/2.qrldraft");
    const r = slowRoute();
    openFiles.attachOpenFileRoute(r.route);
    await settle();
    host.emit("open-file", ["/a/3.txt"]);
    await settle();
    expect(r.seen).toEqual(["/a/1.qrlproj"]);
    r.finish[0]();
    await settle();
    expect(r.seen).toEqual(["/a/1.qrlproj", "/a/2.qrldraft"]);
    r.finish[1]();
    await settle();
    r.finish[2]();
    await settle();
    expect(r.seen).toEqual(["/a/1.qrlproj", "/a/2.qrldraft", "/a/3.txt"]);
  });

  it("survives being undone and mounted again before the host answers", async () => {
    host.pendingOpen.push("/a/start.qrlproj");
    host.hold("frontend_ready");
    const first = vi.fn(async () => undefined);
    const second = vi.fn(async () => undefined);
    const detach = openFiles.attachOpenFileRoute(first);
    await settle();
    detach();
    openFiles.attachOpenFileRoute(second);
    await settle();
    host.held.get("frontend_ready")!();
    await settle();
    host.emit("open-file", ["/a/later.qrlproj"]);
    await settle();
    expect(first).not.toHaveBeenCalled();
    expect(second.mock.calls).toEqual([["/a/start.qrlproj"], ["/a/later.qrlproj"]]);
    expect(host.calls.filter((c) => c.cmd === "frontend_ready")).toHaveLength(1);
    expect(host.listening("open-file")).toBe(1);
  });

  it("keeps paths that arrive while no route is attached for the next one", async () => {
    const detach = openFiles.attachOpenFileRoute(async () => undefined);
    await settle();
    detach();
    host.emit("open-file", ["/a/waiting.qrlproj"]);
    const next = vi.fn(async () => undefined);
    openFiles.attachOpenFileRoute(next);
    await settle();
    expect(next.mock.calls).toEqual([["/a/waiting.qrlproj"]]);
  });
});
