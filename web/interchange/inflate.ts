// Raw DEFLATE decoding (RFC 1951) for the compressed parts of .docx archives. Codes are decoded one bit at a
// time against canonical counts; a table of what that decoding gives for every run of the next few bits answers
// the common short codes at once, with exactly the same results.

/** A canonical Huffman decoding table: how many codes of each length, and the symbols in code order. */
export interface HuffmanTable {
  counts: Uint16Array;
  symbols: Uint16Array;
}

/** The fixed tables of RFC 1951, sections 3.2.5 and 3.2.7. */
export const deflateTables = {
  lengthBase: Uint16Array.of(3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258),
  lengthExtra: Uint8Array.of(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0),
  distanceBase: Uint16Array.of(
    1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577,
  ),
  distanceExtra: Uint8Array.of(0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13),
  codeLengthOrder: Uint8Array.of(16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15),
} as const;

/** Output limit when the caller knows no size: far beyond any script, small enough not to exhaust the page. */
export const inflateCeiling = 64 * 1024 * 1024;

export const inflateErrors = {
  badCode: "inflate: bad Huffman code",
  reservedBlock: "inflate: reserved block type",
  endOfData: "inflate: unexpected end of data",
  badLength: "inflate: invalid length symbol",
  badDistance: "inflate: invalid distance symbol",
  distanceTooFar: "inflate: distance reaches before the start of the output",
  overDeclared: "inflate: data longer than its declared size",
  overCeiling: "文書が大きすぎて読み込めません（展開後 64 MiB を超えます）",
} as const;

export function huffmanTable(lengths: ArrayLike<number>): HuffmanTable {
  const counts = new Uint16Array(16);
  for (let i = 0; i < lengths.length; i++) counts[lengths[i]]++;
  counts[0] = 0;
  const offsets = new Uint16Array(16);
  for (let k = 2; k < 16; k++) offsets[k] = offsets[k - 1] + counts[k - 1];
  const symbols = new Uint16Array(offsets[15] + counts[15]);
  for (let s = 0; s < lengths.length; s++) {
    const len = lengths[s];
    if (len !== 0) symbols[offsets[len]++] = s;
  }
  return { counts, symbols };
}

// The prefix table covers codes up to this many bits; longer ones, and the last bits of the input, go bit by bit.
const fastBits = 10;
const fastMask = (1 << fastBits) - 1;

interface Decoder extends HuffmanTable {
  /** For each run of the next `fastBits` bits (first bit lowest): symbol × 16 + code length, or 0 for no match. */
  fast: Int32Array;
}

function decoder(lengths: ArrayLike<number>): Decoder {
  const table = huffmanTable(lengths);
  const { counts, symbols } = table;
  const fast = new Int32Array(1 << fastBits);
  for (let bits = 0; bits < fast.length; bits++) {
    let code = 0;
    let first = 0;
    let index = 0;
    for (let len = 1; len <= fastBits; len++) {
      code |= (bits >>> (len - 1)) & 1;
      const count = counts[len];
      const offset = code - first;
      if (offset < count && offset >= 0) {
        fast[bits] = (symbols[index + offset] << 4) | len;
        break;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
  }
  return { counts, symbols, fast };
}

let fixedTables: { lit: Decoder; dist: Decoder } | null = null;

function fixed(): { lit: Decoder; dist: Decoder } {
  if (!fixedTables) {
    const lengths = new Uint8Array(288);
    lengths.fill(8, 0, 144);
    lengths.fill(9, 144, 256);
    lengths.fill(7, 256, 280);
    lengths.fill(8, 280, 288);
    fixedTables = { lit: decoder(lengths), dist: decoder(new Uint8Array(30).fill(5)) };
  }
  return fixedTables;
}

function fail(message: string): never {
  throw new Error(message);
}

class Inflater {
  private pos = 0;
  // Bits read ahead from the input, the next one lowest; at most 32.
  private bitBuf = 0;
  private bitCount = 0;
  out: Uint8Array;
  outPos = 0;

  constructor(
    private readonly input: Uint8Array,
    private readonly limit: number,
    private readonly declared: boolean,
  ) {
    this.out = new Uint8Array(Math.min(limit, Math.max(1024, 4 * input.length)));
  }

  private refill(): void {
    while (this.bitCount <= 24 && this.pos < this.input.length) {
      this.bitBuf |= this.input[this.pos++] << this.bitCount;
      this.bitCount += 8;
    }
  }

  /** n bits (n ≤ 16), the first bit lowest. */
  bits(n: number): number {
    if (this.bitCount < n) {
      this.refill();
      if (this.bitCount < n) fail(inflateErrors.endOfData);
    }
    const value = this.bitBuf & ((1 << n) - 1);
    this.bitBuf >>>= n;
    this.bitCount -= n;
    return value;
  }

  decode(table: Decoder): number {
    if (this.bitCount < fastBits) this.refill();
    if (this.bitCount >= fastBits) {
      const entry = table.fast[this.bitBuf & fastMask];
      if (entry !== 0) {
        const len = entry & 15;
        this.bitBuf >>>= len;
        this.bitCount -= len;
        return entry >>> 4;
      }
    }
    return this.decodeBitByBit(table);
  }

  private decodeBitByBit(table: Decoder): number {
    const counts = table.counts;
    let code = 0;
    let first = 0;
    let index = 0;
    for (let len = 1; len < 16; len++) {
      code |= this.bits(1);
      const count = counts[len];
      const offset = code - first;
      // An over-full set of lengths can leave the code below the first one of this length: no symbol has it.
      if (offset < count && offset >= 0) return table.symbols[index + offset];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return fail(inflateErrors.badCode);
  }

  private room(need: number): void {
    if (need <= this.out.length) return;
    if (need > this.limit) fail(this.declared ? inflateErrors.overDeclared : inflateErrors.overCeiling);
    let size = this.out.length * 2;
    while (size < need) size *= 2;
    const next = new Uint8Array(Math.min(size, this.limit));
    next.set(this.out.subarray(0, this.outPos));
    this.out = next;
  }

  stored(): void {
    // The rest of the current byte is padding; whole bytes read ahead go back to the input.
    this.pos -= this.bitCount >>> 3;
    this.bitBuf = 0;
    this.bitCount = 0;
    const input = this.input;
    if (this.pos + 4 > input.length) fail(inflateErrors.endOfData);
    const len = input[this.pos] | (input[this.pos + 1] << 8);
    this.pos += 4;
    if (this.pos + len > input.length) fail(inflateErrors.endOfData);
    this.room(this.outPos + len);
    this.out.set(input.subarray(this.pos, this.pos + len), this.outPos);
    this.outPos += len;
    this.pos += len;
  }

  dynamicTables(): { lit: Decoder; dist: Decoder } {
    const nlen = this.bits(5) + 257;
    const ndist = this.bits(5) + 1;
    const ncode = this.bits(4) + 4;
    const codeLengths = new Uint8Array(19);
    for (let i = 0; i < ncode; i++) codeLengths[deflateTables.codeLengthOrder[i]] = this.bits(3);
    const lenTable = decoder(codeLengths);
    const lengths = new Uint8Array(nlen + ndist);
    let n = 0;
    while (n < nlen + ndist) {
      const sym = this.decode(lenTable);
      if (sym < 16) {
        lengths[n++] = sym;
        continue;
      }
      let value = 0;
      let repeat: number;
      if (sym === 16) {
        value = n > 0 ? lengths[n - 1] : 0;
        repeat = 3 + this.bits(2);
      } else if (sym === 17) {
        repeat = 3 + this.bits(3);
      } else {
        repeat = 11 + this.bits(7);
      }
      const end = Math.min(n + repeat, nlen + ndist);
      lengths.fill(value, n, end);
      n = end;
    }
    return { lit: decoder(lengths.subarray(0, nlen)), dist: decoder(lengths.subarray(nlen)) };
  }

  codes(lit: Decoder, dist: Decoder): void {
    const { lengthBase, lengthExtra, distanceBase, distanceExtra } = deflateTables;
    for (;;) {
      const sym = this.decode(lit);
      if (sym < 256) {
        if (this.outPos >= this.out.length) this.room(this.outPos + 1);
        this.out[this.outPos++] = sym;
        continue;
      }
      if (sym === 256) return;
      const li = sym - 257;
      if (li >= 29) fail(inflateErrors.badLength);
      const len = lengthBase[li] + this.bits(lengthExtra[li]);
      const di = this.decode(dist);
      if (di >= 30) fail(inflateErrors.badDistance);
      const distance = distanceBase[di] + this.bits(distanceExtra[di]);
      let at = this.outPos;
      if (distance > at) fail(inflateErrors.distanceTooFar);
      this.room(at + len);
      // Byte by byte: the copy may overlap the bytes it produces.
      const out = this.out;
      let from = at - distance;
      const end = at + len;
      while (at < end) out[at++] = out[from++];
      this.outPos = end;
    }
  }
}

/**
 * Decodes raw DEFLATE data. `maxSize` is the size the container declares for the result; without one the output
 * may not pass `inflateCeiling`. Either limit passed fails rather than growing the buffer further.
 */
export function inflateRaw(input: Uint8Array, maxSize?: number): Uint8Array {
  const declared = maxSize !== undefined && maxSize < inflateCeiling;
  const inflater = new Inflater(input, declared ? maxSize : inflateCeiling, declared);
  let last = 0;
  while (last === 0) {
    last = inflater.bits(1);
    const type = inflater.bits(2);
    if (type === 0) inflater.stored();
    else if (type === 1) inflater.codes(fixed().lit, fixed().dist);
    else if (type === 2) {
      const { lit, dist } = inflater.dynamicTables();
      inflater.codes(lit, dist);
    } else fail(inflateErrors.reservedBlock);
  }
  return inflater.out.subarray(0, inflater.outPos);
}
