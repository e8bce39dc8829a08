// The window's one key listener: the first command whose keys match and that applies runs, and the
// key's default is prevented; any other key is left to the page.

import { useEffect } from "react";
import { inDesktopHost } from "../../bridge/host";
import { platform } from "../../bridge/os";
import { menuOwnsKey } from "../menu/keyOwners";
import { matchesKey } from "./keys";
import type { AppCommand } from "./registry";

function isTextField(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("input, textarea") !== null;
}

/** The command a key press runs, or null. */
export function commandForKey(
  commands: readonly AppCommand[],
  e: KeyboardEvent,
  isMac: boolean,
): AppCommand | null {
  const place = { isMac, inTextField: isTextField(e.target) };
  return commands.find((c) => c.keys.some((k) => matchesKey(k, e, place)) && c.enabled()) ?? null;
}

/** Listens on the window for the keys of `commands` while mounted. */
export function useKeyCommands(commands: readonly AppCommand[]): void {
  useEffect(() => {
    let gone = false;
    // Until the platform is known the keys are read as off macOS; the host answers at once.
    let isMac = false;
    if (inDesktopHost) {
      void platform().then((name) => {
        if (!gone) isMac = name === "macos";
      });
    }
    const onKey = (e: KeyboardEvent) => {
      // A key the installed menu answers is the menu's alone.
      if (menuOwnsKey(e)) return;
      const command = commandForKey(commands, e, isMac);
      if (command === null) return;
      e.preventDefault();
      void command.run();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      gone = true;
      window.removeEventListener("keydown", onKey);
    };
  }, [commands]);
}
