// Key bindings of the manuscript and the two capture-phase key listeners that run ahead of the
// toolkit's own key handling.

import { keymap } from "prosemirror-keymap";
import { redo, undo } from "prosemirror-history";
import type { Command, Plugin } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import {
  caretToScriptEnd,
  cycleSceneVariant,
  enterCommand,
  removeEmptyDialog,
  setLineTypeCommand,
  toggleFormatCommand,
  toggleNameSpeech,
  toggleTcyCommand,
} from "./commands";

/** Undo and redo keys. */
export function historyKeymap(): Plugin {
  return keymap({ "Mod-z": undo, "Mod-y": redo, "Shift-Mod-z": redo });
}

/** The screenplay's own keys: line types, Enter, Tab, and removing an empty dialogue. */
export function screenplayKeymap(): Plugin {
  return keymap({
    "Mod-j": setLineTypeCommand("action"),
    "Mod-k": setLineTypeCommand("dialog"),
    "Mod-l": cycleSceneVariant,
    Enter: enterCommand,
    Tab: toggleNameSpeech,
    Backspace: removeEmptyDialog,
    Delete: removeEmptyDialog,
    "Mod-Home": caretToScriptEnd(-1),
    "Mod-End": caretToScriptEnd(1),
  });
}

// Matched by physical key so that the shortcuts work with any keyboard layout.
const formatKeys: Readonly<Record<string, { shift: boolean; command: Command }>> = {
  KeyB: { shift: false, command: toggleFormatCommand("bold") },
  KeyI: { shift: false, command: toggleFormatCommand("italic") },
  KeyU: { shift: false, command: toggleFormatCommand("underline") },
  KeyX: { shift: true, command: toggleFormatCommand("strike") },
  KeyH: { shift: true, command: toggleTcyCommand },
};

/** Format keys with Command or Control (not Option): the default is prevented whether or not the command applies. */
export function handleFormatKey(view: EditorView, event: KeyboardEvent): boolean {
  if (!(event.metaKey || event.ctrlKey) || event.altKey) return false;
  const entry = formatKeys[event.code];
  if (!entry || entry.shift !== event.shiftKey) return false;
  event.preventDefault();
  entry.command(view.state, view.dispatch, view);
  return true;
}

/** Tab outside a composition moves between speaker name and speech before the key maps see it. */
export function handleTabKey(view: EditorView, event: KeyboardEvent): boolean {
  if (event.key !== "Tab" || event.isComposing || event.keyCode === 229) return false;
  if (!toggleNameSpeech(view.state, view.dispatch, view)) return false;
  event.preventDefault();
  event.stopPropagation();
  return true;
}

/**
 * Installs both listeners on the editable element in the capture phase; `onEnterKeyDown` hears every
 * Enter key-down (for the input-method rules). Returns the function that removes them.
 */
export function installCaptureKeys(view: EditorView, onEnterKeyDown?: (event: KeyboardEvent) => void): () => void {
  const onFormat = (event: KeyboardEvent) => {
    handleFormatKey(view, event);
  };
  const onTab = (event: KeyboardEvent) => {
    if (event.key === "Enter") onEnterKeyDown?.(event);
    handleTabKey(view, event);
  };
  view.dom.addEventListener("keydown", onFormat, true);
  view.dom.addEventListener("keydown", onTab, true);
  return () => {
    view.dom.removeEventListener("keydown", onFormat, true);
    view.dom.removeEventListener("keydown", onTab, true);
  };
}
