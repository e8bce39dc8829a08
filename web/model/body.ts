// The script body: its line records, their stored text form (JSON Lines) and the scene-heading vocabulary.
import { isJsonText } from "../lib/jsonSyntax";

/** The three line types of a script. */
export type BlockType = "scene" | "action" | "dialog";

/** The line types in the order readers test them. */
export const blockTypes: readonly BlockType[] = ["scene", "action", "dialog"];

/** A formatting mark of a run; "tcy" sets the run horizontally inside vertical text (tate-chu-yoko). */
export type MarkName = "bold" | "italic" | "underline" | "strike" | "tcy";

/** Every mark name, in the order they are listed. */
export const markNames: readonly MarkName[] = ["bold", "italic", "underline", "strike", "tcy"];

/** The marks toggled as formatting (tate-chu-yoko has its own command). */
export type FormatMark = Exclude<MarkName, "tcy">;

/** A stretch of uniformly formatted text, in a script line or on the title page. */
export interface Run {
  text: string;
  /** A non-empty subset of the mark names. */
  marks?: MarkName[];
  /** A CSS colour. */
  color?: string;
  /** The ruby (furigana) reading; never empty. */
  ruby?: string;
}

/** How a scene heading is numbered and framed. */
export type SceneVariant =
  | "normal"
  | "alpha"
  | "skip"
  | "normal-noframe"
  | "alpha-noframe"
  | "normal-cross"
  | "alpha-cross";

/** One script line. */
export interface Block {
  type: BlockType;
  /** The plain text; equals the concatenation of the runs' texts when `runs` is present. */
  text: string;
  /** Present only when some run is formatted. */
  runs?: Run[];
  /** Dialogue only: the speaker as typed, suffix included; empty when none. */
  character?: string;
  /** Scene headings only; absent means "normal". */
  variant?: SceneVariant;
}

/** The scene variants in cycle order (also the order of menus). */
export const sceneVariants: readonly SceneVariant[] = [
  "normal",
  "alpha",
  "skip",
  "normal-noframe",
  "alpha-noframe",
  "normal-cross",
  "alpha-cross",
];

/** The plain-text mark that begins a scene line of each variant. */
export const sceneVariantMarks: Readonly<Record<SceneVariant, string>> = {
  normal: "\u25EF",
  alpha: "\u25B3",
  skip: "\u25A1",
  "normal-noframe": "\u25CF",
  "alpha-noframe": "\u25C7",
  "normal-cross": "\u25A0",
  "alpha-cross": "\u25B2",
};

/** The menu label of each variant; Japanese in both interface languages. */
export const sceneVariantLabels: Readonly<Record<SceneVariant, string>> = {
  normal: "通常番号",
  alpha: "A番号",
  skip: "番号飛ばし",
  "normal-noframe": "通常番号・枠なし",
  "alpha-noframe": "A番号・枠なし",
  "normal-cross": "通常番号・罰点",
  "alpha-cross": "A番号・罰点",
};

// Older plain-text scripts mark ordinary headings with these circles too.
const extraNormalMarks = ["\u25CB", "\u3007", "\u25CE"];

/** How a variant is counted by `numberScenes`. */
export type SceneFamily = "normal" | "alpha" | "skip";

/** The numbering family of a variant. */
export function sceneVariantFamily(v: SceneVariant): SceneFamily {
  if (v === "skip") return "skip";
  return v.startsWith("alpha") ? "alpha" : "normal";
}

/** True for a value that names a scene variant. */
export function isSceneVariant(v: unknown): v is SceneVariant {
  return typeof v === "string" && (sceneVariants as readonly string[]).includes(v);
}

/** The variant after `v` in cycle order, wrapping to "normal". */
export function nextSceneVariant(v: SceneVariant): SceneVariant {
  const i = sceneVariants.indexOf(v);
  return sceneVariants[(i + 1) % sceneVariants.length];
}

/** True for the variants whose number box is drawn crossed out. */
export function isCrossVariant(v: SceneVariant): boolean {
  return v === "normal-cross" || v === "alpha-cross";
}

/** The variant whose plain-text mark is `ch`, or undefined. */
export function variantForMark(ch: string): SceneVariant | undefined {
  if (extraNormalMarks.includes(ch)) return "normal";
  return sceneVariants.find((v) => sceneVariantMarks[v] === ch);
}

function isMarkName(v: unknown): v is MarkName {
  return typeof v === "string" && (markNames as readonly string[]).includes(v);
}

function isBlockType(v: unknown): v is BlockType {
  return v === "scene" || v === "action" || v === "dialog";
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** Keeps the known mark names of a stored marks value, in order; undefined when none remain. */
export function readMarks(value: unknown): MarkName[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const marks = value.filter(isMarkName);
  return marks.length > 0 ? marks : undefined;
}

/** True when the run carries a mark, a non-empty colour or a ruby reading. */
export function isRunFormatted(run: Run): boolean {
  return (run.marks?.length ?? 0) > 0 || !!run.color || !!run.ruby;
}

/** True when some run of the list is formatted; only such lists are kept on a block. */
export function runsFormatted(runs: readonly Run[] | undefined): boolean {
  return !!runs && runs.some(isRunFormatted);
}

/** A run as written: `text` first, then whichever formatting is set. */
export function encodeRun(run: Run): Record<string, unknown> {
  const out: Record<string, unknown> = { text: run.text };
  if (run.marks && run.marks.length > 0) out.marks = run.marks;
  if (typeof run.color === "string") out.color = run.color;
  if (run.ruby) out.ruby = run.ruby;
  return out;
}

/** The JSON object of one block, its keys in the written order. */
export function encodeBlock(block: Block): Record<string, unknown> {
  const textPart: Record<string, unknown> =
    block.runs && runsFormatted(block.runs) ? { content: block.runs.map(encodeRun) } : { text: block.text };
  if (block.type === "dialog") {
    return { type: "dialog", ...textPart, character: block.character ?? "" };
  }
  const out: Record<string, unknown> = { type: block.type, ...textPart };
  if (block.type === "scene" && block.variant && block.variant !== "normal") out.variant = block.variant;
  return out;
}

// Characters JSON.stringify escapes: quote, backslash, controls, and surrogates (it escapes lone ones).
const needsEscape = /["\\\u0000-\u001f\ud800-\udfff]/;

/** A string as JSON.stringify writes it; plain strings skip the call, which dominates the cost of big bodies. */
function jsonString(s: string): string {
  return needsEscape.test(s) ? JSON.stringify(s) : '"' + s + '"';
}

function runLine(run: Run): string {
  let out = '{"text":' + jsonString(run.text);
  if (run.marks && run.marks.length > 0) out += ',"marks":[' + run.marks.map(jsonString).join(",") + "]";
  if (typeof run.color === "string") out += ',"color":' + jsonString(run.color);
  if (run.ruby) out += ',"ruby":' + jsonString(run.ruby);
  return out + "}";
}

/** One block as its body line; the same text as the compact JSON of `encodeBlock`. */
export function encodeBlockLine(block: Block): string {
  const textPart =
    block.runs && runsFormatted(block.runs)
      ? '"content":[' + block.runs.map(runLine).join(",") + "]"
      : '"text":' + jsonString(block.text);
  if (block.type === "dialog") {
    return '{"type":"dialog",' + textPart + ',"character":' + jsonString(block.character ?? "") + "}";
  }
  let out = '{"type":' + jsonString(block.type) + "," + textPart;
  if (block.type === "scene" && block.variant && block.variant !== "normal") out += ',"variant":' + jsonString(block.variant);
  return out + "}";
}

/** Body text: one compact JSON object per block, joined by line feeds. */
export function encodeBody(blocks: readonly Block[]): string {
  let out = "";
  for (let i = 0; i < blocks.length; i++) out += (i > 0 ? "\n" : "") + encodeBlockLine(blocks[i]);
  return out;
}

/** Tolerant reader of one run object of a body; undefined when it is not a run. */
export function readRun(value: unknown): Run | undefined {
  if (!isObject(value) || typeof value.text !== "string") return undefined;
  const run: Run = { text: value.text };
  const marks = readMarks(value.marks);
  if (marks) run.marks = marks;
  if (typeof value.color === "string") run.color = value.color;
  if (typeof value.ruby === "string" && value.ruby !== "") run.ruby = value.ruby;
  return run;
}

/** One body line as a block; undefined for a line that is not a valid block. */
export function decodeBlock(line: string): Block | undefined {
  // A block is an object; anything else is dropped without the cost of a failed parse.
  if (line.charCodeAt(0) !== 0x7b || !isJsonText(line)) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(line);
  } catch {
    return undefined;
  }
  if (!isObject(value) || !isBlockType(value.type)) return undefined;
  const block: Block = { type: value.type, text: "" };
  if (Array.isArray(value.content)) {
    const runs: Run[] = [];
    for (const item of value.content) {
      const run = readRun(item);
      if (run) runs.push(run);
    }
    block.text = runs.map((r) => r.text).join("");
    if (runsFormatted(runs)) block.runs = runs;
  } else if (typeof value.text === "string") {
    block.text = value.text;
  } else {
    return undefined;
  }
  if (block.type === "dialog") {
    block.character = typeof value.character === "string" ? value.character : "";
  } else if (block.type === "scene" && isSceneVariant(value.variant)) {
    block.variant = value.variant;
  }
  return block;
}

/** Body text to blocks; lines that are not valid blocks are dropped. Never throws. */
export function decodeBody(text: string | null | undefined): Block[] {
  if (typeof text !== "string" || text === "") return [];
  const blocks: Block[] = [];
  for (const raw of text.split("\n")) {
    const line = raw.trim();
    if (line === "") continue;
    const block = decodeBlock(line);
    if (block) blocks.push(block);
  }
  return blocks;
}

// Lines already in written form with plain strings (nothing to escape, hence no line break either) would come
// back unchanged from decoding and re-encoding, so they are recognised by pattern and kept; every other line goes
// through the full decoder.
const plainChar = '[^"\\\\\\u0000-\\u001f\\ud800-\\udfff]';
const plainString = '"' + plainChar + '*"';
const markName = '"(?:' + markNames.join("|") + ')"';
const writtenRun =
  '\\{"text":' +
  plainString +
  ('(?:,"marks":\\[' + markName + "(?:," + markName + ")*\\])?") +
  ('(?:,"color":' + plainString + ")?") +
  ('(?:,"ruby":"' + plainChar + '+")?') +
  "\\}";
const writtenVariant = '(?:,"variant":"(?:' + sceneVariants.filter((v) => v !== "normal").join("|") + ')")?';

/** A written line whose text part matches `textPart`; the speaker of a dialogue line is the first group. */
function writtenLinePattern(textPart: string): RegExp {
  return new RegExp(
    '^\\{"type":(?:"action",' +
      textPart +
      ('|"scene",' + textPart + writtenVariant) +
      ('|"dialog",' + textPart + ',"character":"(' + plainChar + '*)")') +
      "\\}$",
  );
}

const writtenTextLine = writtenLinePattern('"text":' + plainString);
const writtenRunsLine = writtenLinePattern('"content":\\[' + writtenRun + "(?:," + writtenRun + ")*\\]");
// Content is kept only when some run is formatted. Plain strings hold no quote, so these are always keys.
const formattedRunKey = /"(?:marks|ruby)":|"color":"[^"]/;

/**
 * The speaker ("" for none) of a line that decoding and re-encoding would give back unchanged, told by pattern for
 * lines with plain strings only; undefined for any other line.
 */
function writtenLineSpeaker(line: string): string | undefined {
  let match = writtenTextLine.exec(line);
  if (!match) {
    match = writtenRunsLine.exec(line);
    if (!match || !formattedRunKey.test(line)) return undefined;
  }
  return match[1] ?? "";
}

/** A body in written form with its speakers: the same as `encodeBody(decodeBody(text))` and `speakersOf`. */
export function normalizeBodyText(text: string): { body: string; speakers: string[] } {
  const speakers = new Set<string>();
  // The written body as pieces to join with line feeds. A stretch of lines that stay as they are is one slice
  // of `text`, so a body already in written form is answered with `text` itself.
  const pieces: string[] = [];
  let keptFrom = -1;
  let keptTo = 0;
  let start = 0;
  for (;;) {
    const nl = text.indexOf("\n", start);
    const end = nl < 0 ? text.length : nl;
    const line = text.slice(start, end);
    let written: string | undefined = line;
    const speaker = writtenLineSpeaker(line);
    if (speaker !== undefined) {
      if (speaker !== "") speakers.add(speaker);
    } else {
      const trimmed = line.trim();
      const block = trimmed === "" ? undefined : decodeBlock(trimmed);
      written = block ? encodeBlockLine(block) : undefined;
      if (block?.type === "dialog" && block.character) speakers.add(block.character);
    }
    if (written === line) {
      if (keptFrom < 0) keptFrom = start;
      keptTo = end;
    } else {
      if (keptFrom >= 0) pieces.push(text.slice(keptFrom, keptTo));
      keptFrom = -1;
      if (written !== undefined) pieces.push(written);
    }
    if (nl < 0) break;
    start = nl + 1;
  }
  if (keptFrom === 0 && keptTo === text.length) return { body: text, speakers: [...speakers] };
  if (keptFrom >= 0) pieces.push(text.slice(keptFrom, keptTo));
  return { body: pieces.join("\n"), speakers: [...speakers] };
}

/** Decodes and re-encodes a body, leaving only valid block lines in their written form. */
export function normalizeBody(text: string | null | undefined): string {
  if (typeof text !== "string" || text === "") return "";
  return normalizeBodyText(text).body;
}

/** The distinct non-empty speakers of the dialogue lines, in order of first appearance. */
export function speakersOf(blocks: readonly Block[]): string[] {
  const seen = new Set<string>();
  for (const b of blocks) {
    if (b.type === "dialog" && b.character) seen.add(b.character);
  }
  return [...seen];
}

/** Bijective base 26 over A–Z: 0 → "A", 25 → "Z", 26 → "AA". */
export function letterSuffix(n: number): string {
  let s = "";
  let k = n + 1;
  while (k > 0) {
    const r = (k - 1) % 26;
    s = String.fromCharCode(65 + r) + s;
    k = Math.floor((k - 1) / 26);
  }
  return s;
}

/** One number label per scene heading, given their variants in document order ("" for a skipped heading). */
export function numberScenes(variants: readonly SceneVariant[]): string[] {
  let n = 0;
  let letter = 0;
  return variants.map((v) => {
    switch (sceneVariantFamily(v)) {
      case "normal":
        n += 1;
        letter = 0;
        return String(n);
      case "alpha": {
        const label = String(n > 0 ? n : 1) + letterSuffix(letter);
        letter += 1;
        return label;
      }
      default:
        return "";
    }
  });
}

/** [start, end) UTF-16 offsets in the line's text of each tate-chu-yoko run, in run order. */
export function runTcyRanges(runs: readonly Run[] | undefined): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  if (!runs) return ranges;
  let pos = 0;
  for (const run of runs) {
    const end = pos + run.text.length;
    if (run.marks?.includes("tcy")) ranges.push([pos, end]);
    pos = end;
  }
  return ranges;
}
