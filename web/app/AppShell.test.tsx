// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { encodeBody } from "../model/body";
import { installScriptedHost, removeScriptedHost, settle, type ScriptedHost } from "../testing/scriptedHost";

// jsdom lays nothing out; the editing toolkit only needs these to answer.
beforeAll(async () => {
  // Transforms the whole page once, outside the first test's time budget; each test still loads it afresh.
  await import("./AppRoot");
  const empty = () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
  Range.prototype.getClientRects = empty;
  Range.prototype.getBoundingClientRect = () => new DOMRect(0, 0, 0, 0);
  Element.prototype.getClientRects = empty;
  document.elementFromPoint = () => null;
});

// Each test imports the whole page afresh, which takes seconds on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

let host: ScriptedHost;

beforeEach(() => {
  vi.resetModules();
  localStorage.clear();
  host = installScriptedHost();
});
afterEach(() => {
  cleanup();
  removeScriptedHost();
});

async function mountFrame() {
  const { AppRoot } = await import("./AppRoot");
  const { appStore } = await import("../store");
  appStore.getState().setLangSetting("ja");
  render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
  await act(() => settle(40));
  return appStore;
}

const steps = () =>
  host.calls.filter((c) => c.cmd === "listen" || c.cmd === "frontend_ready").map((c) => (c.cmd === "listen" ? String(c.args.event) : c.cmd));

describe("the application frame in the desktop host", () => {
  it("installs the close guard, the drop handler and the open-file listener before frontend_ready, and opens a start-up file once", async () => {
    host.files.set("/w/起動.txt", "柱\n一行目");
    host.pendingOpen.push("/w/起動.txt");
    const store = await mountFrame();
    const order = steps();
    const ready = order.indexOf("frontend_ready");
    expect(order.filter((s) => s === "frontend_ready")).toHaveLength(1);
    for (const e of ["window-close-requested", "window-file-drop", "open-file"]) {
      expect(order.indexOf(e)).toBeGreaterThanOrEqual(0);
      expect(order.indexOf(e)).toBeLessThan(ready);
    }
    expect(host.listening("open-file")).toBe(1);
    expect(host.listening("window-file-drop")).toBe(1);
    expect(host.calls.filter((c) => c.cmd === "read_dropped_file")).toHaveLength(1);
    expect(store.getState().path).toBe("/w/起動.txt");
    expect(store.getState().docLoadId).toBe(1);
    expect(host.title).toBe("起動 - Quorlin Writer");
  });

  it("marks the title edited, saves on Ctrl+S and clears the mark", async () => {
    const store = await mountFrame();
    expect(host.title).toBe("Quorlin Writer");
    act(() => store.getState().setText(encodeBody([{ type: "action", text: "書いた" }])));
    await act(() => settle());
    expect(host.title).toBe("*Quorlin Writer");
    host.answers.push("/w/新作.qrlproj");
    const ctrlS = new KeyboardEvent("keydown", { key: "s", code: "KeyS", ctrlKey: true, cancelable: true, bubbles: true });
    act(() => void window.dispatchEvent(ctrlS));
    expect(ctrlS.defaultPrevented).toBe(true);
    await act(() => settle(40));
    expect(host.questions.map((q) => q.cmd)).toEqual(["plugin:dialog|save"]);
    expect(host.files.has("/w/新作.qrlproj")).toBe(true);
    expect(host.title).toBe("新作 - Quorlin Writer");
  });

  it("leaves keys it does not own alone, and shows the unsupported-file dialog for a dropped PDF", async () => {
    await mountFrame();
    const ctrlD = new KeyboardEvent("keydown", { key: "d", code: "KeyD", ctrlKey: true, cancelable: true, bubbles: true });
    act(() => void window.dispatchEvent(ctrlD));
    expect(ctrlD.defaultPrevented).toBe(false);
    host.emit("window-file-drop", { paths: ["/w/a.qrlproj", "/w/scan.pdf"] });
    await act(() => settle());
    expect(host.questions.map((q) => [q.args.title, q.args.message])).toEqual([["ファイル読み込みエラー", "適切なファイル形式でありません。"]]);
  });
});

describe("the application frame in a browser", () => {
  it("keeps find working but installs none of the host's keys, guards or title", async () => {
    removeScriptedHost();
    const store = await mountFrame();
    const key = (init: KeyboardEventInit) => {
      const e = new KeyboardEvent("keydown", { cancelable: true, bubbles: true, ...init });
      act(() => void window.dispatchEvent(e));
      return e.defaultPrevented;
    };
    expect(key({ key: "s", code: "KeyS", ctrlKey: true })).toBe(false);
    expect(key({ key: "=", code: "Equal", ctrlKey: true })).toBe(false);
    expect(store.getState().zoom).toBe(1);
    expect(key({ key: "f", code: "KeyF", ctrlKey: true })).toBe(true);
    expect(store.getState().openSearch).toBe(true);
  });
});

describe("zoom keys in the desktop host", () => {
  it("step the zoom and reset it", async () => {
    const store = await mountFrame();
    const key = (init: KeyboardEventInit) =>
      act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { cancelable: true, bubbles: true, ctrlKey: true, ...init })));
    store.getState().setZoom(1.5);
    key({ key: "=", code: "Equal" });
    key({ key: "=", code: "Equal" });
    // Steps of 0.1, kept on the 1/32 grid.
    expect(store.getState().zoom).toBe(1.6875);
    key({ key: "-", code: "Minus" });
    expect(store.getState().zoom).toBe(1.59375);
    key({ key: ")", code: "Digit0", shiftKey: true });
    expect(store.getState().zoom).toBe(1);
  });
});

describe("Word files in the desktop host", () => {
  it("open through the Word reader as a plain-text script, and a file it cannot read shows its failure", async () => {
    const { buildDocx, docxParagraphs } = await import("../testing/wordFiles");
    const { parsePlainText } = await import("../model/project");
    const bytes = new Map([
      ["/w/台本.docx", buildDocx(docxParagraphs(["◯公園", "太郎「おはよう」"]))],
      ["/w/壊れ.doc", new TextEncoder().encode("not a Word file")],
    ]);
    const hostInterface = window.__QRL_HOST__!;
    const invoke = hostInterface.invoke;
    hostInterface.invoke = async (cmd, args) => {
      if (cmd !== "read_file_bytes") return invoke(cmd, args);
      host.calls.push({ cmd, args: args ?? {} });
      return Array.from(bytes.get(String(args?.path))!);
    };
    host.pendingOpen.push("/w/台本.docx", "/w/壊れ.doc");
    const store = await mountFrame();
    expect(host.calls.filter((c) => c.cmd === "read_file_bytes").map((c) => c.args.path)).toEqual(["/w/台本.docx", "/w/壊れ.doc"]);
    expect(store.getState().path).toBe("/w/台本.docx");
    expect(store.getState().text).toBe(encodeBody(parsePlainText("◯公園\n太郎「おはよう」")));
    expect(parsePlainText("◯公園\n太郎「おはよう」").map((b) => b.type)).toEqual(["scene", "dialog"]);
    const shown = host.questions.filter((q) => q.cmd === "plugin:dialog|message").map((q) => [q.args.title, q.args.message]);
    expect(shown).toEqual([["ファイル読み込みエラー", "Error: Word 文書として読めませんでした"]]);
  });
});

describe("the graph view", () => {
  it("opens from its status-bar tab over the store's script, shares the focus and starts afresh on a load", async () => {
    const { fireEvent } = await import("@testing-library/react");
    const store = await mountFrame();
    const body = encodeBody([
      { type: "scene", text: "駅" },
      { type: "dialog", character: "太郎", text: "花子、おはよう。" },
      { type: "dialog", character: "花子", text: "おはよう。" },
    ]);
    act(() => store.getState().setText(body));
    const tab = document.querySelector<HTMLButtonElement>("button[data-view=graph]");
    expect(tab).not.toBeNull();
    act(() => fireEvent.click(tab!));
    expect(store.getState().activeView).toBe("graph");
    const graph = document.querySelector(".qrl-editor-screen .qrl-graph");
    expect(graph).not.toBeNull();
    expect([...graph!.querySelectorAll(".qrl-graph-node")].map((n) => n.getAttribute("data-name")).sort()).toEqual(["太郎", "花子"]);
    expect(graph!.querySelectorAll(".qrl-graph-edge")).toHaveLength(1);
    expect((document.querySelector(".qrl-paper-stage") as HTMLElement).style.display).toBe("none");

    // A click on a circle focuses that person through the store; the focus comes back as a thick stroke.
    const taro = graph!.querySelector('.qrl-graph-node[data-name="太郎"]')!;
    act(() => {
      fireEvent.pointerDown(taro, { button: 0, clientX: 10, clientY: 10 });
      fireEvent.pointerUp(taro, { button: 0, clientX: 10, clientY: 10 });
    });
    expect(store.getState().graphFocus).toEqual({ kind: "character", name: "太郎" });
    expect(taro.querySelector("circle")!.getAttribute("stroke-width")).toBe("3");

    // A loaded project replaces the graph element and shows the new people.
    const { emptyDraftContent, newDraft } = await import("../model/project");
    const draft = newDraft({ ...emptyDraftContent(), body: encodeBody([{ type: "dialog", character: "次郎", text: "三郎と。" }]) }, "初稿");
    act(() => store.getState().loadProject({ title: "別", author: "", drafts: [draft], activeId: draft.id, snippets: [] }, null));
    const next = document.querySelector(".qrl-editor-screen .qrl-graph");
    expect(next).not.toBe(graph);
    expect([...next!.querySelectorAll(".qrl-graph-node")].map((n) => n.getAttribute("data-name"))).toEqual(["次郎"]);

    act(() => fireEvent.click(document.querySelector<HTMLButtonElement>("button[data-view=body]")!));
    expect(document.querySelector(".qrl-graph")).toBeNull();
    expect(store.getState().graphFocus).toBeNull();
  });
});

describe("the native menu in the desktop host", () => {
  const labels = () => (host.menu as { menus: Array<{ label: string }> }).menus.map((m) => m.label);

  it("is built in the store's language and rebuilt whole when the language changes", async () => {
    const store = await mountFrame();
    await act(() => settle(40));
    expect(labels()).toEqual(["ファイル", "編集", "書式", "表示", "ヘルプ"]);
    const builds = () => host.calls.filter((c) => c.cmd === "plugin:menu|set_app_menu").length;
    const before = builds();
    act(() => store.getState().setLangSetting("en"));
    await act(() => settle(40));
    expect(builds()).toBe(before + 1);
    expect(labels()).toEqual(["File", "Edit", "Format", "View", "Help"]);
  });

  it("runs an activated item, but none while a page dialog or a composition is open", async () => {
    const store = await mountFrame();
    await act(() => settle(40));
    store.getState().setZoom(1);
    act(() => host.emit("menu-activated", { id: "zoomIn" }));
    expect(store.getState().zoom).toBe(1.09375);
    const veil = document.createElement("div");
    veil.setAttribute("data-qrl-overlay", "");
    document.body.append(veil);
    act(() => host.emit("menu-activated", { id: "zoomIn" }));
    const ctrlS = new KeyboardEvent("keydown", { key: "s", code: "KeyS", ctrlKey: true, cancelable: true, bubbles: true });
    act(() => void window.dispatchEvent(ctrlS));
    veil.remove();
    document.dispatchEvent(new CompositionEvent("compositionstart"));
    act(() => host.emit("menu-activated", { id: "zoomIn" }));
    document.dispatchEvent(new CompositionEvent("compositionend"));
    expect(store.getState().zoom).toBe(1.09375);
    await act(() => settle(40));
    expect(host.questions).toEqual([]);
  });
});
