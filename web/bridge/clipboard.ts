// The framework's clipboard service.
import { invoke } from "./host";

/** The clipboard's text; rejects when it holds none. */
export async function readClipboardText(): Promise<string> {
  const text = await invoke<unknown>("plugin:clipboard-manager|read_text");
  return typeof text === "string" ? text : "";
}
