import { useRef } from "react";

/** The handlers a text field spreads onto itself so the guard sees its compositions. */
export interface CompositionHandlers {
  onCompositionStart: () => void;
  onCompositionEnd: () => void;
}

/** Keeps Enter from acting while an input-method composition is open or has just been committed. */
export interface ImeGuard {
  composition: CompositionHandlers;
  /** True when the key belongs to the input method rather than to the field. */
  isImeKey(event: { isComposing?: boolean; keyCode?: number; nativeEvent?: { isComposing?: boolean; keyCode?: number } }): boolean;
}

/** A fresh guard with both flags clear. */
export function createImeGuard(): ImeGuard {
  let composing = false;
  let justEnded = false;
  return {
    composition: {
      onCompositionStart() {
        composing = true;
      },
      onCompositionEnd() {
        composing = false;
        justEnded = true;
        // The Enter that commits a composition arrives right after its end, in the same task.
        setTimeout(() => {
          justEnded = false;
        }, 0);
      },
    },
    isImeKey(event) {
      const native = event.nativeEvent ?? event;
      return (
        composing ||
        justEnded ||
        native.isComposing === true ||
        event.isComposing === true ||
        native.keyCode === 229 ||
        event.keyCode === 229
      );
    },
  };
}

/** One guard per field, kept for the field's life. */
export function useImeGuard(): ImeGuard {
  const ref = useRef<ImeGuard | null>(null);
  if (ref.current === null) ref.current = createImeGuard();
  return ref.current;
}

/** Class form for code that prefers `new ImeGuard()`-like construction outside components. */
export const ImeGuard = { create: createImeGuard, use: useImeGuard };
