import { constants, deflateRawSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { huffmanTable, inflateCeiling, inflateErrors, inflateRaw } from "./inflate";
import { BitWriter } from "../testing/wordFiles";

function pseudoRandom(n: number, seed: number): Uint8Array {
  const out = new Uint8Array(n);
  let s = seed;
  for (let i = 0; i < n; i++) {
    s = (Math.imul(s, 1103515245) + 12345) >>> 0;
    out[i] = s >>> 24;
  }
  return out;
}

const text = new TextEncoder().encode(
  Array.from({ length: 400 }, (_, i) => `◯場面${i}\n太郎「おはよう、${"花子".repeat(i % 7)}」\n`).join(""),
);
const inputs: [string, Uint8Array][] = [
  ["empty", new Uint8Array(0)],
  ["one byte", Uint8Array.of(42)],
  ["script text", text],
  ["random bytes", pseudoRandom(70_000, 7)],
  ["long runs", new Uint8Array(300_000).fill(0x61)],
];

// The block type of the first block: 0 stored, 1 fixed, 2 dynamic.
const firstBlockType = (d: Uint8Array) => (d[0] >> 1) & 3;

describe("inflateRaw", () => {
  it.each(inputs)("decodes zlib's output of %s at every level and strategy", (_, data) => {
    for (let level = 0; level <= 9; level++) {
      for (const strategy of [constants.Z_DEFAULT_STRATEGY, constants.Z_FIXED, constants.Z_HUFFMAN_ONLY, constants.Z_RLE]) {
        const packed = deflateRawSync(data, { level, strategy });
        expect(Buffer.from(inflateRaw(packed)).equals(Buffer.from(data))).toBe(true);
      }
    }
  });

  it("meets stored, fixed and dynamic blocks among those streams", () => {
    expect(firstBlockType(deflateRawSync(text, { level: 0 }))).toBe(0);
    expect(firstBlockType(deflateRawSync(text, { strategy: constants.Z_FIXED }))).toBe(1);
    expect(firstBlockType(deflateRawSync(text, { level: 9 }))).toBe(2);
  });

  it("decodes a stream of many blocks, each kind after the others", () => {
    const data = pseudoRandom(200_000, 3).map((b, i) => (i % 5000 < 2500 ? b : 0x41 + (i % 3)));
    const packed = deflateRawSync(data, { level: 6, memLevel: 1 });
    expect(Buffer.from(inflateRaw(packed)).equals(Buffer.from(data))).toBe(true);
  });

  const fixedBlock = () => new BitWriter().bits(1, 1).bits(1, 2);
  const errors: [string, Uint8Array, string][] = [
    ["block type 3", Uint8Array.of(0x07), inflateErrors.reservedBlock],
    // Fixed distance codes are 5 bits for 30 symbols: 30 and 31 match nothing.
    ["fixed distance code 30", fixedBlock().code(1, 7).code(30, 5).done(4), inflateErrors.badCode],
    ["fixed length symbol 286", fixedBlock().code(0b11000110, 8).done(4), inflateErrors.badLength],
    ["distance before the start", fixedBlock().code(0x30 + 0x41, 8).code(1, 7).code(1, 5).done(4), inflateErrors.distanceTooFar],
    ["empty input", new Uint8Array(0), inflateErrors.endOfData],
    ["stored block cut short", Uint8Array.of(0x01, 10, 0, 0xf5, 0xff, 1, 2, 3), inflateErrors.endOfData],
    ["stored block without its length", Uint8Array.of(0x01, 10), inflateErrors.endOfData],
  ];
  it.each(errors)("fails on %s", (_, data, message) => {
    expect(() => inflateRaw(data)).toThrow(new Error(message));
  });

  // A dynamic block whose code-length code gives every length symbol 5 bits, so the lengths are written plainly.
  function dynamicBlock(litLengths: number[], distLengths: number[]): BitWriter {
    const w = new BitWriter().bits(1, 1).bits(2, 2);
    w.bits(litLengths.length - 257, 5).bits(distLengths.length - 1, 5).bits(19 - 4, 4);
    for (let i = 0; i < 19; i++) w.bits(5, 3);
    for (const l of [...litLengths, ...distLengths]) w.code(l, 5);
    return w;
  }
  const lit = (...symbols: number[]) => Array.from({ length: 288 }, (_, s) => (symbols.includes(s) ? 2 : 0));

  it("fails on dynamic length symbols 286–287 and distance symbols 30–31", () => {
    const distances = new Array<number>(32).fill(5);
    // Codes: 'A' 00, end 01, length 257 10, length 286 11; distance symbols 5 bits each.
    const badDistance = dynamicBlock(lit(65, 256, 257, 286), distances).code(0, 2).code(2, 2).code(30, 5).done(4);
    expect(() => inflateRaw(badDistance)).toThrow(new Error(inflateErrors.badDistance));
    const badLength = dynamicBlock(lit(65, 256, 257, 286), distances).code(3, 2).done(4);
    expect(() => inflateRaw(badLength)).toThrow(new Error(inflateErrors.badLength));
    const good = dynamicBlock(lit(65, 256, 257, 286), distances).code(0, 2).code(2, 2).code(0, 5).code(2, 2).code(0, 5).code(1, 2).done();
    expect(Array.from(inflateRaw(good))).toEqual([65, 65, 65, 65, 65, 65, 65]);
  });

  it("fails on every cut of a stream instead of answering part of it", () => {
    for (const level of [0, 1, 9]) {
      const packed = deflateRawSync(text.subarray(0, 3000), { level });
      for (let cut = 0; cut < packed.length; cut++) {
        expect(() => inflateRaw(packed.subarray(0, cut))).toThrow();
      }
    }
  });

  it("stops at the declared size, and at the ceiling when none is declared", () => {
    const zeros = deflateRawSync(new Uint8Array(10_000));
    expect(inflateRaw(zeros, 10_000).length).toBe(10_000);
    expect(() => inflateRaw(zeros, 9_999)).toThrow(new Error(inflateErrors.overDeclared));
    const huge = deflateRawSync(new Uint8Array(inflateCeiling + 1), { level: 9 });
    expect(huge.length).toBeLessThan(100_000);
    expect(() => inflateRaw(huge)).toThrow(new Error(inflateErrors.overCeiling));
    // A declared size beyond the ceiling does not lift it.
    expect(() => inflateRaw(huge, 0xfffffffe)).toThrow(new Error(inflateErrors.overCeiling));
    // Two 64 MiB inflations: seconds on a busy machine.
  }, 60_000);
});

describe("huffmanTable", () => {
  it("orders symbols by code length, then by value", () => {
    const t = huffmanTable([2, 1, 3, 3, 0, 2]);
    expect(Array.from(t.counts.subarray(0, 4))).toEqual([0, 1, 2, 2]);
    expect(Array.from(t.symbols)).toEqual([1, 0, 5, 2, 3]);
  });
});
