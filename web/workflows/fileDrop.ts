// Files dropped on the window, routed by extension.
import { holdSubscription } from "../bridge/subscription";
import { onFileDrop } from "../bridge/window";

/** Where a dropped file goes. */
export interface FileDropHandler {
  onDroppedTextFile(path: string): void | Promise<void>;
  onDroppedDraftFile(path: string): void | Promise<void>;
  onRejected(path: string): void | Promise<void>;
}

const projectExtensions = new Set(["qrlproj", "txt", "docx", "doc"]);

/** The kind of a dropped path: the text after its last ".", lower-cased, decides. */
export function droppedFileKind(path: string): "draft" | "project" | "rejected" {
  const ext = path.slice(path.lastIndexOf(".") + 1).toLowerCase();
  if (ext === "qrldraft") return "draft";
  return projectExtensions.has(ext) ? "project" : "rejected";
}

/** Hands the last of the dropped paths to the handler; nothing for none. */
export function routeDrop(paths: readonly string[], handler: FileDropHandler): void | Promise<void> {
  if (paths.length === 0) return;
  const path = paths[paths.length - 1];
  switch (droppedFileKind(path)) {
    case "draft":
      return handler.onDroppedDraftFile(path);
    case "project":
      return handler.onDroppedTextFile(path);
    default:
      return handler.onRejected(path);
  }
}

/** True when a drag brings files from outside the page rather than text from inside it. */
export function carriesFiles(data: Pick<DataTransfer, "types"> | null): boolean {
  if (!data) return false;
  const types = Array.from(data.types);
  return types.includes("Files") || types.includes("text/uri-list");
}

// A file dropped on the editor would otherwise also land in the script as its address.
function keepFilesOutOfPage(e: DragEvent): void {
  if (!carriesFiles(e.dataTransfer)) return;
  e.preventDefault();
  e.stopPropagation();
}

/** Subscribes to drops on the window; answers the function that ends the subscription. */
export function installFileDrop(handler: FileDropHandler): () => void {
  window.addEventListener("drop", keepFilesOutOfPage, true);
  const end = holdSubscription(onFileDrop((paths) => void routeDrop(paths, handler)));
  return () => {
    end();
    window.removeEventListener("drop", keepFilesOutOfPage, true);
  };
}
