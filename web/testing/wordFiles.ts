// Builders of small Word, ZIP and DEFLATE inputs for tests: each lays out exactly the structures the readers
// look at, so a test can set one field wrong and see what the reader makes of it.
import { deflateRawSync } from "node:zlib";

export interface ZipInput {
  name: string;
  data: Uint8Array | string;
  /** 0 stored, 8 deflated (the default), or any other number written as it is. */
  method?: number;
  /** The uncompressed size written in the directory, when it should differ from the real one. */
  declaredSize?: number;
}

const encoder = new TextEncoder();

function bytesOf(data: Uint8Array | string): Uint8Array {
  return typeof data === "string" ? encoder.encode(data) : data;
}

class ByteWriter {
  private parts: number[] = [];
  get length(): number {
    return this.parts.length;
  }
  u8(v: number): this {
    this.parts.push(v & 0xff);
    return this;
  }
  u16(v: number): this {
    return this.u8(v).u8(v >>> 8);
  }
  u32(v: number): this {
    return this.u16(v & 0xffff).u16(v >>> 16);
  }
  bytes(b: ArrayLike<number>): this {
    for (let i = 0; i < b.length; i++) this.parts.push(b[i]);
    return this;
  }
  done(): Uint8Array {
    return Uint8Array.from(this.parts);
  }
}

/** A ZIP archive of the entries, with an optional comment after the end record. */
export function buildZip(entries: ZipInput[], comment: Uint8Array = new Uint8Array(0)): Uint8Array {
  const w = new ByteWriter();
  const central = new ByteWriter();
  for (const e of entries) {
    const raw = bytesOf(e.data);
    const method = e.method ?? 8;
    const stored = method === 8 ? deflateRawSync(raw) : raw;
    const name = encoder.encode(e.name);
    const local = w.length;
    w.u32(0x04034b50).u16(20).u16(0).u16(method).u32(0).u32(0).u32(stored.length).u32(raw.length);
    w.u16(name.length).u16(0).bytes(name).bytes(stored);
    central.u32(0x02014b50).u16(20).u16(20).u16(0).u16(method).u32(0).u32(0).u32(stored.length);
    central.u32(e.declaredSize ?? raw.length).u16(name.length).u16(0).u16(0).u16(0).u16(0).u32(0).u32(local);
    central.bytes(name);
  }
  const cd = central.done();
  const at = w.length;
  w.bytes(cd).u32(0x06054b50).u16(0).u16(0).u16(entries.length).u16(entries.length);
  w.u32(cd.length).u32(at).u16(comment.length).bytes(comment);
  return w.done();
}

/** A .docx holding only its main part, with `body` inside the document's body element. */
export function buildDocx(body: string, method = 8): Uint8Array {
  const xml =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
    '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>' +
    body +
    "<w:sectPr/></w:body></w:document>";
  return buildZip([{ name: "word/document.xml", data: xml, method }]);
}

/** Paragraphs of plain runs, one per line. */
export function docxParagraphs(lines: string[]): string {
  return lines.map((l) => `<w:p><w:r><w:t xml:space="preserve">${l}</w:t></w:r></w:p>`).join("");
}

export interface CfbStream {
  name: string;
  data: Uint8Array;
  /** Size written in the directory when it should differ from the data's. */
  size?: number;
}

export interface CfbOptions {
  sectorShift?: 9 | 12;
  /** List the FAT sector in a DIFAT sector instead of the header. */
  difatSector?: boolean;
  /** Point the last sector of the named stream's chain back at its first. */
  loopStream?: string;
}

const endOfChain = 0xfffffffe;
const freeSector = 0xffffffff;

/** A compound file with the streams in ordinary sectors (every stream at least the 4,096-byte cutoff long). */
export function buildCompoundFile(streams: CfbStream[], options: CfbOptions = {}): Uint8Array {
  const shift = options.sectorShift ?? 9;
  const ss = 1 << shift;
  const perSector = ss / 4;
  const sectorsOf = (n: number) => Math.max(1, Math.ceil(n / ss));
  const dirSectors = Math.ceil(((streams.length + 1) * 128) / ss);
  const dataSectors = streams.reduce((n, s) => n + sectorsOf(s.data.length), 0);
  const difatSectors = options.difatSector ? 1 : 0;
  const total = 1 + difatSectors + dirSectors + dataSectors;
  if (total > perSector) throw new Error("test compound file too large for one FAT sector");

  const fat = new Uint32Array(perSector).fill(freeSector);
  fat[0] = 0xfffffffd; // the FAT sector itself
  let next = 1;
  if (difatSectors) fat[next++] = 0xfffffffc;
  const chainOf = (count: number): number => {
    const first = next;
    for (let i = 0; i < count; i++) fat[next + i] = i === count - 1 ? endOfChain : next + i + 1;
    next += count;
    return first;
  };
  const dirStart = chainOf(dirSectors);
  const starts = streams.map((s) => {
    const first = chainOf(sectorsOf(s.data.length));
    if (options.loopStream === s.name) fat[next - 1] = first;
    return first;
  });

  const file = new Uint8Array((1 + total) * ss);
  const view = new DataView(file.buffer);
  file.set([0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1]);
  view.setUint16(24, 0x3e, true);
  view.setUint16(26, shift === 9 ? 3 : 4, true);
  view.setUint16(28, 0xfffe, true);
  view.setUint16(30, shift, true);
  view.setUint16(32, 6, true);
  view.setUint32(44, 1, true);
  view.setUint32(48, dirStart, true);
  view.setUint32(56, 4096, true);
  view.setUint32(60, endOfChain, true);
  view.setUint32(64, 0, true);
  for (let i = 0; i < 109; i++) view.setUint32(76 + 4 * i, freeSector, true);
  const sector = (s: number) => (s + 1) * ss;
  if (difatSectors) {
    view.setUint32(68, 1, true);
    view.setUint32(72, 1, true);
    for (let i = 0; i < perSector; i++) view.setUint32(sector(1) + 4 * i, freeSector, true);
    view.setUint32(sector(1), 0, true);
    view.setUint32(sector(1) + ss - 4, endOfChain, true);
  } else {
    view.setUint32(68, endOfChain, true);
    view.setUint32(76, 0, true);
  }
  fat.forEach((v, i) => view.setUint32(sector(0) + 4 * i, v, true));

  const entry = (index: number, name: string, type: number, start: number, size: number) => {
    const at = sector(dirStart) + index * 128;
    for (let i = 0; i < name.length; i++) view.setUint16(at + 2 * i, name.charCodeAt(i), true);
    view.setUint16(at + 64, (name.length + 1) * 2, true);
    file[at + 66] = type;
    view.setUint32(at + 68, freeSector, true);
    view.setUint32(at + 72, freeSector, true);
    view.setUint32(at + 76, index === 0 && streams.length ? 1 : freeSector, true);
    view.setUint32(at + 116, start, true);
    view.setUint32(at + 120, size, true);
  };
  entry(0, "Root Entry", 5, endOfChain, 0);
  streams.forEach((s, i) => {
    entry(i + 1, s.name, 2, starts[i], s.size ?? s.data.length);
    file.set(s.data, sector(starts[i]));
  });
  return file;
}

export interface DocPiece {
  text: string;
  /** Stored as 8-bit characters: `text` then holds one character per byte (code points below 256). */
  eightBit?: boolean;
}

export interface DocOptions extends CfbOptions {
  ident?: number;
  flags?: number;
  tableName?: string;
  /** Property entries placed before the piece table, as their sizes. */
  properties?: number[];
  /** The byte written where the piece table should start. */
  clxMark?: number;
  /** Character positions to write instead of the real ones. */
  positions?: number[];
}

/** A Word 97-2003 file whose text is the pieces in order. */
export function buildDoc(pieces: DocPiece[], options: DocOptions = {}): Uint8Array {
  const doc = new Uint8Array(8192);
  const dv = new DataView(doc.buffer);
  dv.setUint16(0, options.ident ?? 0xa5ec, true);
  const flags = options.flags ?? 0x0200;
  dv.setUint16(10, flags, true);
  dv.setUint32(418, 0, true);

  const table = new ByteWriter();
  for (const size of options.properties ?? []) table.u8(1).u16(size).bytes(new Uint8Array(size).fill(0xaa));
  let place = 1024;
  const positions = [0];
  const fcs: number[] = [];
  for (const p of pieces) {
    if (p.eightBit) {
      for (let i = 0; i < p.text.length; i++) doc[place + i] = p.text.charCodeAt(i);
      fcs.push(0x40000000 | (place * 2));
      place += p.text.length;
    } else {
      for (let i = 0; i < p.text.length; i++) dv.setUint16(place + 2 * i, p.text.charCodeAt(i), true);
      fcs.push(place);
      place += 2 * p.text.length;
    }
    positions.push(positions[positions.length - 1] + p.text.length);
  }
  const cps = options.positions ?? positions;
  table.u8(options.clxMark ?? 2).u32(4 * cps.length + 8 * pieces.length);
  for (const cp of cps) table.u32(cp);
  for (const fc of fcs) table.u16(0).u32(fc).u16(0);
  const tableBytes = new Uint8Array(4096);
  tableBytes.set(table.done());
  const tableName = options.tableName ?? (flags & 0x0200 ? "1Table" : "0Table");
  return buildCompoundFile(
    [
      { name: "WordDocument", data: doc },
      { name: tableName, data: tableBytes },
    ],
    options,
  );
}

/** Writes bits least significant first, and Huffman codes most significant first, as DEFLATE packs them. */
export class BitWriter {
  private bytes: number[] = [];
  private bit = 0;
  bits(value: number, count: number): this {
    for (let i = 0; i < count; i++) {
      if (this.bit === 0) this.bytes.push(0);
      this.bytes[this.bytes.length - 1] |= ((value >>> i) & 1) << this.bit;
      this.bit = (this.bit + 1) & 7;
    }
    return this;
  }
  code(code: number, length: number): this {
    for (let i = length - 1; i >= 0; i--) this.bits((code >>> i) & 1, 1);
    return this;
  }
  done(padding = 0): Uint8Array {
    return Uint8Array.from([...this.bytes, ...new Array<number>(padding).fill(0)]);
  }
}
