// The frame's chrome around the editor screen: the toolbar, the status bar and the dialogs they open,
// with the routes that carry their commands to the editors.
import { useMemo, useRef, useState, useSyncExternalStore, type ReactNode, type RefObject } from "react";
import { defaultEditorContext, type EditorContext } from "../../editor/editorContext";
import type { EditorHandle } from "../../editor/editorHandle";
import { appStore, useAppStore } from "../../store";
import { openPreferences } from "../dialogs/appDialogs";
import { openProjectSettings } from "../dialogs/projectSettingsOpener";
import { RubyDialog } from "../dialogs/RubyDialog";
import { SuffixDialog } from "../dialogs/SuffixDialog";
import type { AppMenuCallbacks } from "../menu/appMenu";
import { StatusBar } from "../statusbar/StatusBar";
import { EditorToolbar } from "../toolbar/EditorToolbar";
import type { FormattingTarget } from "./formatting";
import { availableViews, createFrameRoutes, frameMenuCallbacks, type RubyRequest } from "./routes";

/** The last context each editor reported; only the toolbar listens, so the shell does not re-render. */
function createContextHolder() {
  let script: EditorContext = defaultEditorContext;
  let cover: EditorContext = defaultEditorContext;
  const listeners = new Set<() => void>();
  const notify = () => listeners.forEach((l) => l());
  return {
    script: () => script,
    cover: () => cover,
    setScript(ctx: EditorContext) {
      script = ctx;
      notify();
    },
    setCover(ctx: EditorContext) {
      cover = ctx;
      notify();
    },
    subscribe(l: () => void) {
      listeners.add(l);
      return () => void listeners.delete(l);
    },
  };
}

type ContextHolder = ReturnType<typeof createContextHolder>;

export interface FrameChrome {
  toolbar: ReactNode;
  statusBar: ReactNode;
  dialogs: ReactNode;
  /** Give to the script editor as its `onContextChange`. */
  onScriptContext(ctx: EditorContext): void;
  /** Give to the title-page editor as its `onContextChange`, once it exists. */
  onCoverContext(ctx: EditorContext): void;
  /** Give to the title-page editor as its `onFocusField`, once it exists. */
  onCoverFocus(line: FormattingTarget | null): void;
  menuCallbacks: AppMenuCallbacks;
}

/** Builds the chrome for the frame whose script editor is behind `editor`. */
export function useFrameChrome(editor: RefObject<EditorHandle | null>, pastePlain: () => void): FrameChrome {
  const holder = useRef<ContextHolder | null>(null);
  holder.current ??= createContextHolder();
  const contexts = holder.current;
  const coverLine = useRef<FormattingTarget | null>(null);
  const [ruby, setRuby] = useState<RubyRequest | null>(null);
  const suffixEditor = useAppStore((s) => s.suffixEditor);

  const routes = useMemo(
    () =>
      createFrameRoutes({
        editor: () => editor.current,
        coverLine: () => coverLine.current,
        scriptContext: contexts.script,
        coverContext: contexts.cover,
        setRubyRequest: setRuby,
        pastePlain,
      }),
    [editor, contexts, pastePlain],
  );
  const menuCallbacks = useMemo(() => frameMenuCallbacks(routes, pastePlain), [routes, pastePlain]);

  const dialogs = (
    <>
      {ruby ? (
        <RubyDialog base={ruby.base} reading={ruby.reading} onApply={routes.applyRuby} onCancel={routes.cancelRuby} />
      ) : null}
      {suffixEditor ? (
        <SuffixDialog
          editor={suffixEditor}
          countUsage={(s) => editor.current?.countSuffixUsage(s) ?? 0}
          onAdd={(s) => appStore.getState().addCharacterSuffix(s)}
          onRename={(old, next) => {
            appStore.getState().renameCharacterSuffix(old, next);
            editor.current?.renameSuffix(old, next);
          }}
          onRemove={(s) => {
            appStore.getState().removeCharacterSuffix(s);
            editor.current?.renameSuffix(s, "");
          }}
          onClose={() => {
            appStore.getState().closeSuffixEditor();
            setTimeout(() => editor.current?.refreshAutocomplete(), 0);
          }}
        />
      ) : null}
    </>
  );

  return {
    toolbar: <FrameToolbar contexts={contexts} routes={routes} />,
    statusBar: <StatusBar views={availableViews} onOpenPreferences={openPreferences} />,
    dialogs,
    onScriptContext: contexts.setScript,
    onCoverContext: contexts.setCover,
    onCoverFocus: (line) => {
      coverLine.current = line;
    },
    menuCallbacks,
  };
}

function FrameToolbar({ contexts, routes }: { contexts: ContextHolder; routes: ReturnType<typeof createFrameRoutes> }) {
  const activeView = useAppStore((s) => s.activeView);
  const title = useAppStore((s) => s.title);
  const setTitle = useAppStore((s) => s.setTitle);
  const ctx = useSyncExternalStore(contexts.subscribe, activeView === "cover" ? contexts.cover : contexts.script);
  return (
    <EditorToolbar
      ctx={ctx}
      title={title ?? ""}
      coverMode={activeView === "cover"}
      tableMode={activeView === "characterTable"}
      onSetTitle={setTitle}
      onToggleDecoration={routes.toggleDecoration}
      onSetLineType={routes.setLineType}
      onSetColor={routes.setColor}
      onClearColor={routes.clearColor}
      onRuby={routes.requestRuby}
      onOpenProjectSettings={openProjectSettings}
    />
  );
}
