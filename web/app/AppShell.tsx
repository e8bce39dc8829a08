import { useCallback, useMemo, useRef } from "react";
import { setCurrentEditor } from "../editor/currentEditor";
import type { EditorHandle } from "../editor/editorHandle";
import { ProseEditor } from "../editor/ProseEditor";
import { manuscriptCssVars } from "../manuscript/grid";
import { appStore, useAppStore } from "../store";
import { createAppCommands, pastePlainFromClipboard } from "./commands/registry";
import { useKeyCommands } from "./commands/useKeyCommands";
import { AppDialogs } from "./dialogs/AppDialogs";
import { useFrameChrome } from "./frame/FrameChrome";
import { useAutoSaveTimer, useRecoveryOffer } from "./frame/recoveryHooks";
import { SheetBackgrounds } from "./frame/SheetBackgrounds";
import { useExportingClass, useSystemLanguageAndTheme } from "./hooks/useAppearance";
import { useEditorFollowsStore } from "./hooks/useEditorFollowsStore";
import { useFileRoutes, useWindowGeometrySaving, useWindowTitle } from "./hooks/useHostWindow";
import { usePaperScaling, useZoomFit } from "./hooks/usePaperZoom";
import { useSilentUpdateCheck } from "./hooks/useUpdateCheck";
import { useAppMenu } from "./menu/useAppMenu";

const screenVars = manuscriptCssVars();

/**
 * The window's frame: toolbar, sidebar and status-bar slots around the editor screen, and the script
 * editor (mounted once, driven through its handle). What the frame does lives in the hooks below,
 * in the order their effects run.
 */
export function AppShell() {
  const zoom = useAppStore((s) => s.zoom);
  const activeView = useAppStore((s) => s.activeView);
  const setText = useAppStore((s) => s.setText);

  const initialText = useRef(appStore.getState().text);
  const editor = useRef<EditorHandle | null>(null);
  const column = useRef<HTMLDivElement>(null);
  const screen = useRef<HTMLDivElement>(null);
  const scaler = useRef<HTMLDivElement>(null);
  const paper = useRef<HTMLDivElement>(null);
  const commands = useMemo(() => createAppCommands({ editor: () => editor.current }), []);
  const pastePlain = useCallback(() => void pastePlainFromClipboard(editor.current), []);
  const chrome = useFrameChrome(editor, pastePlain);

  usePaperScaling(paper, scaler);
  useZoomFit({ screen, column, paper });
  useEditorFollowsStore(editor);
  useSilentUpdateCheck();
  useAutoSaveTimer();
  const recoveryOffer = useRecoveryOffer();
  useExportingClass();
  useSystemLanguageAndTheme();
  useWindowGeometrySaving();
  useKeyCommands(commands);
  useAppMenu(chrome.menuCallbacks);
  useFileRoutes();
  useWindowTitle();

  const setHandle = useCallback((handle: EditorHandle | null) => {
    editor.current = handle;
    setCurrentEditor(handle);
  }, []);

  return (
    <div className="qrl-app-shell flex h-full flex-col">
      {chrome.toolbar}
      <div className="qrl-workspace relative flex min-h-0 flex-1">
        {recoveryOffer}
        {chrome.dialogs}
        <AppDialogs />
        <div ref={column} className="flex min-w-0 flex-1 flex-col">
          <div
            ref={screen}
            className="qrl-editor-screen min-h-0 flex-1 overflow-auto bg-slate-200"
            style={screenVars}
          >
            <div className="qrl-paper-stage" style={activeView === "body" ? undefined : { display: "none" }}>
              <div className="qrl-paper-scaler" ref={scaler}>
                <div className="qrl-paper" ref={paper} style={{ zoom }}>
                  <SheetBackgrounds />
                  <ProseEditor
                    ref={setHandle}
                    initialText={initialText.current}
                    onChange={setText}
                    onContextChange={chrome.onScriptContext}
                  />
                </div>
              </div>
            </div>
          </div>
        </div>
      </div>
      {chrome.statusBar}
    </div>
  );
}
