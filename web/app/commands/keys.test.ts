import { describe, expect, it } from "vitest";
import { findKey, matchesKey, shortcutCommand, snippetKey, type ShortcutKey } from "./keys";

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

describe("bindings beside the shortcut table", () => {
  const outside = { isMac: false, inTextField: false };
  it.each([
    ["Ctrl+F finds", findKey, key("Mod", "KeyF", "f", false), outside, true],
    ["Cmd+F finds off macOS too", findKey, key("Meta", "KeyF", "f", false), outside, true],
    ["Alt does not stop find", findKey, key("Mod+Alt", "KeyF", "f", false), outside, true],
    ["Shift stops find", findKey, key("Mod+Shift", "KeyF", "F", false), outside, false],
    ["find needs Cmd or Ctrl", findKey, key("", "KeyF", "f", false), outside, false],
    ["a digit inserts a snippet", snippetKey("3"), key("Mod", "Digit3", "3", false), outside, true],
    ["not in a text field", snippetKey("3"), key("Mod", "Digit3", "3", false), { isMac: false, inTextField: true }, false],
    ["not with Alt", snippetKey("3"), key("Mod+Alt", "Digit3", "3", false), outside, false],
    ["by the typed digit", snippetKey("3"), key("Mod", "Digit4", "3", false), outside, true],
  ] as const)("%s", (_name, binding, e, place, expected) => {
    expect(matchesKey(binding, e, place)).toBe(expected);
  });
});
