// The window's size and position, kept for the next start after the writer resizes or moves it.
import { inDesktopHost } from "../bridge/host";
import { innerSize, outerPosition, saveWindowGeometry } from "../bridge/window";
import { debounce } from "../lib/debounce";

async function saveNow(): Promise<void> {
  try {
    const [size, pos] = await Promise.all([innerSize(), outerPosition()]);
    await saveWindowGeometry({ width: size.width, height: size.height, x: pos.x, y: pos.y });
  } catch {
    // Geometry is a convenience: a failed save is not worth a message.
  }
}

const saveDebounced = debounce(() => void saveNow(), 300);

/** Saves the window's size and position 300 ms after the last call. Does nothing outside the host. */
export function saveWindowSize(): void {
  if (!inDesktopHost) return;
  saveDebounced();
}
