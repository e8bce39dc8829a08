// The small records a draft carries beside its body: cast, speaker suffixes, title page, snippets, text palette.

import { type BlockType, type Run, readRun } from "./body";
import { newSnippetId } from "./ids";

export { newSnippetId } from "./ids";

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null) {
    for (const v of Object.values(value)) deepFreeze(v);
    Object.freeze(value);
  }
  return value;
}

// ---- Text palette ----

/** One colour of the text palette. */
export interface PaletteColor {
  ja: string;
  en: string;
  hex: string;
}

/** The five text colours offered by the toolbar. */
export const textColorPalette: readonly PaletteColor[] = deepFreeze([
  { ja: "黄", en: "Yellow", hex: "#eab308" },
  { ja: "赤", en: "Red", hex: "#e02424" },
  { ja: "青", en: "Blue", hex: "#2563eb" },
  { ja: "緑", en: "Green", hex: "#16a34a" },
  { ja: "灰", en: "Gray", hex: "#6b7280" },
]);

// ---- Cast ----

/** One character of the cast list; identified everywhere by `castDisplayName`. */
export interface CastMember {
  familyName: string;
  givenName: string;
  /** The given name is used for display and in dialogue. */
  displayGiven: boolean;
  familyReading: string;
  givenReading: string;
  age: string;
  note: string;
  actor: string;
}

const castTextFields = [
  "familyName",
  "givenName",
  "familyReading",
  "givenReading",
  "age",
  "note",
  "actor",
] as const;

/** A member whose family name is `name` and whose other fields are empty. */
export function newCastMember(name = ""): CastMember {
  return {
    familyName: name,
    givenName: "",
    displayGiven: false,
    familyReading: "",
    givenReading: "",
    age: "",
    note: "",
    actor: "",
  };
}

/** The name a member is shown and identified by. */
export function castDisplayName(member: CastMember): string {
  const preferred = member.displayGiven ? member.givenName : member.familyName;
  return preferred || member.familyName || member.givenName;
}

/** Tolerant reader of one stored cast entry; undefined for an entry without any name. */
export function readCastMember(value: unknown): CastMember | undefined {
  if (typeof value === "string") return value === "" ? undefined : newCastMember(value);
  if (!isObject(value)) return undefined;
  const member = newCastMember();
  for (const key of castTextFields) {
    const v = value[key];
    if (typeof v === "string") member[key] = v;
  }
  member.displayGiven = value.displayGiven === true;
  if (member.familyName === "" && member.givenName === "") return undefined;
  return member;
}

// ---- Speaker-name suffixes ----

/** The suffixes every draft offers; never stored. */
export const builtinSuffixes: readonly string[] = Object.freeze(["（Ｍ）", "（ＯＳ）"]);

/** Tolerant reader of a draft's user suffixes: non-empty, distinct and never built in. */
export function readSuffixes(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const kept: string[] = [];
  for (const v of value) {
    if (typeof v === "string" && v !== "" && !builtinSuffixes.includes(v) && !kept.includes(v)) kept.push(v);
  }
  return kept;
}

/** The built-in suffixes followed by the user's, without repeating a built-in one. */
export function allSuffixes(user: readonly string[]): string[] {
  return [...builtinSuffixes, ...user.filter((s) => !builtinSuffixes.includes(s))];
}

/** The speaker name without its suffix: the first listed suffix that is shorter than the name and ends it. */
export function baseSpeakerName(name: string, suffixes: readonly string[]): string {
  for (const s of suffixes) {
    if (s !== "" && s.length < name.length && name.endsWith(s)) return name.slice(0, name.length - s.length);
  }
  return name;
}

/** A speaker name split into its base and the suffix that follows it (possibly empty). */
export function splitSpeakerSuffix(name: string, suffixes: readonly string[]): { base: string; suffix: string } {
  const base = baseSpeakerName(name, suffixes);
  return { base, suffix: name.slice(base.length) };
}

// ---- Title page ----

export type CoverAlign = "top" | "center" | "bottom";

/** One title-page field. */
export interface CoverPart {
  /** Lines of runs; a part with no text has no lines. */
  content: Run[][];
  /** Points, above 0. */
  fontSize: number;
  align: CoverAlign;
}

/** The title page. */
export interface Cover {
  right: CoverPart;
  title: CoverPart;
  left: CoverPart;
}

export type CoverPartKey = keyof Cover;

/** The parts of the title page in their order. */
export const coverPartKeys: readonly CoverPartKey[] = ["right", "title", "left"];

/** The empty title page; frozen, so copy it (`newDefaultCover`) before building on it. */
export const defaultCover: Cover = deepFreeze({
  right: { content: [], fontSize: 12, align: "top" },
  title: { content: [], fontSize: 15, align: "center" },
  left: { content: [], fontSize: 12, align: "bottom" },
});

/** A fresh, mutable copy of the default title page. */
export function newDefaultCover(): Cover {
  return cloneCover(defaultCover);
}

function cloneRun(run: Run): Run {
  const out: Run = { text: run.text };
  if (run.marks) out.marks = [...run.marks];
  if (run.color !== undefined) out.color = run.color;
  if (run.ruby !== undefined) out.ruby = run.ruby;
  return out;
}

function clonePart(part: CoverPart): CoverPart {
  return { content: part.content.map((line) => line.map(cloneRun)), fontSize: part.fontSize, align: part.align };
}

/** A deep copy of a title page. */
export function cloneCover(cover: Cover): Cover {
  return { right: clonePart(cover.right), title: clonePart(cover.title), left: clonePart(cover.left) };
}

function isCoverAlign(v: unknown): v is CoverAlign {
  return v === "top" || v === "center" || v === "bottom";
}

/** Tolerant reader of one title-page run; runs with empty text are dropped. */
export function readCoverRun(value: unknown): Run | undefined {
  const run = readRun(value);
  return run && run.text !== "" ? run : undefined;
}

function readCoverLine(value: unknown): Run[] {
  if (!Array.isArray(value)) return [];
  const runs: Run[] = [];
  for (const v of value) {
    const run = readCoverRun(v);
    if (run) runs.push(run);
  }
  return runs;
}

/** The lines of a stored title-page field, from its `content` or, in older files, its plain `text`. */
export function readCoverContent(content: unknown, text: unknown): Run[][] {
  let lines: Run[][];
  if (Array.isArray(content)) {
    if (content.length === 0) lines = [];
    else if (Array.isArray(content[0])) lines = content.map(readCoverLine);
    else lines = [readCoverLine(content)];
  } else if (typeof text === "string" && text !== "") {
    lines = [[{ text }]];
  } else {
    lines = [];
  }
  return lines.some((line) => line.length > 0) ? lines : [];
}

/** Tolerant reader of one title-page field against its default. */
export function readCoverPart(value: unknown, def: CoverPart): CoverPart {
  if (!isObject(value)) return { content: [], fontSize: def.fontSize, align: def.align };
  const size = value.fontSize;
  return {
    content: readCoverContent(value.content, value.text),
    fontSize: typeof size === "number" && size > 0 && Number.isFinite(size) ? size : def.fontSize,
    align: isCoverAlign(value.align) ? value.align : def.align,
  };
}

/** Tolerant reader of a stored title page. */
export function readCover(value: unknown): Cover {
  if (!isObject(value)) return newDefaultCover();
  return {
    right: readCoverPart(value.right, defaultCover.right),
    title: readCoverPart(value.title, defaultCover.title),
    left: readCoverPart(value.left, defaultCover.left),
  };
}

/** True when every part is empty and keeps its default size and alignment. */
export function isDefaultCover(cover: Cover): boolean {
  return coverPartKeys.every((k) => {
    const part = cover[k];
    const def = defaultCover[k];
    return part.content.length === 0 && part.fontSize === def.fontSize && part.align === def.align;
  });
}

function withPartContent(cover: Cover, key: CoverPartKey, content: Run[][]): Cover {
  if (JSON.stringify(content) === JSON.stringify(cover[key].content)) return cover;
  return { ...cover, [key]: { ...cover[key], content } };
}

/** The cover with its title field set from the project title; the same object when nothing changes. */
export function fillCoverTitle(cover: Cover, title: string): Cover {
  return withPartContent(cover, "title", title.trim() !== "" ? [[{ text: title }]] : []);
}

/** The cover with its left field set to the author credit; the same object when nothing changes. */
export function fillCoverCredit(cover: Cover, author: string): Cover {
  const name = author.trim();
  return withPartContent(cover, "left", name !== "" ? [[{ text: "脚本：" + name }]] : []);
}

// ---- Snippets ----

export type SnippetScope = "app" | "project";

/** A reusable insertion. */
export interface Snippet {
  id: string;
  type: BlockType;
  /** Never empty. */
  text: string;
  label: string;
  scope: SnippetScope;
  /** Position in the combined list of both scopes. */
  order: number;
}

/** At most this many snippets, both scopes together. */
export const maxSnippets = 10;

/** The text of the built-in time-lapse snippet. */
export const timeLapseText =
  "\n" + "\u3000\u3000\u0020\u2715" + ("\u3000".repeat(5) + "\u0020\u2715").repeat(2) + "\n\n";

// Texts that earlier versions stored for the time-lapse snippet.
const outdatedTimeLapseTexts = [
  "\u3000\u3000\u00D7" + ("\u3000".repeat(5) + "\u00D7").repeat(2),
  timeLapseText.replace(/\n/g, ""),
];

/** The snippets a new installation starts with. */
export function defaultSnippets(): Snippet[] {
  return [{ id: newSnippetId(), type: "action", text: timeLapseText, label: "時間経過", scope: "app", order: 0 }];
}

function isBlockType(v: unknown): v is BlockType {
  return v === "scene" || v === "action" || v === "dialog";
}

/** Tolerant reader of a stored snippet list; every kept entry takes `scope`. */
export function normalizeSnippets(value: unknown, scope: SnippetScope): Snippet[] {
  if (!Array.isArray(value)) return [];
  const kept: Snippet[] = [];
  for (const v of value) {
    if (!isObject(v) || !isBlockType(v.type) || typeof v.text !== "string" || v.text === "") continue;
    kept.push({
      id: typeof v.id === "string" && v.id !== "" ? v.id : newSnippetId(),
      type: v.type,
      text: v.text,
      label: typeof v.label === "string" ? v.label : "",
      scope,
      order: typeof v.order === "number" && Number.isFinite(v.order) ? v.order : kept.length,
    });
  }
  return kept;
}

/** The list with outdated time-lapse texts replaced; the same list when nothing was replaced. */
export function migrateSnippets(list: Snippet[]): Snippet[] {
  if (!list.some((s) => outdatedTimeLapseTexts.includes(s.text))) return list;
  return list.map((s) => (outdatedTimeLapseTexts.includes(s.text) ? { ...s, text: timeLapseText } : s));
}

/** Each snippet's `order` set to its position; entries already in place are kept as they are. */
export function renumberSnippets(list: readonly Snippet[]): Snippet[] {
  return list.map((s, i) => (s.order === i ? s : { ...s, order: i }));
}

/** The combined list: sorted by `order` (application snippets first at equal order), then renumbered. */
export function mergeSnippets(app: readonly Snippet[], project: readonly Snippet[]): Snippet[] {
  // Array.prototype.sort is stable, so ties keep application before project and their own relative order.
  const all = [...app, ...project].sort((a, b) => a.order - b.order);
  return renumberSnippets(all);
}

/** The snippets of one scope, in list order. */
export function snippetsOfScope(list: readonly Snippet[], scope: SnippetScope): Snippet[] {
  return list.filter((s) => s.scope === scope);
}

/** The text a snippet is listed with: its label or text, white space folded, cut at `max` with "…". */
export function snippetListLabel(snippet: Pick<Snippet, "label" | "text">, max = 20): string {
  const raw = snippet.label !== "" ? snippet.label : snippet.text;
  const folded = raw.replace(/\s+/g, " ").trim();
  return folded.length > max ? folded.slice(0, max) + "…" : folded;
}

/** The shortcut shown for the snippet at position i: "⌘0" for the first, "⌘9" … "⌘1" for the next nine. */
export function snippetShortcutLabel(i: number): string | undefined {
  if (!Number.isInteger(i) || i < 0 || i > 9) return undefined;
  return "⌘" + String((10 - i) % 10);
}

/** The snippet position a digit key inserts ("0" → 0, "1" → 9 … "9" → 1); −1 for any other key. */
export function snippetIndexForKey(key: string): number {
  if (key.length !== 1 || key < "0" || key > "9") return -1;
  const d = key.charCodeAt(0) - 48;
  return d === 0 ? 0 : 10 - d;
}
