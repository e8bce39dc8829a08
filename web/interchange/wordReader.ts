// Word documents (.docx and .doc) to plain text, one line per paragraph. The kind is told by the first bytes,
// not by the file's extension.
import { isCompoundFile } from "./compoundFile";
import { readDocText } from "./docText";
import { readDocxText } from "./docxText";
import { wordErrors } from "./wordErrors";

export { wordErrors };

/** Reads a file's bytes; rejects with the reason as text. */
export type ByteReader = (path: string) => Promise<ArrayLike<number>>;

export function readWordText(bytes: Uint8Array): string {
  if (isCompoundFile(bytes)) return readDocText(bytes);
  if (bytes.length >= 2 && bytes[0] === 0x50 && bytes[1] === 0x4b) return readDocxText(bytes);
  throw new Error(wordErrors.notWord);
}

/**
 * The text of the Word file at `path`. A failed read rejects with the reader's own text; a file that cannot be
 * understood rejects with an Error whose message is one of `wordErrors` or of the archive's and decoder's texts.
 */
export async function readWordFile(path: string, readBytes: ByteReader): Promise<string> {
  const data = await readBytes(path);
  return readWordText(data instanceof Uint8Array ? data : Uint8Array.from(data));
}
