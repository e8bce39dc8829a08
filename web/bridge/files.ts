// Reading and writing whole files: the framework's reader for files chosen in a dialog, and the
// application's own commands for dropped or opened paths and for writing.
import { invoke } from "./host";

/** The file's text: UTF-8 with U+FFFD for bad bytes, a byte-order mark dropped. */
export function readTextFile(path: string): Promise<string> {
  return invoke<string>("plugin:fs|read_text_file", { path });
}

/** A dropped or opened file's text, read as strict UTF-8; rejects with the host's error text. */
export function readDroppedFile(path: string): Promise<string> {
  return invoke<string>("read_dropped_file", { path });
}

/** Writes a whole text file (the host writes a temporary file and renames it). */
export async function writeFile(path: string, content: string): Promise<void> {
  await invoke("write_file", { path, content });
}

/** A whole file's bytes (Word documents, which are not text). */
export async function readFileBytes(path: string): Promise<Uint8Array> {
  return Uint8Array.from(await invoke<number[]>("read_file_bytes", { path }));
}

/** Writes a whole file from bytes (sent as a plain list of numbers; the host writes a temporary file and renames it). */
export async function writeByteFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke("write_bytes", { path, bytes: Array.from(bytes) });
}
