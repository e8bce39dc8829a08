// The file dialogs with their filters and proposed names, the message boxes, and the read and write
// wrappers around the host's file commands.
import { chooseFileToOpen, chooseFileToSave, showMessage, type FileFilter } from "../bridge/dialog";
import { readDroppedFile, readFileBytes, readTextFile, writeFile } from "../bridge/files";
import { inLanguage, saveQuestion } from "../i18n/bilingual";
import { readWordFile } from "../interchange/wordReader";
import { appStore } from "../store";
import { translateNow } from "../store/translate";
import { markOpen } from "../lib/openTiming";

/** A file's path with its text, as the open helpers answer it. */
export interface OpenedFile {
  path: string;
  content: string;
}

/** The answer to the three-way save question. */
export type SaveChoice = "save" | "not-save" | "cancel";

export const projectFilter: FileFilter = { name: "Quorlin Writer", extensions: ["qrlproj"] };
export const openFilter: FileFilter = { name: "Quorlin Writer", extensions: ["qrlproj", "txt", "docx", "doc"] };
export const draftFilter: FileFilter = { name: "Quorlin Writer 稿", extensions: ["qrldraft"] };
export const pdfFilter: FileFilter = { name: "PDF", extensions: ["pdf"] };
export const wordFilter: FileFilter = { name: "Word", extensions: ["docx"] };
export const textFilter: FileFilter = { name: "Text", extensions: ["txt"] };

/** The name proposed for a project that has no file yet. */
export const untitledFileName = "無題.qrlproj";

/** The text of a failure as the error dialogs show it: host errors as they are, others as "Error: …". */
export function errorText(e: unknown): string {
  if (typeof e === "string") return e;
  if (e instanceof Error) return String(e);
  return String(e);
}

async function messageBox(kind: "info" | "error", title: string, message: string): Promise<void> {
  try {
    await showMessage({ title, message, kind, buttons: ["OK"], cancel: "OK" });
  } catch (e) {
    // Nothing is left to tell the writer with; keep the trace for whoever is debugging.
    console.error(e);
  }
}

/** An error message box with one button; completes when it is closed. */
export function showError(title: string, message: string): Promise<void> {
  return messageBox("error", title, message);
}

/** An information message box with one button; completes when it is closed. */
export function showInfo(title: string, message: string): Promise<void> {
  return messageBox("info", title, message);
}

/** Asks whether to save the edited project first. */
export async function askSaveChanges(isJa: boolean): Promise<SaveChoice> {
  const q = {
    title: inLanguage(saveQuestion.title, isJa),
    message: inLanguage(saveQuestion.message, isJa),
    save: inLanguage(saveQuestion.save, isJa),
    notSave: inLanguage(saveQuestion.notSave, isJa),
    cancel: inLanguage(saveQuestion.cancel, isJa),
  };
  const answer = await showMessage({
    title: q.title,
    message: q.message,
    kind: "warning",
    buttons: [q.save, q.notSave, q.cancel],
    cancel: q.cancel,
  });
  if (answer === q.save || answer === "Yes") return "save";
  if (answer === q.notSave || answer === "No") return "not-save";
  return "cancel";
}

/** True for ".doc" and ".docx" paths, any letter case. */
export function isWordPath(path: string): boolean {
  return /\.docx?$/i.test(path);
}

type WordFileReader = (path: string) => Promise<string>;

let wordFileReader: WordFileReader = (path) => readWordFile(path, readFileBytes);

/** Sets the reader that reduces a Word file to plain text (tests give their own). */
export function setWordFileReader(reader: WordFileReader): void {
  wordFileReader = reader;
}

/** The open dialog for one project, text or Word file, read as text; null when cancelled. */
export async function openDocumentDialog(): Promise<OpenedFile | null> {
  const path = await chooseFileToOpen({ filters: [openFilter] });
  if (path === null) return null;
  markOpen("chosen");
  const content = isWordPath(path) ? await wordFileReader(path) : await readTextFile(path);
  markOpen("read");
  return { path, content };
}

/** Reads a dropped or opened path: Word files through the Word reader, others as strict UTF-8. */
export async function readDocumentAtPath(path: string): Promise<OpenedFile> {
  const content = isWordPath(path) ? await wordFileReader(path) : await readDroppedFile(path);
  return { path, content };
}

/** The open dialog for a draft file, read as text; null when cancelled. */
export async function openDraftDialog(): Promise<OpenedFile | null> {
  const path = await chooseFileToOpen({ filters: [draftFilter] });
  if (path === null) return null;
  return { path, content: await readTextFile(path) };
}

export function askProjectSavePath(defaultPath: string = untitledFileName): Promise<string | null> {
  return chooseFileToSave({ filters: [projectFilter], defaultPath });
}

export function askDraftSavePath(base: string): Promise<string | null> {
  return chooseFileToSave({ filters: [draftFilter], defaultPath: base + ".qrldraft" });
}

export function askPdfSavePath(base: string): Promise<string | null> {
  return chooseFileToSave({ filters: [pdfFilter], defaultPath: base + ".pdf" });
}

export function askDocxSavePath(base: string): Promise<string | null> {
  return chooseFileToSave({ filters: [wordFilter], defaultPath: base + ".docx" });
}

export function askTextSavePath(base: string): Promise<string | null> {
  return chooseFileToSave({ filters: [textFilter], defaultPath: base + ".txt" });
}

/** Writes a whole text file through the host (a temporary file and a rename there). */
export async function writeTextToPath(path: string, content: string): Promise<void> {
  await writeFile(path, content);
}

/** Writes to `path`, or asks for one first when there is none; null when the dialog was cancelled. */
export async function saveTextTo(path: string | null, content: string): Promise<string | null> {
  const target = path ?? (await askProjectSavePath());
  if (target === null) return null;
  await writeTextToPath(target, content);
  return target;
}

/** Asks for a path, proposing `defaultPath`, and writes there; null when the dialog was cancelled. */
export async function saveTextAs(content: string, defaultPath: string = untitledFileName): Promise<string | null> {
  const target = await askProjectSavePath(defaultPath);
  if (target === null) return null;
  await writeTextToPath(target, content);
  return target;
}

/** The path's last segment without its last extension. */
export function baseName(path: string): string {
  const segment = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  const dot = segment.lastIndexOf(".");
  return dot < 0 ? segment : segment.slice(0, dot);
}

/** The same folder and base name with the project extension: what Save proposes for other files. */
export function projectPathFor(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1;
  const folder = path.slice(0, cut);
  const segment = path.slice(cut);
  const dot = segment.lastIndexOf(".");
  // A segment that is all extension (".notes") keeps it as its name.
  const stem = dot > 0 ? segment.slice(0, dot) : segment;
  return folder + stem + ".qrlproj";
}

/** The proposed base name of exported files: the title (or "無題") and the active draft's name. */
export function exportBaseName(): string {
  const s = appStore.getState();
  const title = (s.title ?? "").trim();
  const base = title !== "" ? title : translateNow("無題");
  const draft = s.drafts.find((d) => d.id === s.activeId);
  return draft && draft.name !== "" ? base + "（" + draft.name + "）" : base;
}
