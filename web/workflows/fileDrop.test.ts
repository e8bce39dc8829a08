// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installScriptedHost, removeScriptedHost, settle, type ScriptedHost } from "../testing/scriptedHost";
import { droppedFileKind, routeDrop } from "./fileDrop";

describe("routing a drop", () => {
  it.each([
    ["/a/台本.qrlproj", "project"],
    ["/a/台本.TXT", "project"],
    ["/a/b.docx", "project"],
    ["/a/b.doc", "project"],
    ["/a/b.QRLDRAFT", "draft"],
    ["/a/b.pdf", "rejected"],
    ["/a/txt", "rejected"],
    ["/a.d/file", "rejected"],
  ])("%s is %s", (path, kind) => {
    expect(droppedFileKind(path)).toBe(kind);
  });

  it("takes only the last of several paths, and nothing of none", () => {
    const handler = { onDroppedTextFile: vi.fn(), onDroppedDraftFile: vi.fn(), onRejected: vi.fn() };
    routeDrop([], handler);
    routeDrop(["/a/x.qrldraft", "/a/y.pdf", "/a/z.txt"], handler);
    routeDrop(["/a/z.txt", "/a/y.pdf"], handler);
    expect(handler.onDroppedTextFile.mock.calls).toEqual([["/a/z.txt"]]);
    expect(handler.onRejected.mock.calls).toEqual([["/a/y.pdf"]]);
    expect(handler.onDroppedDraftFile).not.toHaveBeenCalled();
  });
});

describe("installFileDrop", () => {
  let host: ScriptedHost;
  beforeEach(() => {
    vi.resetModules();
    host = installScriptedHost();
  });
  afterEach(() => removeScriptedHost());

  it("routes window drops until removed, also when removed before the subscription arrived", async () => {
    const { installFileDrop } = await import("./fileDrop");
    const handler = { onDroppedTextFile: vi.fn(), onDroppedDraftFile: vi.fn(), onRejected: vi.fn() };
    const early = installFileDrop(handler);
    early();
    const remove = installFileDrop(handler);
    await settle();
    expect(host.listening("window-file-drop")).toBe(1);
    host.emit("window-file-drop", { paths: ["/a/b.qrldraft"] });
    remove();
    host.emit("window-file-drop", { paths: ["/a/c.qrldraft"] });
    expect(handler.onDroppedDraftFile.mock.calls).toEqual([["/a/b.qrldraft"]]);
    expect(host.listening("window-file-drop")).toBe(0);
  });

  it("keeps dropped files out of the page, but not text dragged inside it", async () => {
    const { installFileDrop } = await import("./fileDrop");
    const remove = installFileDrop({ onDroppedTextFile: vi.fn(), onDroppedDraftFile: vi.fn(), onRejected: vi.fn() });
    const drop = (types: string[]) => {
      const e = new Event("drop", { bubbles: true, cancelable: true });
      Object.defineProperty(e, "dataTransfer", { value: { types } });
      document.body.dispatchEvent(e);
      return e.defaultPrevented;
    };
    expect(drop(["Files", "text/uri-list"])).toBe(true);
    expect(drop(["text/uri-list"])).toBe(true);
    expect(drop(["text/html", "text/plain"])).toBe(false);
    remove();
    expect(drop(["Files"])).toBe(false);
  });
});
