import { useEffect, useImperativeHandle, useRef, type Ref } from "react";
import type { StoreApi } from "zustand";
import { appStore, type AppStore } from "../store";
import type { EditorContext } from "./editorContext";
import type { EditorHandle } from "./editorHandle";
import { nameAutocomplete, storeNamePopupHost } from "./nameAutocomplete";
import { ScriptEditor, type SearchReport } from "./scriptEditor";

export interface ProseEditorProps {
  /** Body text of the first document, read once at mount. */
  initialText: string;
  /** Receives the body text after every document change. */
  onChange: (text: string) => void;
  /** Receives the toolbar context whenever it differs from the last one reported. */
  onContextChange?: (context: EditorContext) => void;
  /** Receives the find state whenever its count or current match changes. */
  onSearchState?: (state: SearchReport) => void;
  /** The handle through which the frame drives the editor. */
  ref?: Ref<EditorHandle>;
  /** The store the editor publishes to; the page's own store unless given. */
  store?: StoreApi<AppStore>;
}

/**
 * The manuscript editor. Mounted once and kept for the life of the window; changing its callbacks
 * never rebuilds it, and the frame drives it only through its handle.
 */
export function ProseEditor({ initialText, onChange, onContextChange, onSearchState, ref, store = appStore }: ProseEditorProps) {
  const containerRef = useRef<HTMLDivElement>(null);
  const callbacks = useRef({ onChange, onContextChange, onSearchState });
  callbacks.current = { onChange, onContextChange, onSearchState };
  const initial = useRef(initialText);

  const editorRef = useRef<ScriptEditor | null>(null);
  if (editorRef.current === null) {
    const slots = { completion: nameAutocomplete(storeNamePopupHost(store)) };
    editorRef.current = new ScriptEditor(store, () => callbacks.current, undefined, () => slots);
  }
  const editor = editorRef.current;

  useImperativeHandle(ref, () => editor, [editor]);

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    editor.mount(container, initial.current);
    return () => editor.destroy();
  }, [editor]);

  return <div ref={containerRef} className="qrl-prose qrl-prose--live" />;
}
