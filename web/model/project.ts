// Projects and drafts, and the text formats they are saved in: the project file (.qrlproj), the draft file
// (.qrldraft) and, for reading only, the older single-document file and plain-text scripts.

import { type Block, decodeBody, encodeBody, encodeRun, normalizeBody, normalizeBodyText, variantForMark } from "./body";
import { type CastSheet, type CastSheetPage, cloneCastSheet, emptyCastSheet, readCastSheet } from "./castSheet";
import { newDraftId } from "./ids";
import {
  type CastMember,
  type Cover,
  type CoverPart,
  type Snippet,
  cloneCover,
  isDefaultCover,
  newDefaultCover,
  normalizeSnippets,
  readCastMember,
  readCover,
  readSuffixes,
} from "./records";

export { newDraftId } from "./ids";

/** What a draft holds besides its identity: the six content fields. */
export interface DraftContent {
  /** The script as body text (JSON Lines). */
  body: string;
  cast: CastMember[];
  /** The user speaker-name suffixes. */
  suffixes: string[];
  cover: Cover;
  /** Display names in the custom order of the character list. */
  characterOrder: string[];
  castSheet: CastSheet;
}

/** One version (稿) of the script. */
export interface Draft extends DraftContent {
  id: string;
  name: string;
  /** Milliseconds since the epoch. */
  created: number;
  updated: number;
}

/** One work with its drafts. */
export interface Project {
  title: string;
  author: string;
  /** At least one, in the order shown to the writer. */
  drafts: Draft[];
  /** Always names a draft of `drafts`. */
  activeId: string;
  /** The project-scope snippets. */
  snippets: Snippet[];
}

/** What a new draft takes from its source; `chars` covers cast, suffixes and character order. */
export interface DraftCopyOptions {
  body: boolean;
  chars: boolean;
  cover: boolean;
  castSheet: boolean;
}

/** What a draft file yields. */
export interface DraftFile {
  draft: Draft;
  title: string;
}

/** What an older single-document file or a plain-text script yields. */
export interface LegacyDocument extends DraftContent {
  title: string | undefined;
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

/** Empty body, no cast, no suffixes, the default cover, no character order, a cast sheet with no pages. */
export function emptyDraftContent(): DraftContent {
  return { body: "", cast: [], suffixes: [], cover: newDefaultCover(), characterOrder: [], castSheet: emptyCastSheet() };
}

/** "初稿" for the first draft, "第N稿" for the N-th. */
export function defaultDraftName(i: number): string {
  return i === 0 ? "初稿" : "第" + (i + 1) + "稿";
}

/** The default name of the draft that would come next. */
export function nextDraftName(drafts: readonly Draft[]): string {
  return defaultDraftName(drafts.length);
}

/** A draft with a new id, that name, created and updated now, and the given content. */
export function newDraft(content: DraftContent, name: string): Draft {
  const now = Date.now();
  return { id: newDraftId(), name, created: now, updated: now, ...pickContent(content) };
}

function pickContent(c: DraftContent): DraftContent {
  return {
    body: c.body,
    cast: c.cast,
    suffixes: c.suffixes,
    cover: c.cover,
    characterOrder: c.characterOrder,
    castSheet: c.castSheet,
  };
}

/** A deep copy of a draft's content. */
export function cloneDraftContent(c: DraftContent): DraftContent {
  return {
    body: c.body,
    cast: c.cast.map((m) => ({ ...m })),
    suffixes: [...c.suffixes],
    cover: cloneCover(c.cover),
    characterOrder: [...c.characterOrder],
    castSheet: cloneCastSheet(c.castSheet),
  };
}

/** A new draft taking from `source` what the options ask for, and empty or default content otherwise. */
export function createDraft(name: string, source: DraftContent, options: DraftCopyOptions): Draft {
  const copy = cloneDraftContent(source);
  const empty = emptyDraftContent();
  return newDraft(
    {
      body: options.body ? copy.body : empty.body,
      cast: options.chars ? copy.cast : empty.cast,
      suffixes: options.chars ? copy.suffixes : empty.suffixes,
      characterOrder: options.chars ? copy.characterOrder : empty.characterOrder,
      cover: options.cover ? copy.cover : empty.cover,
      castSheet: options.castSheet ? copy.castSheet : empty.castSheet,
    },
    name,
  );
}

/** An untitled project with one empty, active draft "初稿". */
export function newProject(): Project {
  const draft = newDraft(emptyDraftContent(), "初稿");
  return { title: "", author: "", drafts: [draft], activeId: draft.id, snippets: [] };
}

/** `name` when no draft bears it, else `name (n)` with the smallest free n from 2 up. */
export function uniqueDraftName(drafts: readonly Pick<Draft, "name">[], name: string): string {
  const taken = new Set(drafts.map((d) => d.name));
  if (!taken.has(name)) return name;
  let n = 2;
  while (taken.has(`${name} (${n})`)) n++;
  return `${name} (${n})`;
}

/** A deep copy of an imported draft with a new id, a name unique among `drafts` and updated now. */
export function cloneDraftForImport(draft: Draft, drafts: readonly Draft[]): Draft {
  return {
    id: newDraftId(),
    name: uniqueDraftName(drafts, draft.name),
    created: draft.created,
    updated: Date.now(),
    ...cloneDraftContent(draft),
  };
}

// ---- Writing ----

function castMemberRecord(m: CastMember): CastMember {
  return {
    familyName: m.familyName,
    givenName: m.givenName,
    displayGiven: m.displayGiven,
    familyReading: m.familyReading,
    givenReading: m.givenReading,
    age: m.age,
    note: m.note,
    actor: m.actor,
  };
}

function coverPartRecord(p: CoverPart): Record<string, unknown> {
  return { content: p.content.map((line) => line.map(encodeRun)), fontSize: p.fontSize, align: p.align };
}

function sheetPageRecord(p: CastSheetPage): Record<string, unknown> {
  const out: Record<string, unknown> = {
    columns: p.columns,
    rows: p.rows,
    rowHeights: p.rowHeights,
    borders: p.borders.map((row) => row.map((b) => ({ top: b.top, right: b.right, bottom: b.bottom, left: b.left }))),
    indents: p.indents,
  };
  if (p.nameGaps !== undefined) out.nameGaps = p.nameGaps;
  return out;
}

/** The content keys of a draft header, each only when it differs from the empty default. */
export function draftContentFields(c: DraftContent): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if (c.cast.length > 0) out.cast = c.cast.map(castMemberRecord);
  if (c.suffixes.length > 0) out.suffixes = c.suffixes;
  if (!isDefaultCover(c.cover)) {
    out.cover = { right: coverPartRecord(c.cover.right), title: coverPartRecord(c.cover.title), left: coverPartRecord(c.cover.left) };
  }
  if (c.characterOrder.length > 0) out.characterOrder = c.characterOrder;
  if (c.castSheet.pages.length > 0) out.characterTable = { pages: c.castSheet.pages.map(sheetPageRecord) };
  return out;
}

/** A draft's header line followed by its normalised body lines (no final line feed). */
export function serializeDraft(draft: Draft): string {
  const { body, speakers } = normalizeBodyText(typeof draft.body === "string" ? draft.body : "");
  const header = {
    draft: 1,
    id: draft.id,
    name: draft.name,
    created: draft.created,
    updated: draft.updated,
    characters: speakers,
    ...draftContentFields(draft),
  };
  return body === "" ? JSON.stringify(header) : JSON.stringify(header) + "\n" + body;
}

/** The project file text: header line, then each draft's header and body lines; a line feed after each line. */
export function serializeProject(project: Project): string {
  const header: Record<string, unknown> = { proj: 1, title: project.title };
  if (project.author !== "") header.author = project.author;
  header.active = project.activeId;
  if (project.snippets.length > 0) {
    header.snippets = project.snippets.map((s) => ({ id: s.id, type: s.type, text: s.text, label: s.label, order: s.order }));
  }
  // Concatenated rather than joined: the engine keeps the pieces and copies them once, when the text is used;
  // a join copies the whole file here and the final line feed would need another copy.
  let text = JSON.stringify(header) + "\n";
  for (const draft of project.drafts) text += serializeDraft(draft) + "\n";
  return text;
}

/** The draft file text: its header line with the project title, then the draft as in a project file. */
export function serializeDraftFile(draft: Draft, title: string): string {
  return JSON.stringify({ qrldraft: 1, title }) + "\n" + serializeDraft(draft) + "\n";
}

// ---- Reading ----

function stripBom(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

/** The first line (trimmed) and the text after the first line feed (undefined when there is none). */
function splitFirstLine(text: string): { first: string; rest: string | undefined } {
  const nl = text.indexOf("\n");
  return nl < 0 ? { first: text.trim(), rest: undefined } : { first: text.slice(0, nl).trim(), rest: text.slice(nl + 1) };
}

/** The object a trimmed line holds, when it begins with "{" and parses as a JSON object. */
function parseObjectLine(line: string): Record<string, unknown> | undefined {
  if (!line.startsWith("{")) return undefined;
  try {
    const v: unknown = JSON.parse(line);
    return isObject(v) ? v : undefined;
  } catch {
    return undefined;
  }
}

function hasKey(obj: Record<string, unknown> | undefined, key: string): obj is Record<string, unknown> {
  return obj !== undefined && Object.prototype.hasOwnProperty.call(obj, key);
}

// A header must spell the key "draft", unless the key is written with escapes; lines holding neither are not
// parsed at all, and they are found by searching the whole text rather than line by line.
const quotedDraftKey = '"draft"';

/** The [start, end) offsets of each line of `text` that holds the quoted key "draft" or a backslash, in order. */
function* draftHeaderCandidates(text: string): Generator<[number, number]> {
  let quoted = text.indexOf(quotedDraftKey);
  let escaped = text.indexOf("\\");
  while (quoted >= 0 || escaped >= 0) {
    const hit = quoted < 0 ? escaped : escaped < 0 ? quoted : Math.min(quoted, escaped);
    const start = text.lastIndexOf("\n", hit) + 1;
    const nl = text.indexOf("\n", hit);
    const end = nl < 0 ? text.length : nl;
    yield [start, end];
    if (quoted >= 0 && quoted < end) quoted = text.indexOf(quotedDraftKey, end);
    if (escaped >= 0 && escaped < end) escaped = text.indexOf("\\", end);
  }
}

function draftHeaderOf(line: string): Record<string, unknown> | undefined {
  const obj = parseObjectLine(line.trim());
  return hasKey(obj, "draft") ? obj : undefined;
}

function positiveTime(v: unknown, now: number): number {
  return typeof v === "number" && v > 0 && Number.isFinite(v) ? v : now;
}

/** The six content fields of a draft header (body left empty: it comes from the lines after the header). */
export function readDraftContent(header: unknown): DraftContent {
  const h = isObject(header) ? header : {};
  const cast: CastMember[] = [];
  if (Array.isArray(h.cast)) {
    for (const v of h.cast) {
      const m = readCastMember(v);
      if (m) cast.push(m);
    }
  }
  return {
    body: "",
    cast,
    suffixes: readSuffixes(h.suffixes),
    cover: readCover(h.cover),
    characterOrder: Array.isArray(h.characterOrder)
      ? h.characterOrder.filter((v): v is string => typeof v === "string")
      : [],
    castSheet: readCastSheet(h.characterTable),
  };
}

/** One draft from its header and body lines; `index` picks the default name. */
export function readDraft(header: unknown, lines: readonly string[], index: number): Draft {
  return readDraftText(header, lines.join("\n"), index);
}

function readDraftText(header: unknown, bodyText: string, index: number): Draft {
  const h = isObject(header) ? header : {};
  const now = Date.now();
  return {
    id: typeof h.id === "string" && h.id !== "" ? h.id : newDraftId(),
    name: typeof h.name === "string" && h.name !== "" ? h.name : defaultDraftName(index),
    created: positiveTime(h.created, now),
    updated: positiveTime(h.updated, now),
    ...readDraftContent(h),
    body: normalizeBody(bodyText),
  };
}

/** The drafts of a line stream: each draft header line opens a draft whose body lines follow it. */
export function parseDrafts(text: string): Draft[] {
  const drafts: Draft[] = [];
  let header: Record<string, unknown> | undefined;
  // The body of the open draft is the slice of `text` from bodyStart to the line feed before the next header:
  // its lines as they stand (empty when the header is followed by another or ends the text).
  let bodyStart = 0;
  const close = (bodyEnd: number) => {
    if (header) drafts.push(readDraftText(header, text.slice(bodyStart, bodyEnd), drafts.length));
  };
  for (const [start, end] of draftHeaderCandidates(text)) {
    const next = draftHeaderOf(text.slice(start, end));
    if (!next) continue;
    close(start - 1);
    header = next;
    bodyStart = end + 1;
  }
  close(text.length);
  return drafts;
}

/** A plain-text script as blocks: scene marks, the name「speech」 rule, otherwise action; one block per line. */
export function parsePlainText(text: string): Block[] {
  return text.split(/\r?\n/).map((line): Block => {
    const variant = line === "" ? undefined : variantForMark(line[0]);
    if (variant) {
      const block: Block = { type: "scene", text: line.slice(1).trim() };
      if (variant !== "normal") block.variant = variant;
      return block;
    }
    const open = line.indexOf("「");
    if (open >= 0 && line.indexOf("」", open + 2) >= 0) {
      let speech = line.slice(open + 1);
      if (speech.endsWith("」")) speech = speech.slice(0, -1);
      return { type: "dialog", text: speech, character: line.slice(0, open) };
    }
    return { type: "action", text: line };
  });
}

/** An older single-document file, or else a plain-text script, as one draft's content and a title. */
export function parseLegacyDocument(text: string): LegacyDocument {
  const src = stripBom(typeof text === "string" ? text : "");
  const { first, rest } = splitFirstLine(src);
  const header = parseObjectLine(first);
  if (hasKey(header, "qrl")) {
    return {
      ...readDraftContent(header),
      body: encodeBody(decodeBody(rest ?? "")),
      title: typeof header.title === "string" && header.title !== "" ? header.title : undefined,
    };
  }
  return { ...emptyDraftContent(), body: encodeBody(parsePlainText(src)), title: undefined };
}

/** A project from any text: a project file, an older single-document file or a plain-text script. Never throws. */
export function parseProject(text: string): Project {
  const src = stripBom(typeof text === "string" ? text : "");
  const { first, rest } = splitFirstLine(src);
  const header = parseObjectLine(first);
  if (hasKey(header, "proj")) {
    const drafts = rest === undefined ? [] : parseDrafts(rest);
    if (drafts.length === 0) drafts.push(newDraft(emptyDraftContent(), "初稿"));
    const active = header.active;
    return {
      title: typeof header.title === "string" ? header.title : "",
      author: typeof header.author === "string" ? header.author : "",
      drafts,
      activeId: typeof active === "string" && drafts.some((d) => d.id === active) ? active : drafts[0].id,
      snippets: normalizeSnippets(header.snippets, "project"),
    };
  }
  const doc = parseLegacyDocument(typeof text === "string" ? text : "");
  const { title, ...content } = doc;
  const draft = newDraft(content, "初稿");
  return { title: title ?? "", author: "", drafts: [draft], activeId: draft.id, snippets: [] };
}

/** The first draft of a draft file with the project title it carries; undefined for any other text. */
export function parseDraftFile(text: string): DraftFile | undefined {
  const src = stripBom(typeof text === "string" ? text : "");
  const { first, rest } = splitFirstLine(src);
  const header = parseObjectLine(first);
  if (!hasKey(header, "qrldraft")) return undefined;
  const drafts = rest === undefined ? [] : parseDrafts(rest);
  if (drafts.length === 0) return undefined;
  return { draft: drafts[0], title: typeof header.title === "string" ? header.title : "" };
}
