import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { type Block, encodeBody } from "../model/body";
import { type Cover, type CoverPart, newDefaultCover } from "../model/records";
import { type CastLine, buildWordDocument, escapeXml, wordColor, wordDocumentParts, wordGrid, wordLayoutOptions } from "./wordDocument";
import { type WordExportOptions, defaultWordExportOptions } from "./wordOptions";

const F = '<w:rFonts w:ascii="Century" w:hAnsi="Century" w:eastAsia="ＭＳ 明朝"/>';
const SZ = '<w:sz w:val="24"/><w:szCs w:val="24"/>';
const TCY = '<w:eastAsianLayout w:id="1" w:vert="1" w:vertCompress="1"/>';

/** The run the writer makes, spelled out for expectations. */
function r(text: string, { style = "", spacing = 54, extra = "" } = {}): string {
  const s = style ? `<w:rStyle w:val="${style}"/>` : "";
  const sp = spacing ? `<w:spacing w:val="${spacing}"/>` : "";
  return `<w:r><w:rPr>${s}${F}${sp}${SZ}${extra}</w:rPr><w:t xml:space="preserve">${text}</w:t></w:r>`;
}

const scene = (text: string, variant?: Block["variant"]): Block => (variant ? { type: "scene", text, variant } : { type: "scene", text });
const action = (text: string): Block => ({ type: "action", text });
const dialog = (character: string, text: string): Block => ({ type: "dialog", text, character });

function parts(blocks: Block[], options: Partial<WordExportOptions> = {}, cover?: Cover, cast: CastLine[] = [], title = "題"): Map<string, string> {
  const list = wordDocumentParts(encodeBody(blocks), title, { ...defaultWordExportOptions, ...options }, cover, cast);
  return new Map(list.map((p) => [p.name, p.data]));
}

/** The children of w:body: each paragraph, then the final section properties. */
function bodyChildren(documentXml: string): string[] {
  const body = /<w:body>(.*)<\/w:body>/.exec(documentXml)![1];
  return body.match(/<w:p\/>|<w:p>.*?<\/w:p>|<w:sectPr>.*?<\/w:sectPr>$/g)!;
}

const paragraphs = (blocks: Block[], options: Partial<WordExportOptions> = {}) =>
  bodyChildren(parts(blocks, options).get("word/document.xml")!).slice(0, -1);

function coverPart(lines: string[], align: CoverPart["align"], fontSize = 12): CoverPart {
  return { content: lines.map((text) => [{ text }]), fontSize, align };
}

describe("body paragraphs", () => {
  const doc = parts([scene("公園"), action("朝。"), dialog("太郎", "おはよう")]).get("word/document.xml")!;
  const [sceneP, actionP, dialogP, sect] = bodyChildren(doc);

  it("writes each line type with its indent and runs at the default grid", () => {
    expect(actionP).toBe(
      '<w:p><w:pPr><w:ind w:left="882"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Century" w:hAnsi="Century" w:eastAsia="ＭＳ 明朝"/>' +
        '<w:spacing w:val="54"/><w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr><w:t xml:space="preserve">朝。</w:t></w:r></w:p>',
    );
    expect(sceneP).toBe(
      '<w:p><w:pPr><w:pStyle w:val="MozScene"/><w:ind w:left="294" w:hanging="294"/></w:pPr>' +
        r("1", { style: "SceneNum", extra: TCY }) + r("　") + r("公園") + "</w:p>",
    );
    expect(dialogP).toBe('<w:p><w:pPr><w:ind w:left="294" w:hanging="294"/></w:pPr>' + r("太郎「") + r("おはよう") + r("」") + "</w:p>");
  });

  it("ends with the body section: both references, no type, no restart, the line pitch", () => {
    expect(sect).toBe(
      '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:footerReference w:type="default" r:id="rId2"/>' +
        '<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>' +
        '<w:pgMar w:top="3969" w:right="2268" w:bottom="2041" w:left="2268" w:header="567" w:footer="567" w:gutter="0"/>' +
        '<w:textDirection w:val="tbRl"/><w:docGrid w:type="lines" w:linePitch="615"/></w:sectPr>',
    );
    expect(doc.split("\n")).toEqual([
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
      '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">',
      expect.stringMatching(/^<w:body>.*<\/w:body>$/),
      "</w:document>",
    ]);
  });

  it.each([
    ["numbers, letters and skips", {}, ["1", "1A", "", "2"], true],
    ["circles every numbered scene", { sceneCircle: true }, ["〇", "〇", "", "〇"], false],
  ])("scene numbers: %s", (_, options, labels, tcy) => {
    const ps = paragraphs([scene("a"), scene("b", "alpha"), scene("c", "skip"), scene("d", "normal-cross")], options);
    ps.forEach((p, i) => {
      const label = labels[i];
      const head = label === "" ? "" : r(label, { style: "SceneNum", extra: tcy ? TCY : "" }) + r("　");
      expect(p).toBe('<w:p><w:pPr><w:pStyle w:val="MozScene"/><w:ind w:left="294" w:hanging="294"/></w:pPr>' + head + r("abcd"[i]) + "</w:p>");
    });
  });

  it("writes the brackets of a dialogue line without speaker or speech", () => {
    const [p] = paragraphs([dialog("", "")]);
    expect(p).toBe('<w:p><w:pPr><w:ind w:left="294" w:hanging="294"/></w:pPr>' + r("「") + r("") + r("」") + "</w:p>");
  });

  it.each([
    [2, 2, '<w:ind w:left="588"/>'],
    [0, 0, '<w:ind w:left="0"/>'],
    [3, 1, '<w:ind w:left="294" w:firstLine="588"/>'],
    [1, 4, '<w:ind w:left="1176" w:hanging="882"/>'],
  ])("indent first %i rest %i", (first, rest, ind) => {
    const [p] = paragraphs([action("x")], { actionIndent1: first, actionIndentRest: rest });
    expect(p).toContain(`<w:pPr>${ind}</w:pPr>`);
  });

  it("writes ruby and tate-chu-yoko runs and drops the other formatting", () => {
    const block: Block = {
      type: "action",
      text: "東京12赤",
      runs: [{ text: "東京", ruby: "とうきょう", marks: ["tcy", "bold"] }, { text: "12", marks: ["tcy"] }, { text: "赤", color: "#ff0000", marks: ["italic"] }],
    };
    const [p] = paragraphs([block]);
    expect(p).toBe(
      '<w:p><w:pPr><w:ind w:left="882"/></w:pPr>' +
        '<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/><w:hps w:val="12"/><w:hpsRaise w:val="24"/>' +
        '<w:hpsBaseText w:val="24"/><w:lid w:val="ja-JP"/></w:rubyPr>' +
        `<w:rt><w:r><w:rPr>${F}<w:sz w:val="12"/><w:szCs w:val="12"/></w:rPr><w:t xml:space="preserve">とうきょう</w:t></w:r></w:rt>` +
        `<w:rubyBase><w:r><w:rPr>${F}<w:spacing w:val="54"/>${SZ}${TCY}</w:rPr><w:t xml:space="preserve">東京</w:t></w:r></w:rubyBase></w:ruby></w:r>` +
        r("12", { extra: TCY }) +
        r("赤") +
        "</w:p>",
    );
  });

  it("leaves out the spacing at 49 characters per line", () => {
    const o = wordLayoutOptions({ ...defaultWordExportOptions, columnChars: 49, marginTop: 2, marginBottom: 0 });
    expect(wordGrid(o).pitch).toBe(240);
    expect(paragraphs([action("朝")], o)[0]).not.toContain("w:spacing");
  });

  it("holds only the final section properties for an empty body", () => {
    expect(bodyChildren(parts([]).get("word/document.xml")!)).toEqual([expect.stringMatching(/^<w:sectPr>/)]);
  });
});

describe("page grid", () => {
  it.each([
    ["defaults", {}, [3969, 2268, 2041, 2268], 294, 615],
    // 30 characters leave 11906 − 7200 = 4706 twips: 3969 + 2041 scale down together, each rounded down.
    ["margins too deep", { columnChars: 30 }, [3107, 2268, 1598, 2268], 240, 615],
    // 49 characters leave 146 twips of the page height, 70 lines 38 of its width.
    ["49 characters", { columnChars: 49, marginTop: 10, marginBottom: 10 }, [73, 2268, 73, 2268], 240, 615],
    ["70 lines", { lineCount: 70, marginLeft: 5, marginRight: 5 }, [3969, 19, 2041, 19], 294, 240],
    // Only damaged storage gives these; the ranges of the dialog apply.
    ["no characters or lines", { columnChars: 0, lineCount: -4 }, [3969, 2268, 2041, 2268], 5896, 12302],
  ])("%s", (_, options, [t, right, b, l], pitch, linePitch) => {
    const grid = wordGrid(wordLayoutOptions({ ...defaultWordExportOptions, ...options }));
    expect(grid.geometry).toEqual({ pgW: 16838, pgH: 11906, mT: t, mR: right, mB: b, mL: l });
    expect(grid.pitch).toBe(pitch);
    expect(grid.spacing).toBe(pitch - 240);
    expect(grid.linePitch).toBe(linePitch);
  });

  it("lays stored options over the defaults and keeps numbers in range, so nothing reads NaN", () => {
    const stored = { columnChars: 0, lineCount: "20", marginTop: Number.NaN, sceneIndent1: -3, headerTitle: "yes" } as unknown as WordExportOptions;
    const o = wordLayoutOptions(stored);
    expect(o).toEqual({ ...defaultWordExportOptions, columnChars: 1, sceneIndent1: 0 });
    // A template stored before a key existed.
    const partial = wordDocumentParts(encodeBody([scene("a"), action("b")]), "t", { columnChars: 25 } as WordExportOptions);
    const xml = partial.map((p) => p.data).join("");
    expect(xml).not.toMatch(/NaN|undefined|Infinity/);
    // The missing indents come from the defaults (3 characters for action, at the 240-twip pitch of 25 characters).
    expect(xml).toContain('<w:ind w:left="720"/>');
  });
});

describe("title page and cast sections", () => {
  it("spreads three empty fields over the page and restarts the body's page numbers", () => {
    const children = bodyChildren(parts([action("朝")], {}, newDefaultCover()).get("word/document.xml")!);
    expect(children.slice(0, 32)).toEqual(Array(32).fill("<w:p/>"));
    expect(children[32]).toBe(
      '<w:p><w:pPr><w:sectPr><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>' +
        '<w:pgMar w:top="3969" w:right="2268" w:bottom="2041" w:left="2268" w:header="567" w:footer="567" w:gutter="0"/>' +
        '<w:textDirection w:val="tbRl"/><w:docGrid w:type="lines" w:linePitch="372"/></w:sectPr></w:pPr></w:p>',
    );
    const sect = children[children.length - 1];
    expect(sect).toContain('<w:footerReference w:type="default" r:id="rId2"/><w:type w:val="nextPage"/><w:pgSz');
    expect(sect).toContain('<w:pgNumType w:start="1"/><w:textDirection');
  });

  it("pads the fields by their alignment at 12 pt, whatever their own size", () => {
    const cover: Cover = {
      right: coverPart(["第一稿"], "top"),
      title: coverPart(["夜の駅", "前編"], "center", 40),
      left: coverPart(["山田"], "bottom"),
    };
    const children = bodyChildren(parts([], {}, cover).get("word/document.xml")!);
    const pad = (n: number) => `<w:r><w:rPr>${F}${SZ}</w:rPr><w:t xml:space="preserve">${"　".repeat(n)}</w:t></w:r>`;
    const run = (text: string) => `<w:r><w:rPr>${F}${SZ}</w:rPr><w:t xml:space="preserve">${text}</w:t></w:r>`;
    // 32 columns: the title (2 lines) starts at column 15, after the right field and 14 blank ones.
    expect(children).toEqual([
      "<w:p>" + run("第一稿") + "</w:p>",
      ...Array(14).fill("<w:p/>"),
      "<w:p>" + pad(10) + run("夜の駅") + "</w:p>",
      "<w:p>" + pad(10) + run("前編") + "</w:p>",
      ...Array(14).fill("<w:p/>"),
      "<w:p>" + pad(21) + run("山田") + "</w:p>",
      expect.stringContaining(`w:linePitch="${Math.floor(12302 / 33)}"`),
      expect.stringMatching(/^<w:sectPr>/),
    ]);
  });

  it("writes the formatting of title-page runs, colour and ruby included", () => {
    const cover = newDefaultCover();
    cover.title.content = [
      [
        { text: "夜", marks: ["bold", "italic", "underline", "strike"], color: "#1a2b3c" },
        { text: "駅", ruby: "えき", marks: ["bold"], color: "#a0c" },
        { text: "24", marks: ["tcy"] },
      ],
    ];
    const doc = parts([], {}, cover).get("word/document.xml")!;
    expect(doc).toContain(
      `<w:r><w:rPr>${F}<w:b/><w:i/><w:strike/><w:color w:val="1a2b3c"/>${SZ}<w:u w:val="single"/></w:rPr><w:t xml:space="preserve">夜</w:t></w:r>`,
    );
    expect(doc).toContain(`<w:rubyBase><w:r><w:rPr>${F}<w:b/><w:color w:val="aa00cc"/>${SZ}</w:rPr><w:t xml:space="preserve">駅</w:t>`);
    expect(doc).toContain(`<w:r><w:rPr>${F}${SZ}${TCY}</w:rPr><w:t xml:space="preserve">24</w:t></w:r>`);
  });

  it("puts the cast section first when there is no title page, ending on a new page", () => {
    const cast: CastLine[] = [
      [{ text: "山田", ruby: "やまだ" }, { text: "太郎" }, { text: "　" }, { text: "（" }, { text: "30", tcy: true }, { text: "歳" }, { text: "）" }],
      [{ text: "花子" }],
    ];
    const children = bodyChildren(parts([action("朝")], {}, undefined, cast).get("word/document.xml")!);
    expect(children[0]).toBe("<w:p><w:pPr></w:pPr>" + r("【登場人物】") + "</w:p>");
    expect(children[1]).toBe("<w:p/>");
    expect(children[2]).toMatch(/^<w:p><w:pPr><w:ind w:left="294" w:hanging="294"\/><\/w:pPr><w:r><w:ruby>/);
    expect(children[2]).toContain(`<w:rubyBase><w:r><w:rPr>${F}<w:spacing w:val="54"/>${SZ}</w:rPr><w:t xml:space="preserve">山田</w:t>`);
    expect(children[2]).toContain(r("太郎") + r("　") + r("（") + r("30", { extra: TCY }) + r("歳") + r("）") + "</w:p>");
    expect(children[3]).toBe('<w:p><w:pPr><w:ind w:left="294" w:hanging="294"/></w:pPr>' + r("花子") + "</w:p>");
    expect(children[4]).toMatch(/^<w:p><w:pPr><w:sectPr><w:type w:val="nextPage"\/><w:pgSz .*w:linePitch="615"\/><\/w:sectPr><\/w:pPr><\/w:p>$/);
    expect(children[5]).toContain("<w:p><w:pPr><w:ind w:left=\"882\"/>");
    expect(children[6]).toContain('<w:type w:val="nextPage"/>');
  });
});

describe("package parts", () => {
  it.each<[string, Partial<WordExportOptions>, string[]]>([
    ["header and footer", {}, ["word/header1.xml", "word/footer1.xml"]],
    ["footer only", { headerTitle: false, headerScenes: false }, ["word/footer1.xml"]],
    ["header only", { footerPageNumber: false }, ["word/header1.xml"]],
    ["neither", { headerTitle: false, headerScenes: false, footerPageNumber: false }, []],
  ])("%s", (_, options, extra) => {
    const p = parts([scene("a")], options);
    expect([...p.keys()]).toEqual(["[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels", "word/styles.xml", ...extra]);
    const hasHeader = extra.includes("word/header1.xml");
    const hasFooter = extra.includes("word/footer1.xml");
    expect(p.get("[Content_Types].xml")!.includes('PartName="/word/header1.xml"')).toBe(hasHeader);
    expect(p.get("[Content_Types].xml")!.includes('PartName="/word/footer1.xml"')).toBe(hasFooter);
    const rels = p.get("word/_rels/document.xml.rels")!;
    expect(rels).toContain('<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>');
    expect(rels.includes('Id="rId1"')).toBe(hasHeader);
    expect(rels.includes('Id="rId2"')).toBe(hasFooter);
    expect(rels.split("\n").length).toBe(4 + Number(hasHeader) + Number(hasFooter));
    const doc = p.get("word/document.xml")!;
    expect(doc.includes("w:headerReference")).toBe(hasHeader);
    expect(doc.includes("w:footerReference")).toBe(hasFooter);
  });

  it.each([
    ["title and scenes", {}, "A&B <1>'s", "<w:fldSimple w:instr=' STYLEREF SceneNum '>" + r(" ", { spacing: 0 }) + "</w:fldSimple><w:r><w:tab/></w:r>" + r("A&amp;B &lt;1&gt;'s", { spacing: 0 })],
    ["empty title after the tab", {}, "", "<w:fldSimple w:instr=' STYLEREF SceneNum '>" + r(" ", { spacing: 0 }) + "</w:fldSimple><w:r><w:tab/></w:r>" + r("", { spacing: 0 })],
    ["title only", { headerScenes: false }, "題", r("題", { spacing: 0 })],
    ["scenes only", { headerTitle: false }, "題", "<w:fldSimple w:instr=' STYLEREF SceneNum '>" + r(" ", { spacing: 0 }) + "</w:fldSimple>"],
  ])("header: %s", (_, options, title, content) => {
    // The default margins (40 mm each side) leave 16838 − 2 × 2268 twips for the header line.
    expect(parts([], options, undefined, [], title).get("word/header1.xml")).toBe(
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' +
        '<w:hdr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">\n' +
        '<w:p><w:pPr><w:tabs><w:tab w:val="right" w:pos="12302"/></w:tabs></w:pPr>' + content + "</w:p>\n" +
        "</w:hdr>",
    );
  });

  it.each([
    ["default margins: the right margin", {}, 12302],
    ["no side margins: 15000 twips", { marginLeft: 0, marginRight: 0 }, 15000],
    ["a wide left margin: the right margin", { marginLeft: 127, marginRight: 0 }, 16838 - 7200],
  ])("the header's title tab stays on the page (%s)", (_, options, tab) => {
    expect(parts([], options).get("word/header1.xml")).toContain(`<w:tab w:val="right" w:pos="${tab}"/>`);
  });

  it("writes the footer's page field and the fixed parts", () => {
    const p = parts([]);
    expect(p.get("word/footer1.xml")!.split("\n")[2]).toBe(
      '<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:fldSimple w:instr=" PAGE ">' + r("1", { spacing: 0 }) + "</w:fldSimple></w:p>",
    );
    expect(p.get("_rels/.rels")).toBe(
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">\n' +
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>\n</Relationships>',
    );
    expect(p.get("word/styles.xml")!.split("\n")[2]).toBe(`<w:docDefaults><w:rPrDefault><w:rPr>${F}${SZ}</w:rPr></w:rPrDefault></w:docDefaults>`);
  });
});

describe("wordColor", () => {
  it.each([
    ["#e02424", "e02424"],
    ["16A34A", "16A34A"],
    ["#abc", "aabbcc"],
    ["red", undefined],
    ["rgb(1, 2, 3)", undefined],
    ['#12345"', undefined],
  ])("%s", (css, want) => {
    expect(wordColor(css)).toBe(want);
  });
});

describe("escapeXml", () => {
  it.each([
    ["a&b<c>\"d\"'e'", "a&amp;b&lt;c&gt;&quot;d&quot;'e'"],
    ["tab\tline\nok", "tab\tline\nok"],
    ["bell\u0007nul\u0000vt\u000Bff\u000Cesc\u001B", "bellnulvtffesc"],
    ["lone\uD800 and \uDC00 but 𠮷 stays", "lone and  but 𠮷 stays"],
    ["\uFFFE\uFFFF\uFFFD", "\uFFFD"],
  ])("%j", (text, want) => {
    expect(escapeXml(text)).toBe(want);
  });
});

describe("the archive", () => {
  // Every part parsed by a real XML parser, and the archive's entries stored with matching CRCs.
  const inspect =
    "import sys,zipfile,xml.dom.minidom,json\n" +
    "z=zipfile.ZipFile(sys.argv[1])\n" +
    "assert z.testzip() is None\n" +
    "for i in z.infolist():\n" +
    "  assert i.compress_type==0\n" +
    "  xml.dom.minidom.parseString(z.read(i))\n" +
    "print(json.dumps([i.filename for i in z.infolist()]))\n";

  it.each([
    ["no header or footer", { headerTitle: false, headerScenes: false, footerPageNumber: false }, 5],
    ["footer only", { headerTitle: false, headerScenes: false }, 6],
    ["everything", {}, 7],
  ])("%s: well-formed stored entries", async (_, options, count) => {
    const { mkdtempSync, writeFileSync, rmSync } = await import("node:fs");
    const { tmpdir } = await import("node:os");
    const { join } = await import("node:path");
    const dir = mkdtempSync(join(tmpdir(), "qrl-docx-"));
    try {
      const cover = newDefaultCover();
      cover.title.content = [[{ text: "A&B <\u0001題>" }]];
      const body = [scene("公園\u0008"), action("朝\uD800。"), dialog("太<郎>", "\"おはよう\"")];
      const file = join(dir, "t.docx");
      writeFileSync(file, buildWordDocument(encodeBody(body), "題\u0000&", { ...defaultWordExportOptions, ...options }, cover, [[{ text: "\u001F人", ruby: "\uFFFFひと" }]]));
      const names = JSON.parse(execFileSync("python3", ["-c", inspect, file], { encoding: "utf8" })) as string[];
      expect(names.length).toBe(count);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
