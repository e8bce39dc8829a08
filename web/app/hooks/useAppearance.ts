// How the page looks apart from its content: the export class on the body, and the language and
// theme when they follow the system.

import { useEffect } from "react";
import { appStore, useAppStore } from "../../store";

/** Marks the body while an export runs, so the stylesheet can show the print layout. */
export function useExportingClass(): void {
  const exporting = useAppStore((s) => s.exporting);
  useEffect(() => {
    document.body.classList.toggle("qrl-exporting", exporting);
  }, [exporting]);
}

/** "system" language and theme are resolved anew at start; the theme then follows the system. */
export function useSystemLanguageAndTheme(): void {
  useEffect(() => {
    const s = appStore.getState();
    if (s.langSetting === "system") s.setLangSetting("system");
    if (s.themeSetting === "system") s.setThemeSetting("system");
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia("(prefers-color-scheme: dark)");
    const onChange = () => {
      const now = appStore.getState();
      if (now.themeSetting === "system") now.setThemeSetting("system");
    };
    query.addEventListener("change", onChange);
    return () => query.removeEventListener("change", onChange);
  }, []);
}
