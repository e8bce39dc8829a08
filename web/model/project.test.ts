import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type Block, decodeBody, encodeBody } from "./body";
import { addSheetPage, setCellNameGaps } from "./castSheet";
import {
  type Draft,
  type Project,
  cloneDraftForImport,
  createDraft,
  defaultDraftName,
  emptyDraftContent,
  newDraft,
  newProject,
  nextDraftName,
  parseDraftFile,
  parseLegacyDocument,
  parsePlainText,
  parseProject,
  serializeDraftFile,
  serializeProject,
  uniqueDraftName,
} from "./project";
import { fillCoverTitle, newCastMember, newDefaultCover } from "./records";

const NOW = 1_700_000_000_000;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

function draft(fields: Partial<Draft>): Draft {
  return { ...emptyDraftContent(), id: "d1", name: "初稿", created: 10, updated: 20, ...fields };
}

function project(fields: Partial<Project>): Project {
  const drafts = fields.drafts ?? [draft({})];
  return { title: "", author: "", activeId: drafts[0].id, snippets: [], drafts, ...fields };
}

describe("writing", () => {
  it("writes a new project as two lines", () => {
    const p = newProject();
    const id = p.drafts[0].id;
    expect(id).toMatch(/^d[0-9a-z]+-[0-9a-z]{6}$/);
    expect(serializeProject(p)).toBe(
      `{"proj":1,"title":"","active":"${id}"}\n` +
        `{"draft":1,"id":"${id}","name":"初稿","created":${NOW},"updated":${NOW},"characters":[]}\n`,
    );
  });

  it("writes every key in order, content keys only when set, and normalised body lines", () => {
    const cast = [{ ...newCastMember("山田"), age: "30" }];
    const cover = fillCoverTitle(newDefaultCover(), "題");
    const castSheet = setCellNameGaps(addSheetPage({ pages: [] }), 0, 0, 0, [1]);
    const body = [
      '{"type":"dialog","character":"太郎","text":"やあ","x":1}',
      "garbage",
      '{"type":"action","content":[{"text":"1","marks":["tcy"]}]}',
      '{"type":"dialog","text":"ん"}',
      '{"type":"dialog","text":"お","character":"花子"}',
    ].join("\n");
    const p = project({
      title: "題",
      author: "作者",
      snippets: [{ id: "s1", type: "action", text: "x", label: "", scope: "project", order: 3 }],
      drafts: [
        draft({ id: "a", body, cast, suffixes: ["（回想）"], cover, characterOrder: ["山田"], castSheet }),
        draft({ id: "b", name: "第2稿", created: 30, updated: 40 }),
      ],
      activeId: "b",
    });
    const lines = serializeProject(p).split("\n");
    expect(lines[0]).toBe(
      '{"proj":1,"title":"題","author":"作者","active":"b","snippets":[{"id":"s1","type":"action","text":"x","label":"","order":3}]}',
    );
    const header = JSON.parse(lines[1]);
    expect(Object.keys(header)).toEqual([
      "draft",
      "id",
      "name",
      "created",
      "updated",
      "characters",
      "cast",
      "suffixes",
      "cover",
      "characterOrder",
      "characterTable",
    ]);
    expect(header.characters).toEqual(["太郎", "花子"]);
    expect(header.cast[0]).toEqual(cast[0]);
    expect(header.cover.title).toEqual({ content: [[{ text: "題" }]], fontSize: 15, align: "center" });
    expect(header.characterTable.pages[0].nameGaps).toEqual({ "0,0": [1] });
    expect(header.characterTable.pages[1]).not.toHaveProperty("nameGaps");
    expect(lines.slice(2, 6)).toEqual([
      '{"type":"dialog","text":"やあ","character":"太郎"}',
      '{"type":"action","content":[{"text":"1","marks":["tcy"]}]}',
      '{"type":"dialog","text":"ん","character":""}',
      '{"type":"dialog","text":"お","character":"花子"}',
    ]);
    expect(lines[6]).toBe('{"draft":1,"id":"b","name":"第2稿","created":30,"updated":40,"characters":[]}');
    expect(lines[7]).toBe("");
    expect(lines).toHaveLength(8);
  });

  it("writes a draft file with its title header and one draft", () => {
    const d = draft({ body: '{"type":"action","text":"a"}' });
    expect(serializeDraftFile(d, "題")).toBe(
      '{"qrldraft":1,"title":"題"}\n' +
        '{"draft":1,"id":"d1","name":"初稿","created":10,"updated":20,"characters":[]}\n' +
        '{"type":"action","text":"a"}\n',
    );
  });
});

describe("reading projects", () => {
  it.each([["1"], ["2"], ['"yes"'], ["null"]])("takes any proj value (%s) as a project file", (v) => {
    const p = parseProject(`{"proj":${v},"title":"T"}\n{"draft":1,"id":"x","name":"N"}\n{"type":"action","text":"a"}`);
    expect(p.title).toBe("T");
    expect(p.drafts.map((d) => d.id)).toEqual(["x"]);
    expect(p.drafts[0].body).toBe('{"type":"action","text":"a"}');
  });

  it("makes the first draft active when active names no draft", () => {
    const text = '{"proj":1,"active":"zz"}\n{"draft":1,"id":"a"}\n{"draft":1,"id":"b"}\n';
    expect(parseProject(text).activeId).toBe("a");
    expect(parseProject(text.replace('"zz"', '"b"')).activeId).toBe("b");
  });

  it("fills missing names, ids and times", () => {
    const p = parseProject('{"proj":1}\n{"draft":1,"created":0,"updated":-5}\n{"draft":1,"name":"","id":"","created":"1"}\n');
    expect(p.drafts.map((d) => d.name)).toEqual(["初稿", "第2稿"]);
    expect(p.drafts[0].created).toBe(NOW);
    expect(p.drafts[0].updated).toBe(NOW);
    expect(p.drafts[1].created).toBe(NOW);
    expect(p.drafts[0].id).not.toBe(p.drafts[1].id);
    expect(p.title).toBe("");
    expect(p.author).toBe("");
  });

  it("gives a header without drafts one empty draft", () => {
    for (const text of ['{"proj":1}', '{"proj":1}\n', '{"proj":1}\n{"type":"action","text":"lost"}']) {
      const p = parseProject(text);
      expect(p.drafts).toHaveLength(1);
      expect(p.drafts[0].name).toBe("初稿");
      expect(p.drafts[0].body).toBe("");
      expect(p.activeId).toBe(p.drafts[0].id);
    }
  });

  it("reads project snippets with the project scope", () => {
    const p = parseProject('{"proj":1,"snippets":[{"id":"s","type":"scene","text":"x","order":2},{"type":"x"}]}');
    expect(p.snippets).toEqual([{ id: "s", type: "scene", text: "x", label: "", scope: "project", order: 2 }]);
  });

  it("normalises on a second write", () => {
    const text = [
      '\uFEFF{"proj":1,"title":"T","author":"","active":"a","junk":true}',
      '{"draft":1,"id":"a","name":"N","created":5,"updated":6,"characters":["stale"],"cast":["山田",""],"suffixes":["（Ｍ）","（回想）"],"unknown":1}',
      '{"type":"dialog","text":"a","character":"太郎"}',
      "broken line",
      '{"type":"scene","text":"s","variant":"normal"}',
      "",
    ].join("\r\n");
    const out = serializeProject(parseProject(text));
    expect(out).toBe(
      '{"proj":1,"title":"T","active":"a"}\n' +
        '{"draft":1,"id":"a","name":"N","created":5,"updated":6,"characters":["太郎"],' +
        '"cast":[{"familyName":"山田","givenName":"","displayGiven":false,"familyReading":"","givenReading":"","age":"","note":"","actor":""}],' +
        '"suffixes":["（回想）"]}\n' +
        '{"type":"dialog","text":"a","character":"太郎"}\n' +
        '{"type":"scene","text":"s"}\n',
    );
    expect(serializeProject(parseProject(out))).toBe(out);
  });

  it("joins the lines of a draft whose header no longer parses to the draft before it", () => {
    const text = [
      '{"proj":1}',
      '{"draft":1,"id":"a"}',
      '{"type":"action","text":"1"}',
      '{"draft":1,"id":"b"',
      '{"type":"action","text":"2"}',
    ].join("\n");
    const p = parseProject(text);
    expect(p.drafts.map((d) => d.id)).toEqual(["a"]);
    expect(decodeBody(p.drafts[0].body).map((b) => b.text)).toEqual(["1", "2"]);
  });

  it("takes a header key spelt with an escape as a draft header", () => {
    const p = parseProject('{"proj":1}\n{"\\u0064raft":1,"id":"a"}\n{"type":"action","text":"\\"draft\\""}');
    expect(p.drafts.map((d) => d.id)).toEqual(["a"]);
    expect(decodeBody(p.drafts[0].body)[0].text).toBe('"draft"');
  });

  it.each([
    ["a broken first line", '{"proj":1,\n{"draft":1}'],
    ["a first line without proj", '{"title":"x"}\n{"draft":1}'],
    ["a draft file", '{"qrldraft":1,"title":"x"}\n{"draft":1}'],
    ["a JSON array", '[{"proj":1}]'],
  ])("reads %s as a plain-text script", (_n, text) => {
    const p = parseProject(text);
    expect(p.drafts).toHaveLength(1);
    expect(decodeBody(p.drafts[0].body).map((b) => [b.type, b.text])).toEqual(text.split("\n").map((l) => ["action", l]));
  });

  it("opens an empty file as one draft holding one empty action line", () => {
    const p = parseProject("");
    expect(p.title).toBe("");
    expect(p.drafts).toHaveLength(1);
    expect(p.drafts[0].name).toBe("初稿");
    expect(p.drafts[0].body).toBe('{"type":"action","text":""}');
  });

  it("reads an older single-document file", () => {
    const text =
      '\uFEFF{"qrl":1,"title":"旧作","characters":["x"],"suffixes":["（回想）"],"cover":{"title":{"text":"旧作"}}}\n' +
      '{"type":"scene","text":"駅","variant":"alpha"}\n{"bad":1}';
    const p = parseProject(text);
    expect(p.title).toBe("旧作");
    expect(p.drafts[0].body).toBe('{"type":"scene","text":"駅","variant":"alpha"}');
    expect(p.drafts[0].suffixes).toEqual(["（回想）"]);
    expect(p.drafts[0].cover.title.content).toEqual([[{ text: "旧作" }]]);
    expect(parseLegacyDocument('{"qrl":1,"title":""}').title).toBeUndefined();
    expect(parseLegacyDocument('{"qrl":1}').body).toBe("");
  });

  it("removes only one byte-order mark", () => {
    expect(parseProject("\uFEFF\uFEFFhello").drafts[0].body).toBe('{"type":"action","text":"\uFEFFhello"}');
    expect(parseProject('\uFEFF{"proj":1,"title":"T"}').title).toBe("T");
  });
});

describe("plain text", () => {
  const cases: Array<[string, string, Block]> = [
    ["scene, trimmed", "◯ 駅前  ", { type: "scene", text: "駅前" }],
    ["lettered scene", "△駅前", { type: "scene", text: "駅前", variant: "alpha" }],
    ["extra circle", "〇駅前", { type: "scene", text: "駅前" }],
    ["mark alone", "■", { type: "scene", text: "", variant: "normal-cross" }],
    ["dialogue", "太郎「やあ」", { type: "dialog", text: "やあ", character: "太郎" }],
    ["dialogue, name kept untrimmed", " 太郎 「やあ」", { type: "dialog", text: "やあ", character: " 太郎 " }],
    ["empty brackets", "「」", { type: "action", text: "「」" }],
    ["no closing bracket", "太郎「やあ", { type: "action", text: "太郎「やあ" }],
    ["speech then more text", "「やあ」と言う", { type: "dialog", text: "やあ」と言う", character: "" }],
    ["empty", "", { type: "action", text: "" }],
    ["action untrimmed", "  走る ", { type: "action", text: "  走る " }],
    ["only one closing bracket removed", "A「B」」", { type: "dialog", text: "B」", character: "A" }],
  ];
  it.each(cases)("%s", (_n, line, block) => {
    expect(parsePlainText(line)).toEqual([block]);
  });

  it("gives one block per line, a final line feed a last empty action", () => {
    expect(parsePlainText("a\r\nb\n")).toEqual([
      { type: "action", text: "a" },
      { type: "action", text: "b" },
      { type: "action", text: "" },
    ]);
  });
});

describe("draft files", () => {
  it("reads the first draft and the title", () => {
    const text =
      '\uFEFF{"qrldraft":1,"title":"題"}\n{"draft":1,"id":"a","name":"A"}\n{"type":"action","text":"x"}\n{"draft":1,"id":"b"}\n';
    const f = parseDraftFile(text);
    expect(f?.title).toBe("題");
    expect(f?.draft.id).toBe("a");
    expect(f?.draft.body).toBe('{"type":"action","text":"x"}');
  });

  it.each([
    ["a project file", '{"proj":1}\n{"draft":1}'],
    ["no draft", '{"qrldraft":1}'],
    ["no draft after the header", '{"qrldraft":1}\n{"type":"action","text":"x"}'],
    ["plain text", "hello"],
    ["empty", ""],
  ])("reads %s as none", (_n, text) => {
    expect(parseDraftFile(text)).toBeUndefined();
  });

  it("takes a non-string title as empty", () => {
    expect(parseDraftFile('{"qrldraft":1,"title":3}\n{"draft":1}')?.title).toBe("");
  });

  it("round-trips a draft", () => {
    const d = draft({ body: '{"type":"dialog","text":"a","character":"b"}', suffixes: ["（回想）"] });
    expect(parseDraftFile(serializeDraftFile(d, "T"))).toEqual({ draft: d, title: "T" });
  });
});

describe("drafts", () => {
  it.each([
    [0, "初稿"],
    [1, "第2稿"],
    [9, "第10稿"],
  ])("default name %i is %s", (i, name) => {
    expect(defaultDraftName(i)).toBe(name);
  });

  it("names the next draft by count", () => {
    expect(nextDraftName([draft({}), draft({})])).toBe("第3稿");
  });

  it("makes names unique with the smallest free number", () => {
    const drafts = [{ name: "初稿" }, { name: "初稿 (2)" }, { name: "初稿 (4)" }];
    expect(uniqueDraftName(drafts, "初稿")).toBe("初稿 (3)");
    expect(uniqueDraftName(drafts, "第2稿")).toBe("第2稿");
  });

  it("copies only what the options ask for, deeply", () => {
    const src = draft({
      body: '{"type":"action","text":"a"}',
      cast: [newCastMember("A")],
      suffixes: ["（回想）"],
      characterOrder: ["A"],
      cover: fillCoverTitle(newDefaultCover(), "T"),
      castSheet: addSheetPage({ pages: [] }),
    });
    const all = createDraft("N", src, { body: true, chars: true, cover: true, castSheet: true });
    expect(all).toMatchObject({ name: "N", created: NOW, updated: NOW, body: src.body, suffixes: ["（回想）"] });
    expect(all.cast).toEqual(src.cast);
    expect(all.cast[0]).not.toBe(src.cast[0]);
    expect(all.cover).toEqual(src.cover);
    expect(all.cover).not.toBe(src.cover);
    expect(all.castSheet.pages).toHaveLength(2);
    const none = createDraft("N", src, { body: false, chars: false, cover: false, castSheet: false });
    const { id: _id, name: _name, created: _c, updated: _u, ...content } = none;
    expect(content).toEqual(emptyDraftContent());
  });

  it("clones an imported draft with a new id, a unique name and a fresh update time", () => {
    const d = draft({ id: "x", name: "初稿", created: 1, updated: 2, cast: [newCastMember("A")] });
    const c = cloneDraftForImport(d, [draft({ name: "初稿" })]);
    expect(c.id).not.toBe("x");
    expect(c.name).toBe("初稿 (2)");
    expect(c.created).toBe(1);
    expect(c.updated).toBe(NOW);
    expect(c.cast[0]).not.toBe(d.cast[0]);
  });

  it("builds a draft with the content given", () => {
    const d = newDraft({ ...emptyDraftContent(), body: encodeBody([{ type: "action", text: "a" }]) }, "N");
    expect(d).toMatchObject({ name: "N", created: NOW, updated: NOW, body: '{"type":"action","text":"a"}' });
  });
});
