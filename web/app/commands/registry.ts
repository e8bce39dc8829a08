// The application's commands: what each is called, which keys run it, when it applies and what it
// does. The window's key listener reads this list (and the menu and the status bar will); a new
// command is one entry here.

import { inDesktopHost } from "../../bridge/host";
import { readClipboardText } from "../../bridge/clipboard";
import type { EditorHandle } from "../../editor/editorHandle";
import { inLanguage, menuLabels, type Bilingual } from "../../i18n/bilingual";
import { type Language, translate } from "../../i18n/translate";
import { snippetIndexForKey } from "../../model/records";
import { appStore } from "../../store";
import { openProject, requestQuit, saveProject, saveProjectAs, startNewProject } from "../../workflows/fileOps";
import { openExport } from "../dialogs/appDialogs";
import { exportKey, findKey, type KeyBinding, keysOf, snippetKey } from "./keys";
import { openProjectSettings } from "../dialogs/projectSettingsOpener";

/** One command of the application. */
export interface AppCommand {
  readonly id: string;
  /** The label in the interface language. */
  label(lang: Language): string;
  /** The key combinations that run it, tried in the order of the list. */
  readonly keys: readonly KeyBinding[];
  /** Whether it applies now; a key of a command that does not apply is left to the page. */
  enabled(): boolean;
  run(): void | Promise<void>;
}

/** What the commands reach beyond the store and the host. */
export interface CommandContext {
  /** The script editor's handle while it is mounted. */
  editor(): EditorHandle | null;
}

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

const labelled = (text: Bilingual) => (lang: Language) => inLanguage(text, lang === "ja");

const digits = ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"];

/** The application's commands, in the order their keys are tried. */
export function createAppCommands(ctx: CommandContext): readonly AppCommand[] {
  // One file operation at a time: a repeated key must not open a second dialog over the first.
  let busy = false;
  const exclusive = (op: () => Promise<unknown>) => () => {
    if (busy) return;
    busy = true;
    void op().finally(() => {
      busy = false;
    });
  };
  const inHost = () => inDesktopHost;
  const store = () => appStore.getState();

  const hostCommand = (id: keyof typeof menuLabels & Parameters<typeof keysOf>[0], run: () => void): AppCommand => ({
    id,
    label: labelled(menuLabels[id]),
    keys: keysOf(id),
    enabled: inHost,
    run,
  });

  // Cmd/Ctrl with a digit inserts a snippet in the script view.
  const snippetCommand = (digit: string): AppCommand => {
    const index = snippetIndexForKey(digit);
    const snippet = () => store().snippets[index];
    return {
      id: `snippet${index + 1}`,
      label: (lang) => translate("挿入：{v}", lang, { v: snippet()?.label ?? digit }),
      keys: [snippetKey(digit)],
      enabled: () => store().activeView === "body" && snippet() !== undefined,
      run: () => {
        const s = snippet();
        if (s) ctx.editor()?.insertSnippet(s.type, s.text);
      },
    };
  };

  return [
    hostCommand("zoomIn", () => store().stepZoom(1)),
    hostCommand("zoomOut", () => store().stepZoom(-1)),
    hostCommand("zoomReset", () => store().stepZoom(0)),
    hostCommand("saveAs", exclusive(saveProjectAs)),
    hostCommand("pastePlain", () => void pastePlainFromClipboard(ctx.editor())),
    hostCommand("new", exclusive(startNewProject)),
    hostCommand("open", exclusive(openProject)),
    hostCommand("save", exclusive(saveProject)),
    hostCommand("quit", exclusive(requestQuit)),
    {
      id: "find",
      label: labelled(menuLabels.find),
      keys: [findKey],
      enabled: () => true,
      run: () => store().setFind({ openSearch: true }),
    },
    {
      id: "export",
      label: labelled(menuLabels.export),
      keys: [exportKey],
      enabled: () => !store().exporting,
      run: openExport,
    },
    {
      id: "projectSettings",
      label: (lang) => translate("プロジェクト設定", lang) + "…",
      keys: [],
      enabled: () => true,
      run: openProjectSettings,
    },
    ...digits.map(snippetCommand),
  ];
}
