import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { inDesktopHost } from "../bridge/host";
import { readClipboardText } from "../bridge/clipboard";
import { platform } from "../bridge/os";
import { onMoved, onResized, setWindowTitle } from "../bridge/window";
import { saveWindowSize } from "../workflows/windowGeometry";
import { assignHighlightColors } from "../manuscript/derived";
import { createEditorBench } from "../editor/editorBench";
import type { EditorHandle } from "../editor/editorHandle";
import { manuscriptCssVars } from "../manuscript/grid";
import { ProseEditor } from "../editor/ProseEditor";
import { installCloseGuard } from "../workflows/closeGuard";
import { showError } from "../workflows/fileDialogs";
import { installFileDrop } from "../workflows/fileDrop";
import {
  importDraftPath,
  openProject,
  openProjectPath,
  requestQuit,
  routeOpenedPath,
  saveProject,
  saveProjectAs,
  startNewProject,
} from "../workflows/fileOps";
import { snippetIndexForKey } from "../model/records";
import { clearRecovery } from "../workflows/recovery";
import { appStore, isProjectEdited, useAppStore, type AppStore } from "../store";
import { translateNow } from "../i18n/translate";
import { attachOpenFileRoute } from "../workflows/openFiles";
import { SheetBackgrounds } from "./frame/SheetBackgrounds";
import { shortcutCommand, type ShortcutCommand } from "./frame/shortcuts";
import { holdSubscription } from "../bridge/subscription";
import { windowTitle } from "./frame/windowTitle";
import { fitZoom } from "./frame/zoomFit";
import { ExportDialog } from "./dialogs/ExportDialog";
import { runPdfExport } from "../workflows/pdfExport";

const screenVars = manuscriptCssVars();

/** The edited flag, as the frame and the window title follow it. */
export const selectEdited = (s: AppStore): boolean => isProjectEdited(s, s.savedSnapshot);

/** Reads the clipboard's text into the script editor as plain text; an empty or failed read does nothing. */
export async function pastePlainFromClipboard(editor: EditorHandle | null): Promise<void> {
  if (!inDesktopHost) return;
  try {
    const text = await readClipboardText();
    if (text !== "") editor?.pastePlain(text);
  } catch {
    // Nothing on the clipboard, or nothing readable: pasting nothing is the answer.
  }
}

function isTextField(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("input, textarea") !== null;
}

/**
 * The window's frame: toolbar, sidebar and status-bar slots around the editor screen, the script
 * editor (mounted once, driven through its handle) and the application-wide effects.
 */
export function AppShell() {
  const title = useAppStore((s) => s.title);
  const zoom = useAppStore((s) => s.zoom);
  const zoomAuto = useAppStore((s) => s.zoomAuto);
  const activeView = useAppStore((s) => s.activeView);
  const docLoadId = useAppStore((s) => s.docLoadId);
  const openSearch = useAppStore((s) => s.openSearch);
  const searchTerm = useAppStore((s) => s.searchTerm);
  const highlightedCharacters = useAppStore((s) => s.highlightedCharacters);
  const exporting = useAppStore((s) => s.exporting);
  const edited = useAppStore(selectEdited);
  const setText = useAppStore((s) => s.setText);
  const hasCastSheet = useAppStore((s) => s.castSheet.pages.length > 0);
  const [exportOpen, setExportOpen] = useState(false);

  const initialText = useRef(appStore.getState().text);
  const editor = useRef<EditorHandle | null>(null);
  const column = useRef<HTMLDivElement>(null);
  const screen = useRef<HTMLDivElement>(null);
  const scaler = useRef<HTMLDivElement>(null);
  const paper = useRef<HTMLDivElement>(null);

  // The paper keeps its natural size and is magnified by CSS zoom; the scaler reserves the
  // magnified size so the stage can centre it and the screen can scroll over it.
  const sizeScaler = useCallback(() => {
    const p = paper.current;
    const s = scaler.current;
    if (!p || !s) return;
    const z = appStore.getState().zoom;
    s.style.width = `${p.offsetWidth * z}px`;
    s.style.height = `${p.offsetHeight * z}px`;
  }, []);

  // L1
  useLayoutEffect(() => {
    const p = paper.current;
    if (!p || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(sizeScaler);
    observer.observe(p);
    return () => observer.disconnect();
  }, [sizeScaler]);

  // L2
  useLayoutEffect(sizeScaler, [sizeScaler, zoom]);

  // L3
  useLayoutEffect(() => {
    if (!zoomAuto) return;
    const fit = () => {
      const s = appStore.getState();
      const scr = screen.current;
      if (!scr) return;
      const compare = column.current?.querySelector<HTMLElement>(".qrl-compare-scroll") ?? null;
      const z = fitZoom({
        view: s.activeView,
        paperHeight: paper.current ? paper.current.offsetHeight : null,
        screenHeight: scr.clientHeight,
        compareHeight: compare ? compare.clientHeight : null,
      });
      if (z !== null) s.setZoomFit(z);
    };
    fit();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(fit);
    if (screen.current) observer?.observe(screen.current);
    window.addEventListener("resize", fit);
    return () => {
      observer?.disconnect();
      window.removeEventListener("resize", fit);
    };
  }, [zoomAuto, activeView]);

  // 1: a new document in the store goes to the editor, which starts a fresh history.
  useEffect(() => {
    editor.current?.setText(appStore.getState().text);
  }, [docLoadId]);

  // 2
  useEffect(() => {
    if (openSearch) editor.current?.searchSetTerm(searchTerm);
    else editor.current?.searchClear();
  }, [openSearch, searchTerm]);

  // 3
  useEffect(() => {
    editor.current?.setCharacterHighlights(assignHighlightColors(highlightedCharacters));
  }, [highlightedCharacters]);

  // 4: Cmd/Ctrl+F opens the find bar.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.metaKey || e.ctrlKey) || e.shiftKey || (e.key !== "f" && e.key !== "F")) return;
      e.preventDefault();
      appStore.getState().setFind({ openSearch: true });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // 8
  useEffect(() => {
    document.body.classList.toggle("qrl-exporting", exporting);
  }, [exporting]);

  // 9: Cmd/Ctrl+E opens the export dialog.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.metaKey || e.ctrlKey) || e.shiftKey || (e.key !== "e" && e.key !== "E")) return;
      e.preventDefault();
      if (!appStore.getState().exporting) setExportOpen(true);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // 10: Cmd/Ctrl with a digit inserts a snippet in the script view.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.metaKey || e.ctrlKey) || e.shiftKey || e.altKey) return;
      const i = snippetIndexForKey(e.key);
      if (i < 0 || isTextField(e.target)) return;
      const s = appStore.getState();
      if (s.activeView !== "body") return;
      const snippet = s.snippets[i];
      if (!snippet) return;
      e.preventDefault();
      editor.current?.insertSnippet(snippet.type, snippet.text);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // 11: "system" language and theme are resolved anew; the theme then follows the system.
  useEffect(() => {
    const s = appStore.getState();
    if (s.langSetting === "system") s.setLangSetting("system");
    if (s.themeSetting === "system") s.setThemeSetting("system");
    if (typeof window.matchMedia !== "function") return;
    const query = window.matchMedia("(prefers-color-scheme: dark)");
    const onChange = () => {
      const now = appStore.getState();
      if (now.themeSetting === "system") now.setThemeSetting("system");
    };
    query.addEventListener("change", onChange);
    return () => query.removeEventListener("change", onChange);
  }, []);

  // 13
  useEffect(() => {
    if (!inDesktopHost) return;
    const stops = [holdSubscription(onResized(saveWindowSize)), holdSubscription(onMoved(saveWindowSize))];
    return () => stops.forEach((stop) => stop());
  }, []);

  // 14: the file, paste and zoom keys.
  useEffect(() => {
    if (!inDesktopHost) return;
    let gone = false;
    let isMac = false;
    void platform().then((name) => {
      if (!gone) isMac = name === "macos";
    });
    // One file operation at a time: a repeated key must not open a second dialog over the first.
    let busy = false;
    const exclusive = (op: () => Promise<unknown>) => {
      if (busy) return;
      busy = true;
      void op().finally(() => {
        busy = false;
      });
    };
    const run = (command: ShortcutCommand) => {
      const s = appStore.getState();
      switch (command) {
        case "new":
          return exclusive(startNewProject);
        case "open":
          return exclusive(openProject);
        case "save":
          return exclusive(saveProject);
        case "saveAs":
          return exclusive(saveProjectAs);
        case "quit":
          return exclusive(requestQuit);
        case "pastePlain":
          return void pastePlainFromClipboard(editor.current);
        case "zoomIn":
          return s.stepZoom(1);
        case "zoomOut":
          return s.stepZoom(-1);
        case "zoomReset":
          return s.stepZoom(0);
      }
    };
    const onKey = (e: KeyboardEvent) => {
      const command = shortcutCommand(e, isMac);
      if (command === null || command === "devtools") return;
      e.preventDefault();
      run(command);
    };
    window.addEventListener("keydown", onKey);
    return () => {
      gone = true;
      window.removeEventListener("keydown", onKey);
    };
  }, []);

  // 16: close guard, drops, then the files from the operating system; `frontend_ready` goes last.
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

  // 17
  useEffect(() => {
    if (!inDesktopHost) return;
    setWindowTitle(windowTitle(edited, title)).catch(() => undefined);
  }, [edited, title]);

  // Measuring hooks for browser drivers: development builds, builds made with VITE_QRL_BENCH=1, and
  // any page under WebDriver control (the end-to-end tests and benchmarks drive the real program).
  useEffect(() => {
    const wanted = import.meta.env.DEV || import.meta.env.VITE_QRL_BENCH === "1" || navigator.webdriver === true;
    if (!wanted) return;
    window.__qrlEditorBench = createEditorBench(
      () => editor.current,
      () => appStore.getState().docDerived?.pageCount ?? 1,
    );
    return () => {
      delete window.__qrlEditorBench;
    };
  }, []);

  const setHandle = useCallback((handle: EditorHandle | null) => {
    editor.current = handle;
  }, []);

  return (
    <div className="qrl-app-shell flex h-full flex-col">
      <div className="qrl-workspace relative flex min-h-0 flex-1">
        {exportOpen ? (
          <ExportDialog
            hasCastSheet={hasCastSheet}
            wordAndTextAvailable={false}
            onExportPdf={(layout, cover, cast) => {
              setExportOpen(false);
              void runPdfExport(layout, cover, cast);
            }}
            onExportWord={() => setExportOpen(false)}
            onExportTxt={() => setExportOpen(false)}
            onCancel={() => setExportOpen(false)}
          />
        ) : null}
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
          </div>
        </div>
      </div>
    </div>
  );
}
