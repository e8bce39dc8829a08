// Which of the application-wide dialogs is open. The native menu's About item, the status bar's
// preferences button and anything else that opens them call these functions.
import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";

interface AppDialogsState {
  aboutOpen: boolean;
  preferencesOpen: boolean;
}

export const appDialogs = createStore<AppDialogsState>()(() => ({ aboutOpen: false, preferencesOpen: false }));

export const openAbout = (): void => appDialogs.setState({ aboutOpen: true });
export const closeAbout = (): void => appDialogs.setState({ aboutOpen: false });
export const openPreferences = (): void => appDialogs.setState({ preferencesOpen: true });
export const closePreferences = (): void => appDialogs.setState({ preferencesOpen: false });

export function useAppDialogs<T>(selector: (s: AppDialogsState) => T): T {
  return useStore(appDialogs, selector);
}
