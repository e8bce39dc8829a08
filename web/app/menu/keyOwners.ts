// One owner per key: a native menu accelerator, or the page. An installed accelerator would take the
// key before the page sees it, so the page's own keys are only shown in the menu, never installed.
import type { KeyOwner } from "../../bridge/menu";
import type { ShortcutKey } from "../commands/keys";

/** Every accelerator the menu shows, with the owner that answers it. */
export const keyOwners: Readonly<Record<string, KeyOwner>> = Object.freeze({
  // File, edit and view commands: the menu item runs them.
  "CommandOrControl+N": "menu",
  "CommandOrControl+O": "menu",
  "CommandOrControl+S": "menu",
  "Shift+CommandOrControl+S": "menu",
  "CommandOrControl+E": "menu",
  "CommandOrControl+Q": "menu",
  "Alt+CommandOrControl+I": "menu",
  "CommandOrControl+Shift+V": "menu",
  "CommandOrControl+F": "menu",
  "CommandOrControl+Equal": "menu",
  "CommandOrControl+Minus": "menu",
  "Alt+CommandOrControl+0": "menu",
  // Formatting needs the editor's selection: the editor's own key bindings answer these.
  "CommandOrControl+B": "page",
  "CommandOrControl+I": "page",
  "CommandOrControl+U": "page",
  "Shift+CommandOrControl+X": "page",
  "Shift+CommandOrControl+H": "page",
  // Editing keys belong to the focused field (the editor's history, or the web view's own editing).
  "CommandOrControl+Z": "page",
  "Shift+CommandOrControl+Z": "page",
  "CommandOrControl+X": "page",
  "CommandOrControl+C": "page",
  "CommandOrControl+V": "page",
  "CommandOrControl+A": "page",
});

/** The owner of an accelerator the menu shows; accelerators missing from the table are refused. */
export function ownerOf(accelerator: string): KeyOwner {
  const owner = keyOwners[accelerator];
  if (!owner) throw new Error(`no owner for the key ${accelerator}`);
  return owner;
}

/** An accelerator in one spelling: "Ctrl+Alt+Shift+KEY", modifiers in that order. */
export function canonicalAccelerator(accelerator: string): string {
  const parts = accelerator.split("+");
  const key = parts.pop() ?? "";
  const has = (names: string[]) => parts.some((p) => names.includes(p));
  const mods = [
    has(["CommandOrControl", "CmdOrCtrl", "Control", "Ctrl"]) ? "Ctrl" : "",
    has(["Alt", "Option"]) ? "Alt" : "",
    has(["Shift"]) ? "Shift" : "",
  ].filter(Boolean);
  return [...mods, key.length === 1 ? key.toUpperCase() : key].join("+");
}

/** The accelerator a key press spells off macOS, by physical key; null for keys no accelerator uses. */
export function eventAccelerator(e: ShortcutKey): string | null {
  if (e.metaKey || !e.ctrlKey) return null;
  let key: string | null = null;
  if (/^Key[A-Z]$/.test(e.code)) key = e.code.slice(3);
  else if (/^Digit[0-9]$/.test(e.code)) key = e.code.slice(5);
  else if (e.code === "Equal" || e.code === "Minus") key = e.code;
  if (key === null) return null;
  return ["Ctrl", e.altKey ? "Alt" : "", e.shiftKey ? "Shift" : "", key].filter(Boolean).join("+");
}

let installedMenuKeys: ReadonlySet<string> = new Set();

/** Records the accelerators the installed menu bar answers itself. */
export function setMenuOwnedKeys(keys: Iterable<string>): void {
  installedMenuKeys = new Set(keys);
}

/** True when the installed menu bar answers this key press: the page must leave it alone. */
export function menuOwnsKey(e: ShortcutKey): boolean {
  const accel = eventAccelerator(e);
  return accel !== null && installedMenuKeys.has(accel);
}
