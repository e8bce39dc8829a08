import { useEffect, useState } from "react";
import { appStore } from "../../../store";

/** The store's script text, following changes `delay` ms after the last one. */
export function useDebouncedText(delay: number): string {
  const [text, setText] = useState(() => appStore.getState().text);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const unsubscribe = appStore.subscribe((s, prev) => {
      if (s.text === prev.text) return;
      clearTimeout(timer);
      timer = setTimeout(() => setText(appStore.getState().text), delay);
    });
    return () => {
      clearTimeout(timer);
      unsubscribe();
    };
  }, [delay]);
  return text;
}
