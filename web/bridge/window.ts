// The framework's window services and events for the page's one window.
import { invoke, listen, type Unlisten } from "./host";

/** A size in physical pixels. */
export interface PhysicalSize {
  width: number;
  height: number;
}

/** A position in physical pixels. */
export interface PhysicalPosition {
  x: number;
  y: number;
}

/** The window's size without its frame. */
export function innerSize(): Promise<PhysicalSize> {
  return invoke<PhysicalSize>("plugin:window|inner_size");
}

/** The position of the window's frame on the screen. */
export function outerPosition(): Promise<PhysicalPosition> {
  return invoke<PhysicalPosition>("plugin:window|outer_position");
}

/** Keeps the window's size and position for the next start. */
export async function saveWindowGeometry(geometry: PhysicalSize & PhysicalPosition): Promise<void> {
  await invoke("window_size_save", { width: geometry.width, height: geometry.height, x: geometry.x, y: geometry.y });
}

/** Sets the window's title. */
export function setWindowTitle(value: string): Promise<void> {
  return invoke("plugin:window|set_title", { value }).then(() => undefined);
}

/** Asks the window to close, exactly as its close button does (a close guard may keep it open). */
export function requestWindowClose(): Promise<void> {
  return invoke("plugin:window|close").then(() => undefined);
}

/** Closes the window without asking; the application ends with it. */
export function destroyWindow(): Promise<void> {
  return invoke("plugin:window|destroy").then(() => undefined);
}

/**
 * Subscribes to the window's close requests. While subscribed the window stays open after a
 * request until the page destroys it.
 */
export function onCloseRequested(handler: () => void): Promise<Unlisten> {
  return listen("window-close-requested", () => handler());
}

/** Subscribes to files dropped on the window: their absolute paths, in the order given. */
export function onFileDrop(handler: (paths: string[]) => void): Promise<Unlisten> {
  return listen<{ paths?: unknown }>("window-file-drop", (e) => {
    const paths = e.payload?.paths;
    handler(Array.isArray(paths) ? paths.filter((p): p is string => typeof p === "string") : []);
  });
}

/** Subscribes to the window's resizes. */
export function onResized(handler: () => void): Promise<Unlisten> {
  return listen("window-resized", () => handler());
}

/** Subscribes to the window's moves. */
export function onMoved(handler: () => void): Promise<Unlisten> {
  return listen("window-moved", () => handler());
}
