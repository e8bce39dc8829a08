import { useCallback, useMemo, useRef } from "react";
import type { EditorHandle } from "../editor/editorHandle";
import { ProseEditor } from "../editor/ProseEditor";
import { manuscriptCssVars } from "../manuscript/grid";
import { appStore, useAppStore } from "../store";
import { createAppCommands } from "./commands/registry";
import { useKeyCommands } from "./commands/useKeyCommands";
import { SheetBackgrounds } from "./frame/SheetBackgrounds";
import { useExportingClass, useSystemLanguageAndTheme } from "./hooks/useAppearance";
import { useEditorBenchHooks } from "./hooks/useEditorBenchHooks";
import { useEditorFollowsStore } from "./hooks/useEditorFollowsStore";
import { useFileRoutes, useWindowGeometrySaving, useWindowTitle } from "./hooks/useHostWindow";
import { usePaperScaling, useZoomFit } from "./hooks/usePaperZoom";
import { CastSheetPanel } from "./panels/castSheet/CastSheetPanel";
import { CastSheetEditor } from "./views/castSheet/CastSheetEditor";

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

  const initialText = useRef(appStore.getState().text);
  const editor = useRef<EditorHandle | null>(null);
  const column = useRef<HTMLDivElement>(null);
  const screen = useRef<HTMLDivElement>(null);
  const scaler = useRef<HTMLDivElement>(null);
  const paper = useRef<HTMLDivElement>(null);
  const commands = useMemo(() => createAppCommands({ editor: () => editor.current }), []);

  usePaperScaling(paper, scaler);
  useZoomFit({ screen, column, paper });
  useEditorFollowsStore(editor);
  useExportingClass();
  useSystemLanguageAndTheme();
  useWindowGeometrySaving();
  useKeyCommands(commands);
  useFileRoutes();
  useWindowTitle();
  useEditorBenchHooks(editor);

  const setHandle = useCallback((handle: EditorHandle | null) => {
    editor.current = handle;
  }, []);

  return (
    <div className="qrl-app-shell flex h-full flex-col">
      <div className="qrl-workspace relative flex min-h-0 flex-1">
        {activeView === "characterTable" && (
          <CastSheetPanel onRenameCharacter={(from, to) => editor.current?.renameCharacter(from, to)} />
        )}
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
                  <ProseEditor ref={setHandle} initialText={initialText.current} onChange={setText} />
                </div>
              </div>
            </div>
            {activeView === "characterTable" && <CastSheetEditor key={docLoadId} />}
          </div>
        </div>
      </div>
    </div>
  );
}
