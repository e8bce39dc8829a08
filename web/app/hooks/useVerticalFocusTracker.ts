// Tells the host whether the focused element writes vertically, so that the input method lays its
// composition and candidates out for vertical writing. Only inside the desktop host.

import { useEffect } from "react";
import { inDesktopHost } from "../../bridge/host";
import { setVerticalIme } from "../../bridge/inputMethod";

/** True when the document's focused element is an element whose writing mode is vertical. */
export function focusWritesVertically(doc: Document): boolean {
  const el = doc.activeElement;
  if (!(el instanceof HTMLElement) || el === doc.body) return false;
  const mode = doc.defaultView?.getComputedStyle(el).writingMode ?? "";
  return mode.startsWith("vertical");
}

/**
 * Checks the focus on every focus change and once at start, sending the hint whenever it differs
 * from the last value sent. Returns the removal of its listeners.
 */
export function installVerticalFocusTracker(doc: Document, send: (vertical: boolean) => Promise<void>): () => void {
  let last: boolean | null = null;
  const check = () => {
    const vertical = focusWritesVertically(doc);
    if (vertical === last) return;
    last = vertical;
    // A refused hint is not retried; the next change sends again.
    send(vertical).catch(() => undefined);
  };
  doc.addEventListener("focusin", check);
  doc.addEventListener("focusout", check);
  check();
  return () => {
    doc.removeEventListener("focusin", check);
    doc.removeEventListener("focusout", check);
  };
}

/** The frame's focus tracker for the vertical input-method hint. */
export function useVerticalFocusTracker(): void {
  useEffect(() => {
    if (!inDesktopHost) return;
    return installVerticalFocusTracker(document, setVerticalIme);
  }, []);
}
