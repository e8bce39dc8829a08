// The text of a Word 97-2003 (.doc) document: the piece table of the "WordDocument" stream, read in table order.
import { readCompoundFile } from "./compoundFile";
import { wordErrors } from "./wordErrors";

// Windows-1252 for 0x80–0x9F; the five bytes the code page leaves undefined stand for themselves.
const cp1252High =
  "\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f" +
  "\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178";

export function cp1252Char(byte: number): string {
  return byte >= 0x80 && byte < 0xa0 ? cp1252High[byte - 0x80] : String.fromCharCode(byte);
}

function fail(message: string): never {
  throw new Error(message);
}

function u16(b: Uint8Array, at: number): number {
  return b[at] | (b[at + 1] << 8);
}

function u32(b: Uint8Array, at: number): number {
  return (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
}

/** Paragraph, cell, page and line marks become line feeds; field marks and other control characters go. */
export function cleanDocText(text: string): string {
  return text.replace(/[\r\x07\x0b\x0c]/g, "\n").replace(/[\0\x01\x02\x05\x08\x13\x14\x15\x1e\x1f]/g, "");
}

export function readDocText(bytes: Uint8Array): string {
  const streams = readCompoundFile(bytes);
  const doc = streams.get("WordDocument");
  if (!doc) fail(wordErrors.noWordDocumentStream);
  if (doc.length < 422) fail(wordErrors.damaged);
  if (u16(doc, 0) !== 0xa5ec) fail(wordErrors.notWord97);
  const flags = u16(doc, 10);
  if (flags & 0x0100) fail(wordErrors.encrypted);
  const table = streams.get(flags & 0x0200 ? "1Table" : "0Table");
  if (!table) fail(wordErrors.noTableStream);

  let at = u32(doc, 418);
  while (at < table.length && table[at] === 1) {
    if (at + 3 > table.length) fail(wordErrors.damaged);
    at += 3 + u16(table, at + 1);
  }
  if (at >= table.length || table[at] !== 2) fail(wordErrors.noPieceTable);
  if (at + 5 > table.length) fail(wordErrors.damaged);
  const lcb = u32(table, at + 1);
  const start = at + 5;
  if (lcb < 4 || start + lcb > table.length) fail(wordErrors.damaged);
  // A length that is not 4 more than a multiple of 12 leaves its odd bytes unread.
  const n = Math.floor((lcb - 4) / 12);
  const descriptors = start + 4 * (n + 1);

  // Pieces of a real document do not overlap, so its text is never longer than the stream holding it.
  let total = 0;
  const take = (chars: number): void => {
    total += chars;
    if (total > doc.length) fail(wordErrors.damaged);
  };
  const parts: string[] = [];
  for (let i = 0; i < n; i++) {
    const count = u32(table, start + 4 * (i + 1)) - u32(table, start + 4 * i);
    if (count < 0) fail(wordErrors.damaged);
    const fc = u32(table, descriptors + 8 * i + 2);
    const place = fc & 0x3fffffff;
    if (fc & 0x40000000) {
      const from = place >>> 1;
      // Bytes beyond the end of the stream are skipped.
      const end = Math.min(from + count, doc.length);
      take(Math.max(0, end - from));
      let piece = "";
      for (let b = from; b < end; b++) piece += cp1252Char(doc[b]);
      parts.push(piece);
    } else {
      if (place + 2 * count > doc.length) fail(wordErrors.damaged);
      take(count);
      parts.push(utf16.decode(doc.subarray(place, place + 2 * count)));
    }
  }
  return cleanDocText(parts.join(""));
}

const utf16 = new TextDecoder("utf-16le", { ignoreBOM: true });
