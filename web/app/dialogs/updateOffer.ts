// The update the frame offers: set by the silent check at start and by the menu's check, cleared when
// the writer dismisses the dialog.
import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";
import { writeSkippedUpdateVersion } from "../../store/settings";
import type { UpdateInfo } from "../../workflows/update";

export const updateOffer = createStore<{ info: UpdateInfo | null }>()(() => ({ info: null }));

export const offerUpdate = (info: UpdateInfo): void => updateOffer.setState({ info });

/** Later: with the box ticked that version is skipped from now on; without it any skipped version is forgotten. */
export function dismissUpdateOffer(skip: boolean): void {
  const info = updateOffer.getState().info;
  if (skip && info) writeSkippedUpdateVersion(info.version);
  else writeSkippedUpdateVersion(null);
  updateOffer.setState({ info: null });
}

export function useUpdateOffer(): UpdateInfo | null {
  return useStore(updateOffer, (s) => s.info);
}
