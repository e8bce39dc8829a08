// The application's life cycle as the page sees it: the ready handshake, files opened from the
// operating system, and quitting.
import { invoke, listen, type Unlisten } from "./host";

/** Tells the host the page is ready; answers the paths opened before then (the first call only). */
export function frontendReady(): Promise<unknown> {
  return invoke<unknown>("frontend_ready");
}

/** Subscribes to files opened from the operating system while the page runs; the payload is as sent. */
export function onOpenFile(handler: (payload: unknown) => void): Promise<Unlisten> {
  return listen<unknown>("open-file", (e) => handler(e.payload));
}

/** Ends the application. */
export async function quitApp(): Promise<void> {
  await invoke("quit_app");
}
