// Mutation fuzzing of the Word reader for the tests and the benchmark: damaged copies of real files must fail with
// one of the reader's own texts, quickly, and never with anything else.
import { readFileSync } from "node:fs";
import { inflateErrors } from "../interchange/inflate";
import { buildDoc, buildDocx, buildZip } from "./wordFiles";
import { seededRandom } from "./seededRandom";
import { readWordFile, wordErrors } from "../interchange/wordReader";
import { zipErrors, zipReadEntry } from "../interchange/zipReader";

export interface Seed {
  name: string;
  bytes: Uint8Array;
}

export interface FuzzReport {
  count: number;
  /** How often each failure text came, and how many inputs read as text. */
  outcomes: Map<string, number>;
  /** Inputs that failed with anything but the reader's texts. */
  unexpected: { seed: string; mutation: string; error: string; bytes: Uint8Array }[];
  slowest: { ms: number; seed: string; mutation: string; bytes: Uint8Array };
  maxRssMB: number;
  elapsedMs: number;
}

const knownTexts = new Set<string>([...Object.values(wordErrors), ...Object.values(inflateErrors), zipErrors.damaged]);
const methodText = /^未対応の圧縮方式です \(method \d+\)$/;

export function isReaderFailure(e: unknown): boolean {
  return e instanceof Error && e.constructor === Error && (knownTexts.has(e.message) || methodText.test(e.message));
}

/** The committed fixtures and a few built files that reach the parts the fixtures do not. */
export function fuzzSeeds(): Seed[] {
  const fixture = (name: string) => new Uint8Array(readFileSync(new URL(`../interchange/fixtures/${name}`, import.meta.url)));
  const names = ["script.docx", "script-stored.docx", "rich.docx", "script.doc", "rich.doc", "english.doc", "zip-stream.zip", "python-stored.zip"];
  const richBody =
    '<w:p w:rsidR="00AB12CD"/><w:p><w:pPr><w:tabs><w:tab w:val="right" w:pos="9000"/></w:tabs></w:pPr><w:r><w:t>a&amp;&#x3042;</w:t>' +
    '<w:tab/><w:ruby><w:rt><w:r><w:t>かんじ</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>漢字</w:t></w:r></w:rubyBase></w:ruby><w:br/></w:r></w:p>';
  const pieces = [{ text: "シーン\r「台詞」\x07表\x13 PAGE \x14１\x15\x0b終" }, { text: "abc\x93x\x94\x80", eightBit: true }];
  return [
    ...names.map((name) => ({ name, bytes: fixture(name) })),
    { name: "built stored.docx", bytes: buildDocx(richBody, 0) },
    { name: "built deflated.docx", bytes: buildDocx(richBody.repeat(20)) },
    { name: "built 4096.doc", bytes: buildDoc(pieces, { sectorShift: 12, properties: [4] }) },
    { name: "built difat.doc", bytes: buildDoc(pieces, { difatSector: true }) },
  ];
}


const interesting32 = [0, 1, 2, 4, 0x7f, 0x80, 0xff, 0x100, 0x1000, 0x7fff, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff];
const xmlPieces = ["<w:p", "<w:p>", "<w:p/>", "</w:p>", "<w:t>", "</w:t>", "<w:t ", "<w:tab/>", "<w:br/>", "<w:rt>", "</w:rt>", "&", "&#", "&#x", ";", "&#x110000;", "&amp;", ">", "/>", "<w:body>", "\u0000"];

function concat(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

function signatures(bytes: Uint8Array): number[] {
  const at: number[] = [];
  for (let i = 0; i + 3 < bytes.length; i++) if (bytes[i] === 0x50 && bytes[i + 1] === 0x4b && bytes[i + 2] < 8) at.push(i);
  return at;
}

/** One damaged copy of `seed` and a short description of what was done to it. */
function mutate(seed: Seed, random: () => number): { bytes: Uint8Array; mutation: string } {
  const pick = <T>(list: readonly T[]): T => list[Math.floor(random() * list.length)];
  const below = (n: number) => Math.floor(random() * n);
  let bytes = seed.bytes;
  const done: string[] = [];

  // A third of the .docx inputs are damaged inside their XML, then archived again.
  if (seed.name.endsWith(".docx") && random() < 0.3) {
    const part = zipReadEntry(bytes, "word/document.xml")!;
    let xml = new TextDecoder().decode(part);
    for (let n = 1 + below(4); n > 0; n--) {
      const at = below(xml.length + 1);
      if (random() < 0.5) xml = xml.slice(0, at) + pick(xmlPieces) + xml.slice(at);
      else xml = xml.slice(0, at) + xml.slice(at + 1 + below(40));
    }
    bytes = buildZip([{ name: "word/document.xml", data: xml, method: random() < 0.5 ? 0 : 8 }]);
    done.push("xml");
  }

  bytes = bytes.slice();
  const dv = new DataView(bytes.buffer);
  const marks = seed.name.endsWith(".doc") ? [] : signatures(bytes);
  for (let n = 1 + below(4); n > 0 && bytes.length > 8; n--) {
    const kind = below(8);
    if (kind === 0) {
      const at = below(bytes.length);
      bytes[at] ^= 1 << below(8);
      done.push(`bit@${at}`);
    } else if (kind === 1) {
      const at = below(bytes.length);
      bytes[at] = pick([0, 1, 0x7f, 0x80, 0xff, below(256)]);
      done.push(`byte@${at}`);
    } else if (kind === 2 || kind === 3) {
      // A field: near a ZIP signature, in the compound file's header or directory, or anywhere.
      let at: number;
      if (marks.length && random() < 0.7) at = pick(marks) + below(46);
      else if (seed.name.endsWith(".doc") && random() < 0.5) at = random() < 0.5 ? below(512) : 512 * below(bytes.length >> 9) + below(128);
      else at = below(bytes.length);
      at = Math.min(at, bytes.length - 4);
      if (kind === 2) dv.setUint16(at, pick(interesting32), true);
      else dv.setUint32(at, pick(interesting32), true);
      done.push(`field${kind === 2 ? 16 : 32}@${at}`);
    } else if (kind === 4) {
      const len = below(bytes.length);
      bytes = bytes.slice(0, len);
      done.push(`cut@${len}`);
      break;
    } else if (kind === 5) {
      const at = below(bytes.length);
      const len = below(Math.min(512, bytes.length - at));
      bytes = concat(bytes.subarray(0, at), bytes.subarray(at + len));
      done.push(`delete${len}@${at}`);
      break;
    } else if (kind === 6) {
      const at = below(bytes.length);
      const from = below(bytes.length);
      const len = below(Math.min(512, bytes.length - from));
      bytes = concat(bytes.subarray(0, at), bytes.subarray(from, from + len), bytes.subarray(at));
      done.push(`copy${len}@${at}`);
      break;
    } else {
      const at = below(bytes.length);
      const len = 1 + below(64);
      for (let i = at; i < Math.min(bytes.length, at + len); i++) bytes[i] = below(256);
      done.push(`noise${len}@${at}`);
    }
  }
  return { bytes, mutation: done.join(" ") };
}

/** Runs `count` damaged inputs through the reader. */
export async function fuzzWordReader(count: number, seedNumber: number, seeds = fuzzSeeds()): Promise<FuzzReport> {
  const random = seededRandom(seedNumber);
  const outcomes = new Map<string, number>();
  const unexpected: FuzzReport["unexpected"] = [];
  let slowest: FuzzReport["slowest"] = { ms: -1, seed: "", mutation: "", bytes: new Uint8Array(0) };
  let maxRss = process.memoryUsage().rss;
  const started = performance.now();
  for (let i = 0; i < count; i++) {
    const seed = seeds[i % seeds.length];
    const { bytes, mutation } = mutate(seed, random);
    const t = performance.now();
    let outcome = "text";
    try {
      await readWordFile("fuzz", async () => bytes);
    } catch (e) {
      if (isReaderFailure(e)) outcome = (e as Error).message;
      else {
        outcome = "UNEXPECTED";
        if (unexpected.length < 20) unexpected.push({ seed: seed.name, mutation, error: String(e), bytes });
      }
    }
    const ms = performance.now() - t;
    if (ms > slowest.ms) slowest = { ms, seed: seed.name, mutation, bytes };
    outcomes.set(outcome, (outcomes.get(outcome) ?? 0) + 1);
    if (i % 5000 === 0) maxRss = Math.max(maxRss, process.memoryUsage().rss);
  }
  maxRss = Math.max(maxRss, process.memoryUsage().rss);
  return { count, outcomes, unexpected, slowest, maxRssMB: maxRss / 2 ** 20, elapsedMs: performance.now() - started };
}
