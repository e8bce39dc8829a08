// An in-memory Storage for tests of the local-storage readers and writers.

import type { SettingsStorage } from "../lib/localStore";

export class MemoryStorage implements SettingsStorage {
  readonly items = new Map<string, string>();
  writes = 0;
  /** When set, every call throws, like a storage that is full or forbidden. */
  failing = false;

  getItem(key: string): string | null {
    if (this.failing) throw new Error("storage unavailable");
    return this.items.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    if (this.failing) throw new Error("quota exceeded");
    this.writes++;
    this.items.set(key, String(value));
  }

  removeItem(key: string): void {
    if (this.failing) throw new Error("storage unavailable");
    this.items.delete(key);
  }
}
