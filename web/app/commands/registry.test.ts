// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EditorHandle } from "../../editor/editorHandle";
import { appStore } from "../../store";
import { createAppCommands } from "./registry";
import { commandForKey } from "./useKeyCommands";

const press = (code: string, key: string, init: KeyboardEventInit = {}) =>
  new KeyboardEvent("keydown", { code, key, ctrlKey: true, ...init });

function setup() {
  const insertSnippet = vi.fn();
  const editor = { insertSnippet } as unknown as EditorHandle;
  return { insertSnippet, commands: createAppCommands({ editor: () => editor }) };
}

afterEach(() => {
  appStore.getState().setActiveView("body");
  appStore.getState().setFind({ openSearch: false });
});

describe("the command registry outside the host", () => {
  it("inserts the snippet of a digit in the script view, and leaves the key alone elsewhere", () => {
    const { commands, insertSnippet } = setup();
    const first = appStore.getState().snippets[0];
    const command = commandForKey(commands, press("Digit0", "0"), false);
    expect(command?.id).toBe("snippet1");
    void command?.run();
    expect(insertSnippet).toHaveBeenCalledWith(first.type, first.text);
    expect(commandForKey(commands, press("Digit5", "5"), false)).toBeNull();
    appStore.getState().setActiveView("cover");
    expect(commandForKey(commands, press("Digit0", "0"), false)).toBeNull();
  });

  it("opens the find bar but leaves the host's file and zoom keys to the page", () => {
    const { commands } = setup();
    void commandForKey(commands, press("KeyF", "f"), false)?.run();
    expect(appStore.getState().openSearch).toBe(true);
    expect(commandForKey(commands, press("KeyS", "s"), false)).toBeNull();
    expect(commandForKey(commands, press("Equal", "="), false)).toBeNull();
  });

  it("switches to the cast sheet and back with Ctrl+Alt and the tab's position, apart from the snippet keys", () => {
    const { commands } = setup();
    void commandForKey(commands, press("Digit3", "3", { altKey: true }), false)?.run();
    expect(appStore.getState().activeView).toBe("characterTable");
    void commandForKey(commands, press("Digit1", "1", { altKey: true }), false)?.run();
    expect(appStore.getState().activeView).toBe("body");
    expect(commandForKey(commands, press("Digit3", "3"), false)?.id).not.toBe("view.characterTable");
  });

  it("labels menu commands in both languages and snippets through the message table", () => {
    const { commands } = setup();
    const byId = (id: string) => commands.find((c) => c.id === id)!;
    expect([byId("saveAs").label("ja"), byId("saveAs").label("en")]).toEqual(["別名で保存", "Save As..."]);
    expect(byId("snippet1").label("en")).toBe(`Insert: ${appStore.getState().snippets[0].label}`);
    expect(new Set(commands.map((c) => c.id)).size).toBe(commands.length);
  });
});
