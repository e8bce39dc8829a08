// The guard on the window's close button: an edited project gets the save question first.
import { destroyWindow, onCloseRequested } from "../bridge/window";
import { closeErrorTitle, inLanguage } from "../i18n/bilingual";
import { askSaveChanges, errorText, showError } from "./fileDialogs";

/** What the close guard asks of the frame. */
export interface CloseGuardHandler {
  isEdited(): boolean;
  isJa(): boolean;
  /** Completes with true when the project was saved. */
  onSave(): Promise<boolean>;
  /** Runs once the close is settled, before the window goes. */
  onProceedClose(): Promise<void>;
}

// One guard per page: installing again only swaps the handler.
const guard = {
  subscribed: false,
  handler: null as CloseGuardHandler | null,
  approved: false,
  questionOpen: false,
};

/** Makes `handler` the close guard's; the first call subscribes to the window's close requests. */
export function installCloseGuard(handler: CloseGuardHandler): () => void {
  guard.handler = handler;
  if (!guard.subscribed) {
    guard.subscribed = true;
    void onCloseRequested(() => void handleCloseRequest()).catch((e) => {
      guard.subscribed = false;
      console.error(e);
    });
  }
  return () => undefined;
}

/** One close request of the window; completes when it is settled either way. */
export async function handleCloseRequest(): Promise<void> {
  const handler = guard.handler;
  if (guard.approved || handler === null) {
    await destroyWindow().catch(() => undefined);
    return;
  }
  if (guard.questionOpen) return;
  guard.questionOpen = true;
  try {
    if (handler.isEdited()) {
      const choice = await askSaveChanges(handler.isJa());
      if (choice === "cancel") return;
      if (choice === "save" && !(await handler.onSave())) return;
    }
    await handler.onProceedClose();
    guard.approved = true;
    await destroyWindow();
  } catch (e) {
    guard.approved = false;
    await showError(inLanguage(closeErrorTitle, handler.isJa()), errorText(e));
  } finally {
    guard.questionOpen = false;
  }
}

/** Forgets the guard's state; for tests, which start each case from a fresh page. */
export function resetCloseGuardForTests(): void {
  guard.subscribed = false;
  guard.handler = null;
  guard.approved = false;
  guard.questionOpen = false;
}
