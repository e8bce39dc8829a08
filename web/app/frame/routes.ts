// Where the toolbar's, the menu's and the status bar's commands go: formatting and ruby to the
// script editor or the focused title-page line, colour, zoom, and the file operations.
import type { BlockType } from "../../model/body";
import type { EditorContext } from "../../editor/editorContext";
import type { EditorHandle } from "../../editor/editorHandle";
import { appStore, type MainView } from "../../store";
import {
  exportDraftFile,
  importDraftFile,
  openProject,
  requestQuit,
  saveProject,
  saveProjectAs,
  startNewProject,
} from "../../workflows/fileOps";
import type { AppMenuCallbacks } from "../menu/appMenu";
import { openColorMenuEvent } from "../toolbar/EditorToolbar";
import type { FormatMark } from "../../model/body";
import { openAbout, openExport } from "../dialogs/appDialogs";
import { openProjectSettings } from "../dialogs/projectSettingsOpener";
import { offerUpdate } from "../dialogs/updateOffer";
import { checkForUpdatesManually } from "../../workflows/update";
import { formattingRoute, type FormattingTarget } from "./formatting";

/**
 * The views whose screens exist, in tab order. A view joins this list when its screen lands; until
 * then neither its tab nor anything else offers it.
 */
export const availableViews: readonly MainView[] = ["body", "cover", "characterTable", "graph"];

/** What the ruby dialog is opened with. */
export interface RubyRequest {
  base: string;
  reading: string;
}

export interface RouteSources {
  editor(): EditorHandle | null;
  coverLine(): FormattingTarget | null;
  scriptContext(): EditorContext;
  coverContext(): EditorContext;
  /** Opens the ruby dialog with a request, or closes it with null. */
  setRubyRequest(request: RubyRequest | null): void;
  /** Reads the clipboard into the editor as plain text. */
  pastePlain(): void;
}

export interface FrameRoutes {
  toggleDecoration(kind: FormatMark): void;
  toggleTcy(): void;
  setColor(hex: string): void;
  clearColor(): void;
  setLineType(type: BlockType): void;
  requestRuby(): void;
  applyRuby(reading: string): void;
  cancelRuby(): void;
  openColorMenu(): void;
}

/** The routes, each reading the view at the moment it runs. */
export function createFrameRoutes(src: RouteSources): FrameRoutes {
  const view = () => appStore.getState().activeView;
  const format = formattingRoute({ view, editor: src.editor, coverLine: src.coverLine });
  return {
    toggleDecoration: (kind) => format.toggleDecoration(kind),
    toggleTcy: () => format.toggleTcy(),
    setColor: (hex) => format.setColor(hex),
    clearColor: () => format.clearColor(),
    setLineType: (type) => src.editor()?.setLineType(type),
    requestRuby: () => {
      const ctx = view() === "cover" ? src.coverContext() : src.scriptContext();
      if (!ctx.hasSelection) return;
      src.setRubyRequest({ base: ctx.selectedText, reading: ctx.ruby ?? "" });
    },
    applyRuby: (reading) => {
      const r = reading.trim();
      if (r !== "") format.setRuby(r);
      else format.clearRuby();
      src.setRubyRequest(null);
    },
    cancelRuby: () => src.setRubyRequest(null),
    openColorMenu: () => window.dispatchEvent(new Event(openColorMenuEvent)),
  };
}

/** Runs one file operation at a time: a repeated command must not open a second dialog over the first. */
function oneAtATime(): (op: () => Promise<unknown>) => () => void {
  let busy = false;
  return (op) => () => {
    if (busy) return;
    busy = true;
    void op()
      .catch((e) => console.error(e))
      .finally(() => {
        busy = false;
      });
  };
}

/** The callbacks the native menu is built with; features whose screens are not there yet are left out. */
export function frameMenuCallbacks(routes: FrameRoutes, pastePlain: () => void): AppMenuCallbacks {
  const exclusive = oneAtATime();
  const zoom = (k: number) => () => appStore.getState().stepZoom(k);
  return {
    onNew: exclusive(startNewProject),
    onOpen: exclusive(openProject),
    onSave: exclusive(saveProject),
    onSaveAs: exclusive(saveProjectAs),
    onQuit: exclusive(requestQuit),
    onExportDraft: exclusive(() => exportDraftFile()),
    onImportDraft: exclusive(importDraftFile),
    onPastePlain: pastePlain,
    onBold: () => routes.toggleDecoration("bold"),
    onItalic: () => routes.toggleDecoration("italic"),
    onUnderline: () => routes.toggleDecoration("underline"),
    onStrike: () => routes.toggleDecoration("strike"),
    onTcy: () => routes.toggleTcy(),
    onColor: (hex) => routes.setColor(hex),
    onColorCustom: () => routes.openColorMenu(),
    onColorClear: () => routes.clearColor(),
    onZoomIn: zoom(1),
    onZoomOut: zoom(-1),
    onZoomReset: zoom(0),
    onPrint: openExport,
    onAbout: openAbout,
    onFind: () => appStore.getState().setFind({ openSearch: true }),
    onProjectSettings: openProjectSettings,
    onCheckUpdates: () => void checkForUpdatesManually(offerUpdate),
  };
}
