import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { readCompoundFile } from "./compoundFile";
import { cleanDocText, cp1252Char, readDocText } from "./docText";
import { decodeXmlEntities, readDocxText } from "./docxText";
import { buildCompoundFile, buildDoc, buildDocx, buildZip, docxParagraphs, type DocPiece } from "../testing/wordFiles";
import { readWordFile, readWordText, wordErrors } from "./wordReader";

const fixture = (name: string) => new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));
const scriptLines = new TextDecoder().decode(fixture("script.txt")).replace(/\n$/, "").split("\n");
const fails = (message: string) => new Error(message);

describe("files made by LibreOffice", () => {
  const richDocx = ["◯公園", "太郎「漢字だよ」", "", "前\t後", "一行目", "二行目", "左", "右", "& <終>"];
  const cases: [string, string[]][] = [
    ["script.docx", scriptLines],
    ["script-stored.docx", scriptLines],
    // Word ends its text with a paragraph mark, which gives a last empty line.
    ["script.doc", [...scriptLines, ""]],
    ["english.docx", ["INT. PARK - DAY", "Taro sits on a bench.", '"Good morning," he says - cafe prices: 5 euros.']],
    ["english.doc", ["INT. PARK - DAY", "Taro sits on a bench.", '"Good morning," he says - cafe prices: 5 euros.', ""]],
    ["rich.docx", richDocx],
    // In a .doc the ruby is a field whose instruction stays; a table row ends with one more mark.
    [
      "rich.doc",
      [
        "◯公園",
        '太郎「 EQ \\* jc3 \\* "Font:Noto Serif CJK SC" \\* hps12 \\o\\al(\\s\\up 10(かんじ),漢字)だよ」',
        "",
        "前\t後",
        "一行目",
        "二行目",
        "左",
        "右",
        "",
        "& <終>",
        "",
      ],
    ],
  ];
  it.each(cases)("%s reads as its lines", (name, lines) => {
    expect(readWordText(fixture(name)).split("\n")).toEqual(lines);
  });

  it("reads by content, whatever the name says", async () => {
    const files: Record<string, Uint8Array> = { "a.docx": fixture("script.doc"), "b.doc": fixture("script.docx") };
    const read = async (p: string) => files[p];
    expect(await readWordFile("a.docx", read)).toBe(scriptLines.join("\n") + "\n");
    expect(await readWordFile("b.doc", read)).toBe(scriptLines.join("\n"));
    // Bytes as the host answers them: a list of numbers.
    expect(await readWordFile("c.docx", async () => Array.from(fixture("script.docx")))).toBe(scriptLines.join("\n"));
  });

  it("passes the host's read failure on as it is", async () => {
    await expect(readWordFile("x.doc", () => Promise.reject("No such file or directory (os error 2)"))).rejects.toBe(
      "No such file or directory (os error 2)",
    );
  });
});

describe("readDocxText", () => {
  const cases: [string, string, string[]][] = [
    ["paragraphs", docxParagraphs(["◯公園", "太郎「おはよう」"]), ["◯公園", "太郎「おはよう」"]],
    [
      "ruby readings left out",
      '<w:p><w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="center"/></w:rubyPr><w:rt><w:r><w:t>かんじ</w:t></w:r></w:rt>' +
        "<w:rubyBase><w:r><w:t>漢字</w:t></w:r></w:rubyBase></w:ruby></w:r></w:p>",
      ["漢字"],
    ],
    ["empty paragraphs, plain and with attributes", '<w:p/><w:p w:rsidR="00AB12CD"/>' + docxParagraphs(["後"]) + "<w:p/>", ["", "", "後", ""]],
    [
      "tabs and breaks",
      '<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type="page"/><w:t>d</w:t></w:r></w:p>',
      ["a\tb", "c", "d"],
    ],
    [
      "a tab stop in the properties",
      '<w:p><w:pPr><w:tabs><w:tab w:val="right" w:pos="9000"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>',
      ["\tx"],
    ],
    [
      "elements that only look like paragraphs or text",
      '<w:p><w:pPr><w:pStyle w:val="a"/></w:pPr><w:proofErr w:type="spellStart"/><w:tbl/><w:r><w:t xml:space="preserve"> sp </w:t></w:r></w:p>',
      [" sp "],
    ],
    ["entities", docxParagraphs(["&amp;&#12354;&#x3042;&lt;&quot;&apos;&gt;", "&nbsp;&#X3042;&amp;lt;"]), ["&ああ<\"'>", "&nbsp;&#X3042;&lt;"]],
    ["a paragraph never closed", docxParagraphs(["a"]) + "<w:p><w:r><w:t>b</w:t></w:r>", ["a"]],
    [
      "a text box inside a paragraph",
      "<w:p><w:r><w:t>外</w:t><w:txbxContent><w:p><w:r><w:t>内</w:t></w:r></w:p></w:txbxContent><w:t>残り</w:t></w:r></w:p>" +
        docxParagraphs(["次"]),
      ["外内", "次"],
    ],
  ];
  it.each(cases)("%s", (_, body, lines) => {
    expect(readDocxText(buildDocx(body))).toBe(lines.join("\n"));
  });

  it("reads nothing before the body and nothing from a part without one", () => {
    const noBody = buildZip([{ name: "word/document.xml", data: "<w:document><w:p><w:r><w:t>x</w:t></w:r></w:p></w:document>" }]);
    expect(readDocxText(noBody)).toBe("");
  });

  it("drops a byte-order mark and replaces bytes that are not UTF-8", () => {
    const xml = Uint8Array.from([0xef, 0xbb, 0xbf, ...new TextEncoder().encode("<w:body><w:p><w:r><w:t>a"), 0xff, ...new TextEncoder().encode("</w:t></w:r></w:p>")]);
    expect(readDocxText(buildZip([{ name: "word/document.xml", data: xml }]))).toBe("a\ufffd");
  });

  it("fails without the main part, whose name is matched exactly", () => {
    const wrongCase = buildZip([{ name: "Word/Document.xml", data: "<w:body/>" }]);
    expect(() => readWordText(wrongCase)).toThrow(fails(wordErrors.noDocumentPart));
    expect(() => readWordText(new TextEncoder().encode("PK not an archive"))).toThrow(fails(wordErrors.noDocumentPart));
  });

  it("fails on a character reference beyond U+10FFFF", () => {
    expect(() => readDocxText(buildDocx(docxParagraphs(["&#x110000;"])))).toThrow(fails(wordErrors.damaged));
    expect(decodeXmlEntities("&#x10FFFF;")).toBe("\u{10ffff}");
  });
});

describe("readDocText", () => {
  // The example script: a paragraph mark, a cell mark, a field with its instruction, a line break, an 8-bit piece.
  const pieces: DocPiece[] = [
    { text: "シーン\r「台詞」\x07表\x13 PAGE \x14１\x15\x0b終" },
    { text: "abc\x93x\x94\x80", eightBit: true },
  ];
  const expected = "シーン\n「台詞」\n表 PAGE １\n終abc“x”€";

  it.each([
    ["512-byte sectors", {}],
    ["4096-byte sectors", { sectorShift: 12 as const }],
    ["the FAT listed in a DIFAT sector", { difatSector: true }],
    ["the 0Table stream", { flags: 0 }],
    ["property entries before the piece table", { properties: [0, 5, 300] }],
  ])("reads the example with %s", (_, options) => {
    expect(readDocText(buildDoc(pieces, options))).toBe(expected);
  });

  const errors: [string, Uint8Array, string][] = [
    ["no WordDocument stream", buildCompoundFile([{ name: "EncryptedPackage", data: new Uint8Array(5000) }]), wordErrors.noWordDocumentStream],
    ["a wrong identification", buildDoc(pieces, { ident: 0xa5dc }), wordErrors.notWord97],
    ["an encrypted document", buildDoc(pieces, { flags: 0x0300 }), wordErrors.encrypted],
    ["no table stream", buildDoc(pieces, { tableName: "0Table" }), wordErrors.noTableStream],
    ["no piece table", buildDoc(pieces, { clxMark: 3 }), wordErrors.noPieceTable],
    ["a UTF-16 piece beyond its stream", buildDoc(pieces, { positions: [0, 5000, 5007] }), wordErrors.damaged],
    ["positions running backwards", buildDoc(pieces, { positions: [10, 5, 12] }), wordErrors.damaged],
    ["an 8-byte file with the signature alone", Uint8Array.of(0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1), wordErrors.notWord],
    ["neither kind", new TextEncoder().encode("{\\rtf1 not a Word file}"), wordErrors.notWord],
  ];
  it.each(errors)("fails on %s", (_, bytes, message) => {
    expect(() => readWordText(bytes)).toThrow(fails(message));
  });

  it("skips the bytes of an 8-bit piece beyond its stream", () => {
    const doc = buildDoc([{ text: "ab", eightBit: true }], { positions: [0, 100_000] });
    // The rest of the 8,192-byte stream is zeros, which the cleaning removes; the 100,000 claimed give nothing more.
    expect(readDocText(doc)).toBe("ab");
    expect(readDocText(buildDoc([{ text: "ab", eightBit: true }, { text: "cd", eightBit: true }], { positions: [0, 2, 50_000] }))).toBe("abcd");
  });

  it("fails on a directory entry claiming more than the file holds, before allocating it", () => {
    const file = buildCompoundFile([{ name: "WordDocument", data: new Uint8Array(4096), size: 0x7fffffff }]);
    expect(() => readCompoundFile(file)).toThrow(fails(wordErrors.damaged));
    expect(() => readWordText(buildCompoundFile([{ name: "WordDocument", data: new Uint8Array(4096), size: 0xffffffff }]))).toThrow(
      fails(wordErrors.damaged),
    );
  });

  it("reads a stream whose chain loops up to the loop, with zeros after it", () => {
    const data = new Uint8Array(3 * 512 + 3000).map((_, i) => 1 + (i % 200));
    const file = buildCompoundFile([{ name: "Data", data, size: data.length + 1000 }], { loopStream: "Data" });
    const read = readCompoundFile(file).get("Data")!;
    expect(read.length).toBe(data.length + 1000);
    expect(Buffer.from(read.subarray(0, data.length)).equals(Buffer.from(data))).toBe(true);
    expect(read.subarray(data.length).every((b) => b === 0)).toBe(true);
  });

  it("cleans marks and field characters", () => {
    expect(cleanDocText("a\rb\x07c\x0cd\x0be\x01\x02\x05\x08\x13\x14\x15\x1e\x1f\0f")).toBe("a\nb\nc\nd\nef");
  });

  it.each([
    [0x41, "A"],
    [0x80, "€"],
    [0x81, "\u0081"],
    [0x8d, "\u008d"],
    [0x93, "“"],
    [0x9d, "\u009d"],
    [0x9f, "Ÿ"],
    [0xa0, "\u00a0"],
    [0xe9, "é"],
  ])("cp1252Char(%i) is %s", (byte, char) => {
    expect(cp1252Char(byte)).toBe(char);
  });
});
