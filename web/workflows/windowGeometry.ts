import { inDesktopHost, invoke } from "../bridge/host";
import { debounce } from "../lib/debounce";

interface PhysicalSize {
  width: number;
  height: number;
}
interface PhysicalPosition {
  x: number;
  y: number;
}

async function saveNow(): Promise<void> {
  try {
    const [size, pos] = await Promise.all([
      invoke<PhysicalSize>("plugin:window|inner_size"),
      invoke<PhysicalPosition>("plugin:window|outer_position"),
    ]);
    await invoke("window_size_save", { width: size.width, height: size.height, x: pos.x, y: pos.y });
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
