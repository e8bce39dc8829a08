import { useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { appStore, useAppStore } from "../model/store";
import { createEditorBench } from "../editor/editorBench";
import type { EditorHandle } from "../editor/editorHandle";
import { manuscriptCssVars, sheetPitch } from "../editor/grid";
import { ProseEditor } from "../editor/ProseEditor";

const screenVars = manuscriptCssVars();

/** One paper background per manuscript page, page 0 at the right edge. */
function Sheets() {
  const pageCount = useAppStore((s) => s.docDerived?.pageCount ?? 1);
  return (
    <div className="qrl-sheet-bgs" aria-hidden="true">
      {Array.from({ length: pageCount }, (_, i) => (
        <div key={i} className="qrl-sheet-bg" style={{ right: i * sheetPitch }} />
      ))}
    </div>
  );
}

export interface EditorScreenProps {
  /** Receives the editor's handle once it is mounted (tests and measuring code use it). */
  onHandle?: (handle: EditorHandle | null) => void;
}

/**
 * The script editor on its zoomed paper inside the scrolling editor screen, driven by the store:
 * the editor writes the store's text and reloads whenever the store loads a new document.
 */
export function EditorScreen({ onHandle }: EditorScreenProps) {
  const zoom = useAppStore((s) => s.zoom);
  const docLoadId = useAppStore((s) => s.docLoadId);
  const setText = useAppStore((s) => s.setText);
  const initialText = useRef(appStore.getState().text);
  const editor = useRef<EditorHandle | null>(null);
  const paper = useRef<HTMLDivElement>(null);
  const scaler = useRef<HTMLDivElement>(null);

  const setHandle = useCallback(
    (handle: EditorHandle | null) => {
      editor.current = handle;
      onHandle?.(handle);
    },
    [onHandle],
  );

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

  useLayoutEffect(() => {
    const p = paper.current;
    if (!p || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(sizeScaler);
    observer.observe(p);
    return () => observer.disconnect();
  }, [sizeScaler]);

  useLayoutEffect(sizeScaler, [sizeScaler, zoom]);

  useEffect(() => {
    editor.current?.setText(appStore.getState().text);
  }, [docLoadId]);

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

  return (
    <div className="qrl-editor-screen h-full w-full overflow-auto bg-slate-200" style={screenVars}>
      <div className="qrl-paper-stage">
        <div className="qrl-paper-scaler" ref={scaler}>
          <div className="qrl-paper" ref={paper} style={{ zoom }}>
            <Sheets />
            <ProseEditor ref={setHandle} initialText={initialText.current} onChange={setText} />
          </div>
        </div>
      </div>
    </div>
  );
}
