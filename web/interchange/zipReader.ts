// Reading one entry of a ZIP archive held in memory, through the central directory.
import { inflateRaw } from "./inflate";

const endSignature = 0x06054b50;
const centralSignature = 0x02014b50;
const endRecordSize = 22;
// A comment may be up to 65,535 bytes long, so the record can start that far before the last possible place.
const endSearchPositions = 65536;

export const zipErrors = {
  damaged: "ZIP アーカイブが壊れています（範囲外を指しています）",
  method: (method: number) => `未対応の圧縮方式です (method ${method})`,
} as const;

const utf8 = new TextDecoder("utf-8", { ignoreBOM: true });

function u16(b: Uint8Array, at: number): number {
  return b[at] | (b[at + 1] << 8);
}

function u32(b: Uint8Array, at: number): number {
  return (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
}

function need(bytes: Uint8Array, end: number): void {
  if (end > bytes.length) throw new Error(zipErrors.damaged);
}

/**
 * The data of the entry called `name` (exact, case-sensitive), decompressed; null when the archive has no such
 * entry or no readable directory.
 */
export function zipReadEntry(bytes: Uint8Array, name: string): Uint8Array | null {
  if (bytes.length < endRecordSize) return null;
  let end = -1;
  const lowest = Math.max(0, bytes.length - endRecordSize - (endSearchPositions - 1));
  for (let at = bytes.length - endRecordSize; at >= lowest; at--) {
    if (bytes[at] === 0x50 && u32(bytes, at) === endSignature) {
      end = at;
      break;
    }
  }
  if (end < 0) return null;

  const count = u16(bytes, end + 10);
  let at = u32(bytes, end + 16);
  for (let i = 0; i < count; i++) {
    need(bytes, at + 46);
    if (u32(bytes, at) !== centralSignature) return null;
    const nameLength = u16(bytes, at + 28);
    need(bytes, at + 46 + nameLength);
    if (utf8.decode(bytes.subarray(at + 46, at + 46 + nameLength)) === name) {
      return entryData(bytes, u16(bytes, at + 10), u32(bytes, at + 20), u32(bytes, at + 24), u32(bytes, at + 42));
    }
    at += 46 + nameLength + u16(bytes, at + 30) + u16(bytes, at + 32);
  }
  return null;
}

function entryData(bytes: Uint8Array, method: number, compressedSize: number, size: number, local: number): Uint8Array {
  need(bytes, local + 30);
  const start = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
  need(bytes, start);
  const data = bytes.subarray(start, Math.min(start + compressedSize, bytes.length));
  if (method === 0) return data;
  // The directory's uncompressed size bounds the output; 0xFFFFFFFF means it is kept elsewhere (ZIP64).
  if (method === 8) return inflateRaw(data, size === 0xffffffff ? undefined : size);
  throw new Error(zipErrors.method(method));
}
