// The file, paste and zoom keys that the window's key listener maps to commands.

/** A command named by a key press. */
export type ShortcutCommand =
  | "zoomIn"
  | "zoomOut"
  | "zoomReset"
  | "saveAs"
  | "pastePlain"
  | "new"
  | "open"
  | "save"
  | "quit"
  | "devtools";

/** The key fields `shortcutCommand` reads. */
export type ShortcutKey = Pick<KeyboardEvent, "metaKey" | "ctrlKey" | "altKey" | "shiftKey" | "key" | "code">;

/**
 * The command of a key press, or null. The primary modifier is Cmd on macOS and Ctrl elsewhere;
 * the other one must not be held. Letters match by physical key; zoom keys by character or keypad.
 * On macOS the menu's accelerators carry the file commands, so only zoom keys are answered there.
 */
export function shortcutCommand(e: ShortcutKey, isMac: boolean): ShortcutCommand | null {
  const primary = isMac ? e.metaKey : e.ctrlKey;
  const other = isMac ? e.ctrlKey : e.metaKey;
  if (!primary || other) return null;
  if (e.altKey) {
    if (e.code === "Digit0" || e.code === "Numpad0") return "zoomReset";
    if (!isMac && e.code === "KeyI") return "devtools";
    return null;
  }
  if (e.key === "+" || e.key === "=" || e.code === "NumpadAdd") return "zoomIn";
  if (e.key === "-" || e.code === "NumpadSubtract") return "zoomOut";
  if (e.shiftKey && (e.code === "Digit0" || e.code === "Numpad0" || e.key === "0" || e.key === ")")) return "zoomReset";
  if (isMac) return null;
  if (e.shiftKey) {
    if (e.code === "KeyS") return "saveAs";
    if (e.code === "KeyV") return "pastePlain";
    return null;
  }
  switch (e.code) {
    case "KeyN":
      return "new";
    case "KeyO":
      return "open";
    case "KeyS":
      return "save";
    case "KeyQ":
      return "quit";
    default:
      return null;
  }
}
