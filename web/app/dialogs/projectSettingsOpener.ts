// Whether the project settings dialog is shown. The toolbar button, the menu item and the command
// registry open it through `openProjectSettings`; the frame shows it while the flag is set.

import { create } from "zustand";

interface ProjectSettingsOpen {
  open: boolean;
}

export const useProjectSettingsOpen = create<ProjectSettingsOpen>(() => ({ open: false }));

/** Shows the project settings dialog. */
export function openProjectSettings(): void {
  useProjectSettingsOpen.setState({ open: true });
}

/** Hides the project settings dialog. */
export function closeProjectSettings(): void {
  useProjectSettingsOpen.setState({ open: false });
}
