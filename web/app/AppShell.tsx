import { useCallback, useMemo, useRef } from "react";
import { setCurrentEditor } from "../editor/currentEditor";
import type { EditorHandle } from "../editor/editorHandle";
import { ProseEditor } from "../editor/ProseEditor";
import { manuscriptCssVars } from "../manuscript/grid";
import type { Snippet } from "../model/records";
import { appStore, useAppStore } from "../store";
import { createAppCommands, pastePlainFromClipboard } from "./commands/registry";
import { useKeyCommands } from "./commands/useKeyCommands";
import { AppDialogs } from "./dialogs/AppDialogs";
import { useFrameChrome } from "./frame/FrameChrome";
import { useAutoSaveTimer, useRecoveryOffer } from "./frame/recoveryHooks";
import { FindOverlay } from "./find/FindOverlay";
import { RenameOverlays } from "./frame/RenameOverlays";
import { SheetBackgrounds } from "./frame/SheetBackgrounds";
import { useRenameFlow } from "./hooks/useRenameFlow";
import { MainSidebar } from "./sidebar/MainSidebar";
import { PageChrome } from "./frame/PageChrome";
import { CompareArea, StopComparingButton, useComparedDraft } from "./compare/CompareArea";
import { ProjectSettingsHost } from "./dialogs/ProjectSettingsHost";
import { useCompareSplit } from "./hooks/useCompareSplit";
import { useWheelZoom } from "./hooks/useWheelZoom";
import { useWheelThroughPages } from "./hooks/useWheelThroughPages";
import { useExportingClass, useSystemLanguageAndTheme } from "./hooks/useAppearance";
import { useEditorFollowsStore } from "./hooks/useEditorFollowsStore";
import { useFileRoutes, useWindowGeometrySaving, useWindowTitle } from "./hooks/useHostWindow";
import { useVerticalFocusTracker } from "./hooks/useVerticalFocusTracker";
import { usePaperScaling, useZoomFit } from "./hooks/usePaperZoom";
import { useSilentUpdateCheck } from "./hooks/useUpdateCheck";
import { useAppMenu } from "./menu/useAppMenu";
import { CastSheetPanel } from "./panels/castSheet/CastSheetPanel";
import { CastSheetEditor } from "./views/castSheet/CastSheetEditor";
import { GraphScreen } from "./views/graph/GraphScreen";
import { CoverPanel } from "./panels/cover/CoverPanel";
import { CoverEditor } from "./views/cover/CoverEditor";

const screenVars = manuscriptCssVars();

/**
 * The window's frame: toolbar, sidebar and status-bar slots around the editor screen, and the script
 * editor (mounted once, driven through its handle). What the frame does lives in the hooks below,
 * in the order their effects run.
 */
export function AppShell() {
  const zoom = useAppStore((s) => s.zoom);
  const activeView = useAppStore((s) => s.activeView);
  const docLoadId = useAppStore((s) => s.docLoadId);
  const setText = useAppStore((s) => s.setText);
  const setFind = useAppStore((s) => s.setFind);

  const initialText = useRef(appStore.getState().text);
  const editor = useRef<EditorHandle | null>(null);
  const column = useRef<HTMLDivElement>(null);
  const screen = useRef<HTMLDivElement>(null);
  const scaler = useRef<HTMLDivElement>(null);
  const paper = useRef<HTMLDivElement>(null);
  const commands = useMemo(() => createAppCommands({ editor: () => editor.current }), []);
  const pastePlain = useCallback(() => void pastePlainFromClipboard(editor.current), []);
  const chrome = useFrameChrome(editor, pastePlain);
  const rename = useRenameFlow(editor);
  const sidebarActions = useMemo(
    () => ({
      onJump: (i: number) => editor.current?.goToBlock(i),
      onRunSnippet: (s: Snippet) => editor.current?.insertSnippet(s.type, s.text),
    }),
    [],
  );
  const split = useCompareSplit(column);
  const compared = useComparedDraft();

  usePaperScaling(paper, scaler);
  useZoomFit({ screen, column, paper }, [compared?.id, split.ratio]);
  useWheelZoom(screen);
  useWheelThroughPages(screen);
  useEditorFollowsStore(editor);
  useSilentUpdateCheck();
  useAutoSaveTimer();
  const recoveryOffer = useRecoveryOffer();
  useExportingClass();
  useSystemLanguageAndTheme();
  useVerticalFocusTracker();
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
        <StopComparingButton />
        <ProjectSettingsHost />
        {chrome.dialogs}
        <AppDialogs />
        {(activeView === "body" || activeView === "graph") && (
          <MainSidebar
            mode={activeView === "graph" ? "graph" : "body"}
            onJump={sidebarActions.onJump}
            onRenameCharacter={rename.onRenameCharacter}
            onRunSnippet={sidebarActions.onRunSnippet}
          />
        )}
        <RenameOverlays flow={rename} />
        <FindOverlay editor={editor} />
        {activeView === "characterTable" && (
          <CastSheetPanel onRenameCharacter={rename.onRenameCharacter} />
        )}
        {activeView === "cover" ? <CoverPanel /> : null}
        <div ref={column} className="flex min-w-0 flex-1 flex-col">
          <CompareArea ratio={split.ratio} onHandlePointerDown={split.onHandlePointerDown} />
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
                    onSearchState={(r) => setFind({ matchCount: r.count, matchIndex: r.current })}
                  />
                  <PageChrome />
                </div>
              </div>
            </div>
            {activeView === "characterTable" && <CastSheetEditor key={docLoadId} />}
            {activeView === "graph" && <GraphScreen />}
            {activeView === "cover" ? (
              <CoverEditor key={docLoadId} onFocusField={chrome.onCoverFocus} onContextChange={chrome.onCoverContext} />
            ) : null}
          </div>
        </div>
      </div>
      {chrome.statusBar}
    </div>
  );
}
