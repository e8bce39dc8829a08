// The Word reader on the host's file access: the bytes come through "read_file_bytes".
import { invoke } from "../bridge/host";
import { readWordFile as readWordFileWith } from "./wordReader";

const hostFileBytes = (path: string): Promise<number[]> => invoke<number[]>("read_file_bytes", { path });

/** The text of the Word file at `path`; rejects with the host's text when the file cannot be read. */
export function readWordFile(path: string): Promise<string> {
  return readWordFileWith(path, hostFileBytes);
}
