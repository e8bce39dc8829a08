// The framework's native dialogs: message boxes and the open and save choosers.
import { invoke } from "./host";

export type MessageKind = "info" | "warning" | "error";

export interface MessageOptions {
  title: string;
  message: string;
  kind: MessageKind;
  /** Button labels, left to right as the platform orders them. */
  buttons: string[];
  /** What the box answers when it is closed without a button. */
  cancel: string;
}

/** A file-type filter of the choosers: extensions without the dot. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface FileDialogOptions {
  title?: string;
  filters: FileFilter[];
  /** A file name, or a full path whose folder the chooser starts in. */
  defaultPath?: string;
}

/** Shows a message box; answers the clicked button's label, or `cancel` when the box was closed. */
export async function showMessage(options: MessageOptions): Promise<string> {
  const answer = await invoke<unknown>("plugin:dialog|message", { ...options });
  return typeof answer === "string" ? answer : options.cancel;
}

/** The open chooser for one file; null when cancelled or when more than one path came back. */
export async function chooseFileToOpen(options: FileDialogOptions): Promise<string | null> {
  const answer = await invoke<unknown>("plugin:dialog|open", { ...options, multiple: false });
  return singlePath(answer);
}

/** The save chooser; null when cancelled. */
export async function chooseFileToSave(options: FileDialogOptions): Promise<string | null> {
  const answer = await invoke<unknown>("plugin:dialog|save", { ...options });
  return singlePath(answer);
}

function singlePath(answer: unknown): string | null {
  if (typeof answer === "string" && answer !== "") return answer;
  if (Array.isArray(answer) && answer.length === 1 && typeof answer[0] === "string" && answer[0] !== "") {
    return answer[0];
  }
  return null;
}
