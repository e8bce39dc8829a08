// The host's input-method hint: whether the focused field writes vertically.
import { invoke } from "./host";

/** Tells the host whether the input method should lay out for vertical writing. */
export async function setVerticalIme(vertical: boolean): Promise<void> {
  await invoke("set_vertical_ime", { vertical });
}
