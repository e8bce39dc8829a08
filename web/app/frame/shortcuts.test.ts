import { describe, expect, it } from "vitest";
import { shortcutCommand, type ShortcutKey } from "./shortcuts";

// "Mod" is Cmd on macOS and Ctrl elsewhere; other modifiers as written.
function key(spec: string, code: string, keyText: string, isMac: boolean): ShortcutKey {
  const has = (m: string) => spec.split("+").includes(m);
  return {
    metaKey: has("Meta") || (isMac && has("Mod")),
    ctrlKey: has("Ctrl") || (!isMac && has("Mod")),
    altKey: has("Alt"),
    shiftKey: has("Shift"),
    code,
    key: keyText,
  };
}

describe("shortcutCommand", () => {
  it.each([
    // macOS: only zoom keys; the menu carries the rest.
    [true, "Mod", "Equal", "=", "zoomIn"],
    [true, "Mod+Shift", "Equal", "+", "zoomIn"],
    [true, "Mod", "Minus", "-", "zoomOut"],
    [true, "Mod+Alt", "Digit0", "º", "zoomReset"],
    [true, "Mod+Shift", "Digit0", ")", "zoomReset"],
    [true, "Mod", "KeyS", "s", null],
    [true, "Mod+Ctrl", "Equal", "=", null],
    [true, "Mod+Alt", "KeyI", "ˆ", null],
    // elsewhere
    [false, "Mod", "KeyS", "s", "save"],
    [false, "Mod+Shift", "KeyS", "S", "saveAs"],
    [false, "Mod+Shift", "KeyV", "V", "pastePlain"],
    [false, "Mod+Alt", "KeyI", "i", "devtools"],
    [false, "Mod", "Digit0", "0", null],
    [false, "Mod+Meta", "KeyS", "s", null],
    [false, "Mod", "KeyN", "n", "new"],
    [false, "Mod", "KeyO", "o", "open"],
    [false, "Mod", "KeyQ", "q", "quit"],
    [false, "Mod+Shift", "KeyN", "N", null],
    [false, "Mod", "NumpadAdd", "+", "zoomIn"],
    [false, "Mod", "NumpadSubtract", "-", "zoomOut"],
    [false, "Mod+Shift", "Numpad0", "Insert", "zoomReset"],
    // A Japanese layout: the physical S key still saves whatever it types.
    [false, "Mod", "KeyS", "と", "save"],
    [false, "", "KeyS", "s", null],
    [false, "Alt", "KeyS", "s", null],
  ] as const)("mac=%s %s %s (%s) → %s", (isMac, mods, code, keyText, command) => {
    expect(shortcutCommand(key(mods, code, keyText, isMac), isMac)).toBe(command);
  });
});
