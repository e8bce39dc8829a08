// Packs named text entries into a ZIP archive of stored (uncompressed) entries, in memory.
// Only what a .docx package needs: no compression, no ZIP64, no timestamps, no comments.

import { crc32 } from "./crc32";

/** One file of the archive; name and data are written as UTF-8. */
export interface ZipEntry {
  name: string;
  data: string;
}

const localHeaderSize = 30;
const centralHeaderSize = 46;
const endRecordSize = 22;
const zipVersion = 20;

interface Packed {
  name: Uint8Array;
  data: Uint8Array;
  crc: number;
  offset: number;
}

/** The bytes of an archive holding the entries in order. Sizes and offsets must stay under 4 GiB. */
export function writeZip(entries: readonly ZipEntry[]): Uint8Array {
  const encoder = new TextEncoder();
  const packed: Packed[] = [];
  let offset = 0;
  let directorySize = 0;
  for (const entry of entries) {
    const name = encoder.encode(entry.name);
    const data = encoder.encode(entry.data);
    packed.push({ name, data, crc: crc32(data), offset });
    offset += localHeaderSize + name.length + data.length;
    directorySize += centralHeaderSize + name.length;
  }
  const directoryOffset = offset;

  const out = new Uint8Array(directoryOffset + directorySize + endRecordSize);
  const view = new DataView(out.buffer);
  let at = 0;
  const u16 = (v: number) => {
    view.setUint16(at, v & 0xffff, true);
    at += 2;
  };
  const u32 = (v: number) => {
    view.setUint32(at, v >>> 0, true);
    at += 4;
  };
  const bytes = (b: Uint8Array) => {
    out.set(b, at);
    at += b.length;
  };

  for (const p of packed) {
    u32(0x04034b50);
    u16(zipVersion); // version needed to extract
    u16(0); // flags
    u16(0); // stored
    u16(0); // time
    u16(0); // date
    u32(p.crc);
    u32(p.data.length);
    u32(p.data.length);
    u16(p.name.length);
    u16(0); // extra field length
    bytes(p.name);
    bytes(p.data);
  }
  for (const p of packed) {
    u32(0x02014b50);
    u16(zipVersion); // made by: version 2.0, MS-DOS attributes
    u16(zipVersion);
    u16(0);
    u16(0);
    u16(0);
    u16(0);
    u32(p.crc);
    u32(p.data.length);
    u32(p.data.length);
    u16(p.name.length);
    u16(0); // extra field
    u16(0); // comment
    u16(0); // disk number
    u16(0); // internal attributes
    u32(0); // external attributes
    u32(p.offset);
    bytes(p.name);
  }
  u32(0x06054b50);
  u16(0);
  u16(0);
  u16(packed.length);
  u16(packed.length);
  u32(directorySize);
  u32(directoryOffset);
  u16(0);
  return out;
}
