// Random and mutated inputs for every reader: none throws, and what it reads writes out as a file that
// reads back to the same thing.

import { describe, expect, it } from "vitest";
import { loadLastWordOptions, loadWordTemplates } from "../interchange/wordOptions";
import {
  type Block,
  type Run,
  type SceneVariant,
  decodeBody,
  encodeBlock,
  encodeBlockLine,
  encodeBody,
  markNames,
  normalizeBodyText,
  readRun,
  sceneVariants,
  speakersOf,
} from "./body";
import { type CastSheet, readCastSheet, readSheetPage } from "./castSheet";
import {
  type Draft,
  type Project,
  draftContentFields,
  emptyDraftContent,
  parseDraftFile,
  parseLegacyDocument,
  parsePlainText,
  parseProject,
  serializeDraftFile,
  serializeProject,
} from "./project";
import {
  type CastMember,
  type Cover,
  type Snippet,
  builtinSuffixes,
  normalizeSnippets,
  readCastMember,
  readCover,
  readSuffixes,
} from "./records";
import { settingKeys } from "../lib/localStore";
import { readStartupSettings } from "../store/settings";
import { seededRandom } from "../testing/seededRandom";
import { MemoryStorage } from "../testing/testStorage";

function prng(seed: number) {
  const next = seededRandom(seed);
  const int = (n: number) => Math.floor(next() * n);
  const pick = <T>(list: readonly T[]): T => list[int(list.length)];
  const chance = (p: number) => next() < p;
  return { next, int, pick, chance };
}
type Rng = ReturnType<typeof prng>;

const fragments = ["あ", "漢", "a", "Z", "1", " ", "　", "「", "」", '"', "\\", "\n", "\r", "\u2028", "𠮷", "\uD800", "◯", "△", "{", "}", ",", ":", "（Ｍ）"];

function str(r: Rng, max = 8): string {
  let s = "";
  const n = r.int(max + 1);
  for (let i = 0; i < n; i++) s += r.pick(fragments);
  return s;
}

function nonEmpty(r: Rng, max = 8): string {
  return "x" + str(r, max);
}

function run(r: Rng): Run {
  const out: Run = { text: str(r, 4) };
  if (r.chance(0.3)) out.marks = markNames.filter(() => r.chance(0.4)).concat("bold");
  if (r.chance(0.3)) out.color = r.pick(["#e02424", "", "red"]);
  if (r.chance(0.2)) out.ruby = nonEmpty(r, 3);
  return out;
}

function block(r: Rng): Block {
  const type = r.pick(["scene", "action", "dialog"] as const);
  const b: Block = { type, text: "" };
  if (r.chance(0.4)) {
    const runs = Array.from({ length: 1 + r.int(3) }, () => run(r));
    b.text = runs.map((x) => x.text).join("");
    if (runs.some((x) => x.marks || x.color || x.ruby)) b.runs = runs;
  } else {
    b.text = str(r, 12);
  }
  if (type === "dialog") b.character = str(r, 3);
  if (type === "scene" && r.chance(0.5)) b.variant = r.pick(sceneVariants) as SceneVariant;
  return b;
}

function castMember(r: Rng): CastMember {
  return {
    familyName: nonEmpty(r, 3),
    givenName: str(r, 3),
    displayGiven: r.chance(0.5),
    familyReading: str(r, 3),
    givenReading: str(r, 3),
    age: str(r, 2),
    note: str(r, 6),
    actor: str(r, 3),
  };
}

function cover(r: Rng): Cover {
  const part = (size: number, align: "top" | "center" | "bottom") => ({
    content: r.chance(0.5)
      ? [[{ text: nonEmpty(r, 4) }], ...(r.chance(0.5) ? [[], [{ text: nonEmpty(r, 2), ruby: "よ" }]] : [])]
      : [],
    fontSize: r.chance(0.7) ? size : 1 + r.int(40) / 2,
    align: r.chance(0.7) ? align : r.pick(["top", "center", "bottom"] as const),
  });
  return { right: part(12, "top"), title: part(15, "center"), left: part(12, "bottom") };
}

function castSheet(r: Rng): CastSheet {
  if (r.chance(0.5)) return { pages: [] };
  return readCastSheet({ pages: Array.from({ length: 1 + r.int(2) }, () => jsonValue(r, 3, sheetKeys)) });
}

function draft(r: Rng, i: number): Draft {
  const suffixes = [...new Set(Array.from({ length: r.int(3) }, () => nonEmpty(r, 3)))].filter(
    (s) => !builtinSuffixes.includes(s),
  );
  return {
    id: `d${i}-${str(r, 3)}`,
    name: nonEmpty(r, 4),
    created: 1 + r.int(2e12),
    updated: 1 + r.int(2e12),
    body: encodeBody(Array.from({ length: r.int(6) }, () => block(r))),
    cast: Array.from({ length: r.int(3) }, () => castMember(r)),
    suffixes,
    cover: r.chance(0.5) ? emptyDraftContent().cover : cover(r),
    characterOrder: Array.from({ length: r.int(3) }, () => str(r, 3)),
    castSheet: castSheet(r),
  };
}

function project(r: Rng): Project {
  const drafts = Array.from({ length: 1 + r.int(3) }, (_, i) => draft(r, i));
  const snippets: Snippet[] = Array.from({ length: r.int(3) }, (_, i) => ({
    id: `s${i}`,
    type: r.pick(["scene", "action", "dialog"] as const),
    text: nonEmpty(r, 5),
    label: str(r, 3),
    scope: "project",
    order: r.int(10),
  }));
  return { title: str(r, 5), author: str(r, 3), drafts, activeId: r.pick(drafts).id, snippets };
}

const blockKeys = ["type", "text", "content", "marks", "color", "ruby", "character", "variant"];
const headerKeys = ["proj", "draft", "qrl", "qrldraft", "id", "name", "created", "updated", "title", "author", "active", "snippets", "cast", "suffixes", "cover", "characterOrder", "characterTable", "__proto__"];
const sheetKeys = ["pages", "columns", "rows", "rowHeights", "borders", "indents", "nameGaps", "top", "left", "0,1"];
const coverKeys = ["right", "title", "left", "content", "text", "fontSize", "align", "marks", "ruby"];
const valueWords = ["scene", "action", "dialog", "name", "note", "empty", "bold", "tcy", "alpha", "top", "center", "app"];

function jsonValue(r: Rng, depth: number, keys: readonly string[]): unknown {
  const kind = r.int(depth > 0 ? 8 : 5);
  switch (kind) {
    case 0:
      return null;
    case 1:
      return r.chance(0.5);
    case 2:
      return r.pick([0, -1, 1, 2.5, 1e300, -0.5, 31, 3]);
    case 3:
      return r.pick(valueWords);
    case 4:
      return str(r, 4);
    case 5:
    case 6: {
      const o: Record<string, unknown> = {};
      for (let i = r.int(5); i > 0; i--) o[r.pick(keys)] = jsonValue(r, depth - 1, keys);
      return o;
    }
    default:
      return Array.from({ length: r.int(4) }, () => jsonValue(r, depth - 1, keys));
  }
}

function mutate(r: Rng, text: string): string {
  const lines = text.split("\n");
  switch (r.int(7)) {
    case 0:
      return text.slice(0, r.int(text.length + 1));
    case 1:
      for (let i = lines.length - 1; i > 0; i--) {
        const j = r.int(i + 1);
        [lines[i], lines[j]] = [lines[j], lines[i]];
      }
      return lines.join("\n");
    case 2:
      lines.splice(r.int(lines.length), 1 + r.int(2));
      return lines.join("\n");
    case 3: {
      const at = r.int(text.length + 1);
      return text.slice(0, at) + str(r, 3) + text.slice(at + r.int(3));
    }
    case 4:
      lines[r.int(lines.length)] = JSON.stringify(jsonValue(r, 3, [...headerKeys, ...blockKeys]));
      return lines.join("\n");
    case 5: {
      const i = r.int(lines.length);
      lines.splice(i, 0, lines[r.int(lines.length)]);
      return (r.chance(0.5) ? "\uFEFF" : "") + lines.join(r.chance(0.3) ? "\r\n" : "\n");
    }
    default: {
      const bytes = new Uint8Array(r.int(64)).map(() => r.int(256));
      return new TextDecoder().decode(bytes);
    }
  }
}

function expectValidProject(p: Project) {
  expect(p.drafts.length).toBeGreaterThan(0);
  expect(p.drafts.some((d) => d.id === p.activeId)).toBe(true);
  const text = serializeProject(p);
  expect(text.endsWith("\n")).toBe(true);
  for (const line of text.slice(0, -1).split("\n")) expect(typeof JSON.parse(line)).toBe("object");
  const again = parseProject(text);
  expect(again).toEqual(p);
  expect(serializeProject(again)).toBe(text);
}

const ITER = 300;

describe("round trips", () => {
  it("reads back every project the writer produces", () => {
    const r = prng(1);
    for (let i = 0; i < ITER; i++) {
      const p = project(r);
      expect(parseProject(serializeProject(p))).toEqual(p);
    }
  });

  it("reads back every draft file the writer produces", () => {
    const r = prng(2);
    for (let i = 0; i < ITER; i++) {
      const d = draft(r, i);
      const title = str(r, 4);
      expect(parseDraftFile(serializeDraftFile(d, title))).toEqual({ draft: d, title });
    }
  });

  it("writes each line exactly as the compact JSON of its block object", () => {
    const r = prng(10);
    for (let i = 0; i < ITER * 3; i++) {
      const b = block(r);
      if (r.chance(0.2)) b.text = String.fromCharCode(...Array.from({ length: 6 }, () => r.int(0x10000)));
      expect(encodeBlockLine(b)).toBe(JSON.stringify(encodeBlock(b)));
    }
  });

  it("normalises a body exactly like decoding and re-encoding it, speakers included", () => {
    const r = prng(11);
    for (let i = 0; i < ITER * 2; i++) {
      const blocks = Array.from({ length: r.int(8) }, () => block(r));
      let text = encodeBody(blocks);
      if (r.chance(0.5)) text = mutate(r, text);
      if (r.chance(0.3)) text = text.replace(/"/g, r.pick(['"', ' "', "\\u0022"]));
      const slow = decodeBody(text);
      expect(normalizeBodyText(text)).toEqual({ body: encodeBody(slow), speakers: speakersOf(slow) });
    }
  });

  it("reads back every body", () => {
    const r = prng(3);
    for (let i = 0; i < ITER; i++) {
      const text = encodeBody(Array.from({ length: r.int(8) }, () => block(r)));
      expect(encodeBody(decodeBody(text))).toBe(text);
    }
  });
});

describe("readers on damaged input", () => {
  it("parseProject returns a valid project for mutated files and random bytes", () => {
    const r = prng(4);
    for (let i = 0; i < ITER; i++) {
      const text = mutate(r, serializeProject(project(r)));
      expectValidProject(parseProject(text));
    }
  });

  it("parseDraftFile returns none or a draft that writes out and reads back", () => {
    const r = prng(5);
    let drafts = 0;
    for (let i = 0; i < ITER; i++) {
      const f = parseDraftFile(mutate(r, serializeDraftFile(draft(r, i), str(r, 3))));
      if (!f) continue;
      drafts++;
      expect(parseDraftFile(serializeDraftFile(f.draft, f.title))).toEqual(f);
    }
    expect(drafts).toBeGreaterThan(ITER / 4);
  });

  it("parseLegacyDocument and parsePlainText read anything", () => {
    const r = prng(6);
    for (let i = 0; i < ITER; i++) {
      const header = JSON.stringify({ qrl: 1, ...(jsonValue(r, 3, headerKeys) as object) });
      const text = mutate(r, header + "\n" + encodeBody([block(r), block(r)]));
      const doc = parseLegacyDocument(text);
      expect(encodeBody(decodeBody(doc.body))).toBe(doc.body);
      expect(parsePlainText(text).length).toBe(text.split("\n").length);
    }
  });

  it("draft headers with wrong types read into records that write out and read back", () => {
    const r = prng(7);
    for (let i = 0; i < ITER; i++) {
      const header = { draft: 1, ...(jsonValue(r, 4, [...headerKeys, ...coverKeys, ...sheetKeys]) as object) };
      const p = parseProject('{"proj":1}\n' + JSON.stringify(header));
      expectValidProject(p);
      expect(JSON.parse(JSON.stringify(draftContentFields(p.drafts[0])))).toBeTypeOf("object");
    }
  });

  it("record readers take any JSON value", () => {
    const r = prng(8);
    for (let i = 0; i < ITER; i++) {
      const v = jsonValue(r, 4, [...blockKeys, ...coverKeys, ...sheetKeys, "familyName", "givenName", "displayGiven"]);
      const m = readCastMember(v);
      if (m) expect(readCastMember(JSON.parse(JSON.stringify(m)))).toEqual(m);
      expect(readSuffixes(v).every((s) => typeof s === "string" && s !== "")).toBe(true);
      const c = readCover(v);
      expect(readCover(JSON.parse(JSON.stringify(c)))).toEqual(c);
      const sheet = readCastSheet(v);
      expect(readCastSheet(JSON.parse(JSON.stringify(sheet)))).toEqual(sheet);
      const page = readSheetPage(v);
      expect(page.columns.length).toBeGreaterThan(0);
      expect(page.borders.length).toBe(page.rows.length);
      const snippets = normalizeSnippets(v, "project");
      expect(normalizeSnippets(JSON.parse(JSON.stringify(snippets)), "project")).toEqual(snippets);
      const run = readRun(v);
      if (run) expect(readRun(JSON.parse(JSON.stringify(run)))).toEqual(run);
    }
  });

  it("local-storage readers take any stored text", () => {
    const r = prng(9);
    const keys = Object.values(settingKeys);
    for (let i = 0; i < ITER; i++) {
      const s = new MemoryStorage();
      for (const k of keys) {
        if (r.chance(0.7)) s.items.set(k, r.chance(0.8) ? JSON.stringify(jsonValue(r, 3, [...headerKeys, "zoom", "zoomAuto", "mode", "dir", "char", "snip", "columnChars"])) : str(r, 6));
      }
      const st = readStartupSettings(s);
      expect(Number.isFinite(st.zoom)).toBe(true);
      expect(st.autoSaveInterval).toBeGreaterThanOrEqual(0);
      expect(st.snippets.every((x, k) => x.scope === "app" && x.order === k)).toBe(true);
      expect(typeof loadLastWordOptions(s)).toBe("object");
      expect(Array.isArray(loadWordTemplates(s))).toBe(true);
    }
  });
});
