// Compound File Binary reading: the container of Word 97-2003 documents. Every stream is copied out by name.
// The file is untrusted: every table and stream is checked against the file's own length before it is
// allocated, and sector chains that come round again end there.

export const oleSignature = Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1);

/** The one text for a container whose structures point outside the file or claim more than it holds. */
export const damagedWordFile = "Word 文書が壊れています";

const endOfChain = 0xfffffffe;
const freeSector = 0xffffffff;

export function isCompoundFile(bytes: Uint8Array): boolean {
  if (bytes.length <= oleSignature.length) return false;
  for (let i = 0; i < oleSignature.length; i++) if (bytes[i] !== oleSignature[i]) return false;
  return true;
}

function damaged(): never {
  throw new Error(damagedWordFile);
}

function u16(b: Uint8Array, at: number): number {
  return b[at] | (b[at + 1] << 8);
}

function u32(b: Uint8Array, at: number): number {
  return (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
}

/** Follows a chain through `table` from `start`; ends at a chain end, a free or outside number, or a repeat. */
function* chain(table: Uint32Array, start: number): Generator<number> {
  const seen = new Set<number>();
  let s = start;
  while (s < table.length && !seen.has(s)) {
    seen.add(s);
    yield s;
    s = table[s];
  }
}

/** The streams of a compound file by name (flat: a later entry of the same name replaces an earlier one). */
export function readCompoundFile(bytes: Uint8Array): Map<string, Uint8Array> {
  const fileLength = bytes.length;
  if (fileLength < 512) damaged();
  const sectorShift = u16(bytes, 30);
  const miniShift = u16(bytes, 32);
  // Real files use 512- or 4096-byte sectors and 64-byte mini sectors; anything far outside is no container.
  if (sectorShift < 7 || sectorShift > 16 || miniShift > 16) damaged();
  const sectorSize = 1 << sectorShift;
  const miniSize = 1 << miniShift;
  const sectorCount = Math.floor(fileLength / sectorSize);

  const sectorStart = (s: number): number => (s + 1) * sectorSize;
  const wholeSector = (s: number): number => {
    const at = sectorStart(s);
    if (at + sectorSize > fileLength) damaged();
    return at;
  };

  // DIFAT: the header's 109 entries, then the DIFAT sectors. Each FAT sector is a distinct sector of the file,
  // so a list longer than the file has sectors is damaged.
  const fatSectors: number[] = [];
  const addFatSector = (s: number): void => {
    if (fatSectors.length >= sectorCount) damaged();
    fatSectors.push(s);
  };
  for (let i = 0; i < 109; i++) {
    const s = u32(bytes, 76 + 4 * i);
    if (s === freeSector) break;
    addFatSector(s);
  }
  const perSector = sectorSize / 4;
  let difat = u32(bytes, 68);
  const difatSeen = new Set<number>();
  for (let n = u32(bytes, 72); n > 0 && difat !== endOfChain && difat !== freeSector && !difatSeen.has(difat); n--) {
    difatSeen.add(difat);
    const at = wholeSector(difat);
    for (let i = 0; i < perSector - 1; i++) {
      const s = u32(bytes, at + 4 * i);
      if (s !== freeSector) addFatSector(s);
    }
    difat = u32(bytes, at + sectorSize - 4);
  }

  const fat = new Uint32Array(fatSectors.length * perSector);
  fatSectors.forEach((s, k) => {
    const at = wholeSector(s);
    for (let i = 0; i < perSector; i++) fat[k * perSector + i] = u32(bytes, at + 4 * i);
  });

  // Directory entries, in chain order.
  interface Entry {
    name: string;
    type: number;
    start: number;
    size: number;
  }
  const entries: Entry[] = [];
  for (const s of chain(fat, u32(bytes, 48))) {
    const at = wholeSector(s);
    for (let e = at; e < at + sectorSize; e += 128) {
      const nameLength = u16(bytes, e + 64);
      if (nameLength === 0 || nameLength > 64) continue;
      let name = "";
      for (let i = 0; i < nameLength / 2 - 1; i++) name += String.fromCharCode(u16(bytes, e + 2 * i));
      entries.push({ name, type: bytes[e + 66], start: u32(bytes, e + 116), size: u32(bytes, e + 120) });
    }
  }

  const miniFatSectors = [...chain(fat, u32(bytes, 60))];
  const miniFat = new Uint32Array(miniFatSectors.length * perSector);
  miniFatSectors.forEach((s, k) => {
    const at = wholeSector(s);
    for (let i = 0; i < perSector; i++) miniFat[k * perSector + i] = u32(bytes, at + 4 * i);
  });

  // Streams of real files share no sectors, and mini streams lie inside the root's: together they hold at most
  // about three times the file. More can only come from entries claiming sizes they do not have.
  let budget = 3 * fileLength;
  const allocate = (size: number, bound: number): Uint8Array => {
    if (size > bound || size > budget) damaged();
    budget -= size;
    return new Uint8Array(size);
  };

  const fromSectors = (start: number, size: number): Uint8Array => {
    const out = allocate(size, fileLength);
    let filled = 0;
    for (const s of chain(fat, start)) {
      if (filled >= size) break;
      const at = sectorStart(s);
      const take = Math.min(sectorSize, size - filled, Math.max(0, fileLength - at));
      if (take > 0) out.set(bytes.subarray(at, at + take), filled);
      filled += Math.min(sectorSize, size - filled);
    }
    return out;
  };

  const root = entries.find((e) => e.type === 5);
  const miniStream = root ? fromSectors(root.start, root.size) : new Uint8Array(0);
  const cutoff = u32(bytes, 56);

  const fromMini = (start: number, size: number): Uint8Array => {
    const out = allocate(size, miniStream.length);
    let filled = 0;
    for (const m of chain(miniFat, start)) {
      if (filled >= size) break;
      const at = m * miniSize;
      const take = Math.min(miniSize, size - filled, Math.max(0, miniStream.length - at));
      if (take > 0) out.set(miniStream.subarray(at, at + take), filled);
      filled += Math.min(miniSize, size - filled);
    }
    return out;
  };

  const streams = new Map<string, Uint8Array>();
  for (const e of entries) {
    if (e.type !== 2) continue;
    streams.set(e.name, e.size < cutoff ? fromMini(e.start, e.size) : fromSectors(e.start, e.size));
  }
  return streams;
}
