// The framework's file reading, for files the writer chose in an open dialog.
import { invoke } from "./host";

/** The file's text: UTF-8 with U+FFFD for bad bytes, a byte-order mark dropped. */
export function readTextFile(path: string): Promise<string> {
  return invoke<string>("plugin:fs|read_text_file", { path });
}
