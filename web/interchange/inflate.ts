// Raw DEFLATE decoding (RFC 1951) for the compressed parts of .docx archives. Codes are decoded one bit at a
// time against canonical counts: slower than table lookup, but small and easy to check against the RFC.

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

let fixedTables: { lit: HuffmanTable; dist: HuffmanTable } | null = null;

function fixed(): { lit: HuffmanTable; dist: HuffmanTable } {
  if (!fixedTables) {
    const lengths = new Uint8Array(288);
    lengths.fill(8, 0, 144);
    lengths.fill(9, 144, 256);
    lengths.fill(7, 256, 280);
    lengths.fill(8, 280, 288);
    fixedTables = { lit: huffmanTable(lengths), dist: huffmanTable(new Uint8Array(30).fill(5)) };
  }
  return fixedTables;
}

function fail(message: string): never {
  throw new Error(message);
}

/**
 * Decodes raw DEFLATE data. `maxSize` is the size the container declares for the result; without one the output
 * may not pass `inflateCeiling`. Either limit passed fails rather than growing the buffer further.
 */
export function inflateRaw(input: Uint8Array, maxSize?: number): Uint8Array {
  const declared = maxSize !== undefined && maxSize < inflateCeiling;
  const limit = declared ? maxSize : inflateCeiling;
  const inLen = input.length;
  let out = new Uint8Array(Math.min(limit, Math.max(1024, 4 * inLen)));
  let outPos = 0;
  let inPos = 0;
  // Bits not yet used from the current byte, lowest first.
  let bitBuf = 0;
  let bitCount = 0;

  const grow = (need: number): void => {
    if (need > limit) fail(declared ? inflateErrors.overDeclared : inflateErrors.overCeiling);
    let size = out.length * 2;
    while (size < need) size *= 2;
    const next = new Uint8Array(Math.min(size, limit));
    next.set(out.subarray(0, outPos));
    out = next;
  };

  // Reads n bits (n ≤ 16), the first bit lowest.
  const bits = (n: number): number => {
    let value = 0;
    for (let i = 0; i < n; i++) {
      if (bitCount === 0) {
        if (inPos >= inLen) fail(inflateErrors.endOfData);
        bitBuf = input[inPos++];
        bitCount = 8;
      }
      value |= (bitBuf & 1) << i;
      bitBuf >>>= 1;
      bitCount--;
    }
    return value;
  };

  const decode = (table: HuffmanTable): number => {
    const counts = table.counts;
    let code = 0;
    let first = 0;
    let index = 0;
    for (let len = 1; len < 16; len++) {
      if (bitCount === 0) {
        if (inPos >= inLen) fail(inflateErrors.endOfData);
        bitBuf = input[inPos++];
        bitCount = 8;
      }
      code |= bitBuf & 1;
      bitBuf >>>= 1;
      bitCount--;
      const count = counts[len];
      const offset = code - first;
      // An over-full set of lengths can leave the code below the first one of this length: no symbol has it.
      if (offset < count && offset >= 0) return table.symbols[index + offset];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return fail(inflateErrors.badCode);
  };

  const { lengthBase, lengthExtra, distanceBase, distanceExtra, codeLengthOrder } = deflateTables;

  let last = 0;
  while (last === 0) {
    last = bits(1);
    const type = bits(2);
    if (type === 0) {
      // Stored: the rest of the current byte is padding.
      bitBuf = 0;
      bitCount = 0;
      if (inPos + 4 > inLen) fail(inflateErrors.endOfData);
      const len = input[inPos] | (input[inPos + 1] << 8);
      inPos += 4;
      if (inPos + len > inLen) fail(inflateErrors.endOfData);
      if (outPos + len > out.length) grow(outPos + len);
      out.set(input.subarray(inPos, inPos + len), outPos);
      outPos += len;
      inPos += len;
      continue;
    }
    if (type === 3) fail(inflateErrors.reservedBlock);

    let lit: HuffmanTable;
    let dist: HuffmanTable;
    if (type === 1) {
      ({ lit, dist } = fixed());
    } else {
      const nlen = bits(5) + 257;
      const ndist = bits(5) + 1;
      const ncode = bits(4) + 4;
      const codeLengths = new Uint8Array(19);
      for (let i = 0; i < ncode; i++) codeLengths[codeLengthOrder[i]] = bits(3);
      const lenTable = huffmanTable(codeLengths);
      const lengths = new Uint8Array(nlen + ndist);
      let n = 0;
      while (n < nlen + ndist) {
        const sym = decode(lenTable);
        if (sym < 16) {
          lengths[n++] = sym;
          continue;
        }
        let value = 0;
        let repeat: number;
        if (sym === 16) {
          value = n > 0 ? lengths[n - 1] : 0;
          repeat = 3 + bits(2);
        } else if (sym === 17) {
          repeat = 3 + bits(3);
        } else {
          repeat = 11 + bits(7);
        }
        const end = Math.min(n + repeat, nlen + ndist);
        lengths.fill(value, n, end);
        n = end;
      }
      lit = huffmanTable(lengths.subarray(0, nlen));
      dist = huffmanTable(lengths.subarray(nlen));
    }

    for (;;) {
      const sym = decode(lit);
      if (sym < 256) {
        if (outPos >= out.length) grow(outPos + 1);
        out[outPos++] = sym;
        continue;
      }
      if (sym === 256) break;
      const li = sym - 257;
      if (li >= 29) fail(inflateErrors.badLength);
      const len = lengthBase[li] + bits(lengthExtra[li]);
      const di = decode(dist);
      if (di >= 30) fail(inflateErrors.badDistance);
      const distance = distanceBase[di] + bits(distanceExtra[di]);
      if (distance > outPos) fail(inflateErrors.distanceTooFar);
      if (outPos + len > out.length) grow(outPos + len);
      // Byte by byte: the copy may overlap the bytes it produces.
      let from = outPos - distance;
      const end = outPos + len;
      while (outPos < end) out[outPos++] = out[from++];
    }
  }
  return out.subarray(0, outPos);
}
