import { useEffect } from "react";
import { inDesktopHost } from "../../bridge/host";
import { onMenuActivated } from "../../bridge/menu";
import { platform } from "../../bridge/os";
import { holdSubscription } from "../../bridge/subscription";
import { compositionState } from "../../editor/composition";
import { useAppStore } from "../../store";
import { isSelfUpdateAllowed } from "../../workflows/update";
import { buildAppMenu, forgetAppMenu, runMenuItem, type AppMenuCallbacks } from "./appMenu";
import { menuOwnsKey } from "./keyOwners";

export const appName = "Quorlin Writer";

let composingElsewhere = false;

/** True while no menu command may run: an input-method composition, or a page dialog, is open. */
export function menuCommandsBlocked(): boolean {
  return compositionState.composing || composingElsewhere || document.querySelector("[data-qrl-overlay]") !== null;
}

/**
 * Keeps menu keys from reaching the native menu while they must not act: the host lets the page see
 * a key first, and a key the page prevents never reaches an accelerator.
 */
function installMenuKeyGuard(): () => void {
  const onKey = (e: KeyboardEvent) => {
    if (!menuOwnsKey(e)) return;
    if (e.isComposing || e.keyCode === 229 || menuCommandsBlocked()) e.preventDefault();
  };
  const onStart = () => {
    composingElsewhere = true;
  };
  const onEnd = () => {
    composingElsewhere = false;
  };
  window.addEventListener("keydown", onKey, true);
  document.addEventListener("compositionstart", onStart, true);
  document.addEventListener("compositionend", onEnd, true);
  return () => {
    window.removeEventListener("keydown", onKey, true);
    document.removeEventListener("compositionstart", onStart, true);
    document.removeEventListener("compositionend", onEnd, true);
    composingElsewhere = false;
  };
}

/**
 * The native menu: built in the store's language and rebuilt from scratch when it changes;
 * activated items run unless a composition or a page dialog is open.
 */
export function useAppMenu(callbacks: AppMenuCallbacks): void {
  const isJa = useAppStore((s) => s.isJa);

  useEffect(() => {
    if (!inDesktopHost) return;
    const stop = holdSubscription(
      onMenuActivated((id) => {
        if (!menuCommandsBlocked()) runMenuItem(id);
      }),
    );
    const removeGuard = installMenuKeyGuard();
    return () => {
      stop();
      removeGuard();
      forgetAppMenu();
    };
  }, []);

  useEffect(() => {
    if (!inDesktopHost) return;
    let gone = false;
    void Promise.all([platform(), isSelfUpdateAllowed()])
      .then(([name, canSelfUpdate]) => {
        if (gone) return;
        return buildAppMenu({ isJa, appName, canSelfUpdate, isDev: false, platform: name }, callbacks);
      })
      .catch((e) => console.error("menu:", e));
    return () => {
      gone = true;
    };
  }, [isJa, callbacks]);
}
