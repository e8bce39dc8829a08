// The frame's ties to the desktop host's window: geometry saving, the close guard, dropped and
// opened files, and the title. Outside the host none of them is installed.

import { useEffect } from "react";
import { inDesktopHost } from "../../bridge/host";
import { holdSubscription } from "../../bridge/subscription";
import { onMoved, onResized, setWindowTitle } from "../../bridge/window";
import { type AppStore, appStore, isProjectEdited, useAppStore } from "../../store";
import { translateNow } from "../../store/translate";
import { installCloseGuard } from "../../workflows/closeGuard";
import { showError } from "../../workflows/fileDialogs";
import { installFileDrop } from "../../workflows/fileDrop";
import { importDraftPath, openProjectPath, routeOpenedPath, saveProject } from "../../workflows/fileOps";
import { attachOpenFileRoute } from "../../workflows/openFiles";
import { clearRecovery } from "../../workflows/recovery";
import { saveWindowSize } from "../../workflows/windowGeometry";
import { windowTitle } from "../frame/windowTitle";

/** The edited flag, as the frame and the window title follow it. */
export const selectEdited = (s: AppStore): boolean => isProjectEdited(s, s.savedSnapshot);

/** Saves the window's size and position after it is resized or moved. */
export function useWindowGeometrySaving(): void {
  useEffect(() => {
    if (!inDesktopHost) return;
    const stops = [holdSubscription(onResized(saveWindowSize)), holdSubscription(onMoved(saveWindowSize))];
    return () => stops.forEach((stop) => stop());
  }, []);
}

/** Close guard, drops, then the files from the operating system; `frontend_ready` goes last. */
export function useFileRoutes(): void {
  useEffect(() => {
    if (!inDesktopHost) return;
    installCloseGuard({
      isEdited: () => appStore.getState().isEdited(),
      isJa: () => appStore.getState().isJa,
      onSave: saveProject,
      onProceedClose: clearRecovery,
    });
    const removeDrop = installFileDrop({
      onDroppedTextFile: openProjectPath,
      onDroppedDraftFile: importDraftPath,
      onRejected: () => showError(translateNow("ファイル読み込みエラー"), translateNow("適切なファイル形式でありません。")),
    });
    const detach = attachOpenFileRoute(routeOpenedPath);
    return () => {
      removeDrop();
      detach();
    };
  }, []);
}

/** The window's title follows the project's title and edited flag. */
export function useWindowTitle(): void {
  const title = useAppStore((s) => s.title);
  const edited = useAppStore(selectEdited);
  useEffect(() => {
    if (!inDesktopHost) return;
    setWindowTitle(windowTitle(edited, title)).catch(() => undefined);
  }, [edited, title]);
}
