// Which of the application-wide dialogs is open. The native menu, the status bar's preferences button,
// the export key and anything else that opens them call these functions.
import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";
import { appStore } from "../../store";

interface AppDialogsState {
  aboutOpen: boolean;
  preferencesOpen: boolean;
  exportOpen: boolean;
}

export const appDialogs = createStore<AppDialogsState>()(() => ({ aboutOpen: false, preferencesOpen: false, exportOpen: false }));

export const openAbout = (): void => appDialogs.setState({ aboutOpen: true });
export const closeAbout = (): void => appDialogs.setState({ aboutOpen: false });
export const openPreferences = (): void => appDialogs.setState({ preferencesOpen: true });
export const closePreferences = (): void => appDialogs.setState({ preferencesOpen: false });
/** Opens the export dialog, unless an export is still running. */
export const openExport = (): void => {
  if (!appStore.getState().exporting) appDialogs.setState({ exportOpen: true });
};
export const closeExport = (): void => appDialogs.setState({ exportOpen: false });

export function useAppDialogs<T>(selector: (s: AppDialogsState) => T): T {
  return useStore(appDialogs, selector);
}
