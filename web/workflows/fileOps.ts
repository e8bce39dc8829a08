// The file operations the frame starts: new, open, save, save as, quit, and the import and export
// of single drafts. Each completes, dialogs included, before its promise does.
import { inDesktopHost } from "../bridge/host";
import { quitApp } from "../bridge/session";
import {
  type OpenedFile,
  askDraftSavePath,
  askSaveChanges,
  baseName,
  errorText,
  openDocumentDialog,
  openDraftDialog,
  projectPathFor,
  readDocumentAtPath,
  saveTextAs,
  saveTextTo,
  showError,
  showInfo,
  writeTextToPath,
} from "./fileDialogs";
import { closeErrorTitle, inLanguage } from "../i18n/bilingual";
import { newProject, parseDraftFile, parseProject, serializeDraftFile, serializeProject } from "../model/project";
import { clearRecovery } from "./recovery";
import { markOpen } from "../lib/openTiming";
import { appStore } from "../store";
import { translateNow } from "../store/translate";

const store = () => appStore.getState();

/** True for a path that holds a project file: only those are written over by Save. */
export function isProjectPath(path: string): boolean {
  return /\.qrlproj$/i.test(path);
}

function showSaveError(e: unknown): Promise<void> {
  return showError(translateNow("保存エラー"), errorText(e));
}

function showReadError(e: unknown): Promise<void> {
  return showError(translateNow("ファイル読み込みエラー"), errorText(e));
}

// The record is a safety net; an orderly save that cannot remove it loses nothing.
function clearRecoveryQuietly(): void {
  clearRecovery().catch(() => undefined);
}

function recordSaved(title: string | null, written: string): void {
  store().markSaved({ title: title !== null ? title : baseName(written), path: written });
  clearRecoveryQuietly();
}

/**
 * Saves the project to its file. Only a project file is written over; a project read from any
 * other file (text, Word, or whatever was opened) goes through the save dialog, proposing the same
 * folder and name as a project file. Answers true when the project was written.
 */
export async function saveProject(): Promise<boolean> {
  const { path } = store();
  return saveWith((text) =>
    path !== null && !isProjectPath(path) ? saveTextAs(text, projectPathFor(path)) : saveTextTo(path, text),
  );
}

/** Saves the project under a name chosen in the dialog. Answers true when the project was written. */
export async function saveProjectAs(): Promise<boolean> {
  return saveWith((text) => saveTextAs(text));
}

// The text is built before any dialog opens; a cancelled dialog answers false and changes nothing.
async function saveWith(write: (text: string) => Promise<string | null>): Promise<boolean> {
  const { title } = store();
  const text = serializeProject(store().currentProject());
  try {
    const written = await write(text);
    if (written === null) return false;
    recordSaved(title, written);
    return true;
  } catch (e) {
    await showSaveError(e);
    return false;
  }
}

/** Settles unsaved changes; true when the caller may go on and replace or discard the project. */
export async function confirmUnsavedChanges(): Promise<boolean> {
  if (!store().isEdited()) return true;
  const choice = await askSaveChanges(store().isJa);
  if (choice === "cancel") return false;
  if (choice === "save") return saveProject();
  return true;
}

/** Makes the opened file the project; an untitled project takes the file's base name. */
export function loadOpenedFile(file: OpenedFile): void {
  const project = parseProject(file.content);
  markOpen("parsed");
  const title = project.title !== "" ? project.title : baseName(file.path);
  store().loadProject({ ...project, title }, file.path);
}

/** Open by dialog. The file is read before the save question, so an unreadable file asks nothing. */
export async function openProject(): Promise<void> {
  let file: OpenedFile | null;
  try {
    file = await openDocumentDialog();
  } catch (e) {
    await showReadError(e);
    return;
  }
  if (file === null) return;
  try {
    if (!(await confirmUnsavedChanges())) return;
    loadOpenedFile(file);
  } catch (e) {
    await showReadError(e);
  }
}

/** Opens a dropped path or one from the operating system. */
export async function openProjectPath(path: string): Promise<void> {
  try {
    const file = await readDocumentAtPath(path);
    if (!(await confirmUnsavedChanges())) return;
    loadOpenedFile(file);
  } catch (e) {
    await showReadError(e);
  }
}

/** Starts a new, empty project once unsaved changes are settled. */
export async function startNewProject(): Promise<void> {
  if (!(await confirmUnsavedChanges())) return;
  store().loadProject(newProject(), null);
  await clearRecovery().catch(() => undefined);
}

/** Ends the application once unsaved changes are settled and the recovery record is gone. */
export async function requestQuit(): Promise<void> {
  if (!(await confirmUnsavedChanges())) return;
  try {
    await clearRecovery();
  } catch (e) {
    // Quitting now would offer work back at the next start that the writer chose to drop.
    await showError(inLanguage(closeErrorTitle, store().isJa), errorText(e));
    return;
  }
  if (inDesktopHost) await quitApp().catch(() => undefined);
}

/** Writes one draft (the active one by default) to a draft file chosen in the dialog. */
export async function exportDraftFile(id?: string): Promise<void> {
  const project = store().currentProject();
  const draft = project.drafts.find((d) => d.id === (id ?? project.activeId));
  if (!draft) return;
  const base = project.title !== "" ? project.title + "_" + draft.name : draft.name;
  try {
    const path = await askDraftSavePath(base);
    if (path === null) return;
    await writeTextToPath(path, serializeDraftFile(draft, project.title));
  } catch (e) {
    await showError(translateNow("稿のエクスポートに失敗しました"), errorText(e));
  }
}

/** Adds the draft of a file's text as the new active draft; tells the writer when it was renamed. */
export async function importDraftText(text: string): Promise<void> {
  const file = parseDraftFile(text);
  if (!file) {
    await showError(
      translateNow("稿を読み込めませんでした"),
      translateNow("このファイルは稿ファイル（.qrldraft）ではないようです。"),
    );
    return;
  }
  const name = store().importDraft(file.draft);
  if (name !== file.draft.name) {
    await showInfo(translateNow("稿を読み込みました"), translateNow("同じ名前の稿があるため「{n}」として追加しました。", { n: name }));
  }
}

/** Imports a draft file chosen in the dialog. */
export async function importDraftFile(): Promise<void> {
  try {
    const file = await openDraftDialog();
    if (file === null) return;
    await importDraftText(file.content);
  } catch (e) {
    await showError(translateNow("稿のインポートに失敗しました"), errorText(e));
  }
}

/** Imports a dropped draft file or one from the operating system. */
export async function importDraftPath(path: string): Promise<void> {
  try {
    const file = await readDocumentAtPath(path);
    await importDraftText(file.content);
  } catch (e) {
    await showError(translateNow("稿のインポートに失敗しました"), errorText(e));
  }
}

/** The route of a path from the operating system: draft files are imported, anything else opened. */
export function routeOpenedPath(path: string): Promise<void> {
  return /\.qrldraft$/i.test(path) ? importDraftPath(path) : openProjectPath(path);
}
