// CRC-32 as ZIP uses it: reflected polynomial 0xEDB88320, initial value and final XOR all ones.

function makeTable(): Uint32Array {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
}

/** The 256 entries of the byte-wise CRC table, built once. */
export const crc32Table: Readonly<Uint32Array> = makeTable();

/** The CRC-32 of the bytes, as an unsigned 32-bit number. */
export function crc32(bytes: Uint8Array): number {
  const table = crc32Table;
  let c = 0xffffffff;
  for (let i = 0, n = bytes.length; i < n; i++) c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
