// Key bindings as data, and the match of a key press against them. The primary modifier is Cmd on
// macOS and Ctrl elsewhere; letters match by physical key so that any keyboard layout works.

/** The key fields a binding reads. */
export type ShortcutKey = Pick<KeyboardEvent, "metaKey" | "ctrlKey" | "altKey" | "shiftKey" | "key" | "code">;

/** One key combination that runs a command. */
export interface KeyBinding {
  /** "primary": the primary modifier held and the other one not; "either": Cmd or Ctrl, the other free. */
  readonly mod: "primary" | "either";
  /** Physical keys (`KeyboardEvent.code`) that match. */
  readonly codes?: readonly string[];
  /** Typed characters (`KeyboardEvent.key`) that match. */
  readonly chars?: readonly string[];
  /** Whether Shift must be held, must not be, or does not matter. */
  readonly shift: boolean | "any";
  /** Whether Alt (Option) must be held, must not be, or does not matter. */
  readonly alt: boolean | "any";
  /** Not answered on macOS, where the menu's accelerators carry the command. */
  readonly offMac?: boolean;
  /** Not answered while the focus is in an input or a text area. */
  readonly outsideTextFields?: boolean;
}

/** Where a key press happens. */
export interface KeyPlace {
  isMac: boolean;
  inTextField: boolean;
}

function held(rule: boolean | "any", down: boolean): boolean {
  return rule === "any" || rule === down;
}

/** Whether the key press matches the binding. */
export function matchesKey(binding: KeyBinding, e: ShortcutKey, place: KeyPlace): boolean {
  if (binding.offMac && place.isMac) return false;
  if (binding.outsideTextFields && place.inTextField) return false;
  if (binding.mod === "primary") {
    const primary = place.isMac ? e.metaKey : e.ctrlKey;
    const other = place.isMac ? e.ctrlKey : e.metaKey;
    if (!primary || other) return false;
  } else if (!(e.metaKey || e.ctrlKey)) {
    return false;
  }
  if (!held(binding.shift, e.shiftKey) || !held(binding.alt, e.altKey)) return false;
  return (binding.codes?.includes(e.code) ?? false) || (binding.chars?.includes(e.key) ?? false);
}

/** A command named by the window's file, paste and zoom keys. */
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

const digitZero = ["Digit0", "Numpad0"];

/**
 * The file, paste and zoom keys, in the order they are tried. On macOS only the zoom keys are
 * answered here; "devtools" is named so that the page leaves that key to the host.
 */
export const shortcutKeys: readonly (readonly [ShortcutCommand, KeyBinding])[] = [
  ["zoomIn", { mod: "primary", chars: ["+", "="], codes: ["NumpadAdd"], shift: "any", alt: false }],
  ["zoomOut", { mod: "primary", chars: ["-"], codes: ["NumpadSubtract"], shift: "any", alt: false }],
  ["zoomReset", { mod: "primary", codes: digitZero, shift: "any", alt: true }],
  ["zoomReset", { mod: "primary", codes: digitZero, chars: ["0", ")"], shift: true, alt: false }],
  ["devtools", { mod: "primary", codes: ["KeyI"], shift: "any", alt: true, offMac: true }],
  ["saveAs", { mod: "primary", codes: ["KeyS"], shift: true, alt: false, offMac: true }],
  ["pastePlain", { mod: "primary", codes: ["KeyV"], shift: true, alt: false, offMac: true }],
  ["new", { mod: "primary", codes: ["KeyN"], shift: false, alt: false, offMac: true }],
  ["open", { mod: "primary", codes: ["KeyO"], shift: false, alt: false, offMac: true }],
  ["save", { mod: "primary", codes: ["KeyS"], shift: false, alt: false, offMac: true }],
  ["quit", { mod: "primary", codes: ["KeyQ"], shift: false, alt: false, offMac: true }],
];

/** The bindings of one shortcut command. */
export function keysOf(command: ShortcutCommand): KeyBinding[] {
  return shortcutKeys.filter(([c]) => c === command).map(([, binding]) => binding);
}

/** The command of a key press, or null: the first of `shortcutKeys` that matches. */
export function shortcutCommand(e: ShortcutKey, isMac: boolean): ShortcutCommand | null {
  const place = { isMac, inTextField: false };
  return shortcutKeys.find(([, binding]) => matchesKey(binding, e, place))?.[0] ?? null;
}

/** Cmd/Ctrl+F, on every platform. */
export const findKey: KeyBinding = { mod: "either", chars: ["f", "F"], shift: false, alt: "any" };

/** Cmd/Ctrl+E, on every platform. */
export const exportKey: KeyBinding = { mod: "either", chars: ["e", "E"], shift: false, alt: "any" };

/** Cmd/Ctrl with a digit, outside text fields. */
export function snippetKey(digit: string): KeyBinding {
  return { mod: "either", chars: [digit], shift: false, alt: false, outsideTextFields: true };
}
