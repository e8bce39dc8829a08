import { useCallback, useMemo, useRef } from "react";
import type { EditorHandle } from "../editor/editorHandle";
import { ProseEditor } from "../editor/ProseEditor";
import { manuscriptCssVars } from "../manuscript/grid";
import { translate } from "../i18n/translate";
import { appStore, useAppStore } from "../store";
import { createAppCommands } from "./commands/registry";
import { useKeyCommands } from "./commands/useKeyCommands";
import { SheetBackgrounds } from "./frame/SheetBackgrounds";
import { PageChrome } from "./frame/PageChrome";
import { DraftSwitcher } from "./frame/DraftSwitcher";
import { CompareArea, StopComparingButton, useComparedDraft } from "./compare/CompareArea";
import { ProjectSettingsHost } from "./dialogs/ProjectSettingsHost";
import { openProjectSettings } from "./dialogs/projectSettingsOpener";
import { useCompareSplit } from "./hooks/useCompareSplit";
import { useWheelZoom } from "./hooks/useWheelZoom";
import { useDraftBenchHooks } from "./hooks/useDraftBenchHooks";
import { useExportingClass, useSystemLanguageAndTheme } from "./hooks/useAppearance";
import { useEditorBenchHooks } from "./hooks/useEditorBenchHooks";
import { useEditorFollowsStore } from "./hooks/useEditorFollowsStore";
import { useFileRoutes, useWindowGeometrySaving, useWindowTitle } from "./hooks/useHostWindow";
import { usePaperScaling, useZoomFit } from "./hooks/usePaperZoom";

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
  const lang = useAppStore((s) => s.lang);

  const initialText = useRef(appStore.getState().text);
  const editor = useRef<EditorHandle | null>(null);
  const column = useRef<HTMLDivElement>(null);
  const screen = useRef<HTMLDivElement>(null);
  const scaler = useRef<HTMLDivElement>(null);
  const paper = useRef<HTMLDivElement>(null);
  const commands = useMemo(() => createAppCommands({ editor: () => editor.current }), []);
  const split = useCompareSplit(column);
  const compared = useComparedDraft();

  usePaperScaling(paper, scaler);
  useZoomFit({ screen, column, paper }, [compared?.id, split.ratio]);
  useWheelZoom(screen);
  useEditorFollowsStore(editor);
  useExportingClass();
  useSystemLanguageAndTheme();
  useWindowGeometrySaving();
  useKeyCommands(commands);
  useFileRoutes();
  useWindowTitle();
  useEditorBenchHooks(editor);
  useDraftBenchHooks();

  const setHandle = useCallback((handle: EditorHandle | null) => {
    editor.current = handle;
  }, []);

  return (
    <div className="qrl-app-shell flex h-full flex-col">
      {/* Stand-in for the editor toolbar: the draft switcher and the project settings button. */}
      <div className="qrl-toolbar-slot flex items-center gap-2 border-b border-slate-300 bg-slate-50 px-2 py-1">
        <DraftSwitcher />
        <button type="button" className="qrl-open-project-settings cursor-pointer rounded px-2 py-1 text-xs text-slate-700 hover:bg-slate-200" onClick={openProjectSettings}>
          {translate("プロジェクト設定", lang)}
        </button>
      </div>
      <div className="qrl-workspace relative flex min-h-0 flex-1">
        <StopComparingButton />
        <ProjectSettingsHost />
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
                  <ProseEditor ref={setHandle} initialText={initialText.current} onChange={setText} />
                  <PageChrome />
                </div>
              </div>
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}
