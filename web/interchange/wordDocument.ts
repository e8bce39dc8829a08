// The Word export: the script as a WordprocessingML package (.docx) on A4 landscape pages with vertical text
// (columns from right to left), laid out on a character grid of the chosen lines per page and characters per line.
// Optional title-page and cast sections come first; only the body carries the header and the page-number footer.

import { type Block, type Run, type SceneVariant, decodeBody, numberScenes } from "../model/body";
import type { Cover, CoverPart } from "../model/records";
import { type WordExportOptions, defaultWordExportOptions, maxColumnChars, maxLineCount } from "./wordOptions";
import { type ZipEntry, writeZip } from "./zipWriter";

/** One run of a cast entry: text, an optional reading, and whether it is set horizontally (tate-chu-yoko). */
export interface CastRun {
  text: string;
  ruby?: string;
  tcy?: boolean;
}

/** The runs that describe one person in the cast section. */
export type CastLine = CastRun[];

/** Page size and margins in twips, shared by every section. */
export interface WordPageGeometry {
  pgW: number;
  pgH: number;
  mT: number;
  mR: number;
  mB: number;
  mL: number;
}

const pageWidthTwips = 16838;
const pageHeightTwips = 11906;
const bodyHalfPoints = 24;
const charCellTwips = 240;
const twipsPerPoint = 20;
const coverPointSize = 12;
const headerFooterTwips = 567;

const xmlDeclaration = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';
const wordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const relsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";
const officeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

const runFontsXml = '<w:rFonts w:ascii="Century" w:hAnsi="Century" w:eastAsia="ＭＳ 明朝"/>';
const tcyLayoutXml = '<w:eastAsianLayout w:id="1" w:vert="1" w:vertCompress="1"/>';
const fullWidthSpace = "\u3000";

// Characters XML 1.0 does not allow (C0 controls but tab, LF and CR; lone surrogates; U+FFFE and U+FFFF). A single
// one makes the whole part ill-formed, so they are dropped.
const forbiddenXmlChars = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const needsEscape = /[&<>"\u0000-\u0008\u000B\u000C\u000E-\u001F\uD800-\uDFFF\uFFFE\uFFFF]/;

/** Text made safe for element content and double-quoted attributes; the apostrophe is left as it is. */
export function escapeXml(text: string): string {
  if (!needsEscape.test(text)) return text;
  return text
    .replace(forbiddenXmlChars, "")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");
}

function sizeXml(halfPoints: number): string {
  return `<w:sz w:val="${halfPoints}"/><w:szCs w:val="${halfPoints}"/>`;
}

function spacingXml(spacing: number): string {
  return spacing !== 0 ? `<w:spacing w:val="${spacing}"/>` : "";
}

function textXml(text: string): string {
  return `<w:t xml:space="preserve">${escapeXml(text)}</w:t>`;
}

/** One 12-pt run, optionally in a character style, with extra character spacing and trailing properties. */
export function wordRun(text: string, { styleId, spacing = 0, extra = "" }: { styleId?: string; spacing?: number; extra?: string } = {}): string {
  const style = styleId !== undefined ? `<w:rStyle w:val="${styleId}"/>` : "";
  return `<w:r><w:rPr>${style}${runFontsXml}${spacingXml(spacing)}${sizeXml(bodyHalfPoints)}${extra}</w:rPr>${textXml(text)}</w:r>`;
}

/**
 * One run with a ruby reading set at half the base size. `leading` holds base-run properties that the schema places
 * before the spacing (bold, italic, strike-through, colour); `extra` those that follow the size.
 */
export function wordRubyRun(
  base: string,
  reading: string,
  halfPoints: number,
  { spacing = 0, extra = "", leading = "" }: { spacing?: number; extra?: string; leading?: string } = {},
): string {
  const rubySize = Math.max(2, Math.round(halfPoints / 2));
  return (
    '<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/>' +
    `<w:hps w:val="${rubySize}"/><w:hpsRaise w:val="${halfPoints}"/><w:hpsBaseText w:val="${halfPoints}"/>` +
    '<w:lid w:val="ja-JP"/></w:rubyPr>' +
    `<w:rt><w:r><w:rPr>${runFontsXml}${sizeXml(rubySize)}</w:rPr>${textXml(reading)}</w:r></w:rt>` +
    `<w:rubyBase><w:r><w:rPr>${runFontsXml}${leading}${spacingXml(spacing)}${sizeXml(halfPoints)}${extra}</w:rPr>` +
    `${textXml(base)}</w:r></w:rubyBase></w:ruby></w:r>`
  );
}

/** The indent of a paragraph, in characters of the given pitch; in vertical text `w:left` is measured from the top. */
export function wordIndent(first: number, rest: number, pitch: number): string {
  let xml = `<w:ind w:left="${rest * pitch}"`;
  if (first > rest) xml += ` w:firstLine="${(first - rest) * pitch}"`;
  else if (first < rest) xml += ` w:hanging="${(rest - first) * pitch}"`;
  return xml + "/>";
}

/** The runs of one script line; only ruby and tate-chu-yoko survive from its formatting. */
export function blockRuns(block: Block, spacing: number): string {
  if (!block.runs || block.runs.length === 0) return wordRun(block.text, { spacing });
  let xml = "";
  for (const run of block.runs) {
    const extra = run.marks?.includes("tcy") ? tcyLayoutXml : "";
    xml += run.ruby ? wordRubyRun(run.text, run.ruby, bodyHalfPoints, { spacing, extra }) : wordRun(run.text, { spacing, extra });
  }
  return xml;
}

/** One body paragraph. */
export function blockParagraph(block: Block, options: WordExportOptions, sceneLabel: string, pitch: number, spacing: number): string {
  let props: string;
  let content = "";
  switch (block.type) {
    case "scene":
      props = '<w:pStyle w:val="MozScene"/>' + wordIndent(options.sceneIndent1, options.sceneIndentRest, pitch);
      if (sceneLabel !== "") {
        content += options.sceneCircle
          ? wordRun("〇", { styleId: "SceneNum", spacing })
          : wordRun(sceneLabel, { styleId: "SceneNum", spacing, extra: tcyLayoutXml });
        content += wordRun(fullWidthSpace, { spacing });
      }
      content += blockRuns(block, spacing);
      break;
    case "dialog":
      props = wordIndent(options.dialogIndent1, options.dialogIndentRest, pitch);
      content = wordRun((block.character ?? "") + "「", { spacing }) + blockRuns(block, spacing) + wordRun("」", { spacing });
      break;
    default:
      props = wordIndent(options.actionIndent1, options.actionIndentRest, pitch);
      content = blockRuns(block, spacing);
  }
  return `<w:p><w:pPr>${props}</w:pPr>${content}</w:p>`;
}

function pageSizeXml(g: WordPageGeometry): string {
  return `<w:pgSz w:w="${g.pgW}" w:h="${g.pgH}" w:orient="landscape"/>`;
}

function pageMarginsXml(g: WordPageGeometry): string {
  return (
    `<w:pgMar w:top="${g.mT}" w:right="${g.mR}" w:bottom="${g.mB}" w:left="${g.mL}" ` +
    `w:header="${headerFooterTwips}" w:footer="${headerFooterTwips}" w:gutter="0"/>`
  );
}

function gridXml(linePitch: number): string {
  return `<w:textDirection w:val="tbRl"/><w:docGrid w:type="lines" w:linePitch="${linePitch}"/>`;
}

/**
 * A run colour as Word takes it: six hex digits ("#abc" widened). Word refuses any other value as damage, so a
 * colour in another CSS form (only hand-edited files hold one) is left out.
 */
export function wordColor(css: string): string | undefined {
  const hex = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(css.trim())?.[1];
  if (hex === undefined) return undefined;
  return hex.length === 3 ? hex.replace(/./g, "$&$&") : hex;
}

/** A title-page run at a fixed point size, with its formatting. */
export function coverRun(text: string, points: number, run?: Run): string {
  const halfPoints = Math.round(points * 2);
  const marks = run?.marks ?? [];
  // Kept in the schema's order of run properties (bold … colour before the size, underline and layout after it).
  let before = "";
  if (marks.includes("bold")) before += "<w:b/>";
  if (marks.includes("italic")) before += "<w:i/>";
  if (marks.includes("strike")) before += "<w:strike/>";
  const color = run?.color !== undefined ? wordColor(run.color) : undefined;
  if (color !== undefined) before += `<w:color w:val="${color}"/>`;
  let after = "";
  if (marks.includes("underline")) after += '<w:u w:val="single"/>';
  if (marks.includes("tcy")) after += tcyLayoutXml;
  if (run?.ruby) return wordRubyRun(text, run.ruby, halfPoints, { leading: before, extra: after });
  return `<w:r><w:rPr>${runFontsXml}${before}${sizeXml(halfPoints)}${after}</w:rPr>${textXml(text)}</w:r>`;
}

/** The length of a title-page line in code points, readings not counted. */
export function codePointLength(line: readonly Run[]): number {
  let n = 0;
  for (const run of line) for (const _ of run.text) n++;
  return n;
}

function coverFieldParagraphs(part: CoverPart, charsPerColumn: number): string {
  const longest = part.content.reduce((m, line) => Math.max(m, codePointLength(line)), 0);
  const padding = Math.max(0, charsPerColumn - longest);
  const lead = part.align === "bottom" ? padding : part.align === "center" ? Math.floor(padding / 2) : 0;
  const pad = lead > 0 ? coverRun(fullWidthSpace.repeat(lead), coverPointSize) : "";
  let xml = "";
  for (const line of part.content) {
    xml += "<w:p>" + pad;
    for (const run of line) xml += coverRun(run.text, coverPointSize, run);
    xml += "</w:p>";
  }
  return xml;
}

/** The title page: the three fields spread across the page, the title centred, on a 12-pt grid of its own. */
export function coverSection(cover: Cover, g: WordPageGeometry): string {
  const verticalRoom = g.pgH - g.mT - g.mB;
  const horizontalRoom = g.pgW - g.mL - g.mR;
  const cellHeight = (coverPointSize * twipsPerPoint * 105) / 100;
  const cellWidth = (coverPointSize * twipsPerPoint * 160) / 100;
  const charsPerColumn = Math.max(1, Math.floor(verticalRoom / cellHeight));
  const columns = Math.max(1, Math.floor(horizontalRoom / cellWidth));
  const r = cover.right.content.length;
  const t = cover.title.content.length;
  const l = cover.left.content.length;
  const titleStart = Math.floor((columns - t) / 2);
  const gapBefore = Math.max(0, titleStart - r);
  const gapAfter = Math.max(0, columns - l - (r + gapBefore + t));
  const linePitch = Math.max(1, Math.floor(horizontalRoom / (r + gapBefore + t + gapAfter + l + 1)));
  return (
    coverFieldParagraphs(cover.right, charsPerColumn) +
    "<w:p/>".repeat(gapBefore) +
    coverFieldParagraphs(cover.title, charsPerColumn) +
    "<w:p/>".repeat(gapAfter) +
    coverFieldParagraphs(cover.left, charsPerColumn) +
    `<w:p><w:pPr><w:sectPr>${pageSizeXml(g)}${pageMarginsXml(g)}${gridXml(linePitch)}</w:sectPr></w:pPr></w:p>`
  );
}

/** The cast pages: a heading, then one hanging paragraph per person, on the body's grid. */
export function castSection(castLines: readonly CastLine[], g: WordPageGeometry, pitch: number, spacing: number, linePitch: number): string {
  let xml = "<w:p><w:pPr></w:pPr>" + wordRun("【登場人物】", { spacing }) + "</w:p><w:p/>";
  const indent = wordIndent(0, 1, pitch);
  for (const line of castLines) {
    xml += `<w:p><w:pPr>${indent}</w:pPr>`;
    for (const run of line) {
      xml += run.ruby
        ? wordRubyRun(run.text, run.ruby, bodyHalfPoints, { spacing })
        : wordRun(run.text, { spacing, extra: run.tcy ? tcyLayoutXml : "" });
    }
    xml += "</w:p>";
  }
  return (
    xml +
    `<w:p><w:pPr><w:sectPr><w:type w:val="nextPage"/>${pageSizeXml(g)}${pageMarginsXml(g)}${gridXml(linePitch)}</w:sectPr></w:pPr></w:p>`
  );
}

function mmToTwips(mm: number): number {
  return Math.floor((mm * 1440) / 25.4 + 0.5);
}

function wholeNumber(value: unknown, fallback: number, min: number, max: number): number {
  const n = typeof value === "number" && Number.isFinite(value) ? Math.round(value) : fallback;
  return Math.min(max, Math.max(min, n));
}

/**
 * The options the writer lays out with: the defaults under whatever was given, numbers made whole and kept in their
 * ranges. Options edited in the dialog pass unchanged; a stored template missing a key or holding a bad value (only
 * altered storage gives one) would otherwise write NaN or divide by zero.
 */
export function wordLayoutOptions(options: Partial<WordExportOptions>): WordExportOptions {
  const d = defaultWordExportOptions;
  const o = options as Record<string, unknown>;
  const num = (key: keyof WordExportOptions, min = 0, max = Number.MAX_SAFE_INTEGER) => wholeNumber(o[key], d[key] as number, min, max);
  const flag = (key: keyof WordExportOptions) => (typeof o[key] === "boolean" ? (o[key] as boolean) : (d[key] as boolean));
  return {
    columnChars: num("columnChars", 1, maxColumnChars),
    lineCount: num("lineCount", 1, maxLineCount),
    actionIndent1: num("actionIndent1"),
    actionIndentRest: num("actionIndentRest"),
    dialogIndent1: num("dialogIndent1"),
    dialogIndentRest: num("dialogIndentRest"),
    sceneIndent1: num("sceneIndent1"),
    sceneIndentRest: num("sceneIndentRest"),
    sceneCircle: flag("sceneCircle"),
    footerPageNumber: flag("footerPageNumber"),
    headerTitle: flag("headerTitle"),
    headerScenes: flag("headerScenes"),
    marginTop: num("marginTop"),
    marginBottom: num("marginBottom"),
    marginLeft: num("marginLeft"),
    marginRight: num("marginRight"),
  };
}

/** The page grid: geometry in twips, the character pitch with its extra spacing, and the line pitch. */
export interface WordGrid {
  geometry: WordPageGeometry;
  pitch: number;
  spacing: number;
  linePitch: number;
}

/** Scales a pair of margins down together, each rounded down, when they leave less than `room`. */
function fitMargins(a: number, b: number, room: number): [number, number] {
  const sum = a + b;
  if (sum <= 0 || sum <= room) return [a, b];
  const fit = Math.max(0, room);
  return [Math.floor((a * fit) / sum), Math.floor((b * fit) / sum)];
}

/** The grid of the body pages for the options. */
export function wordGrid(options: WordExportOptions): WordGrid {
  const [top, bottom] = fitMargins(
    mmToTwips(options.marginTop),
    mmToTwips(options.marginBottom),
    pageHeightTwips - options.columnChars * charCellTwips,
  );
  const [left, right] = fitMargins(
    mmToTwips(options.marginLeft),
    mmToTwips(options.marginRight),
    pageWidthTwips - options.lineCount * charCellTwips,
  );
  const usableHeight = pageHeightTwips - top - bottom;
  const usableWidth = pageWidthTwips - left - right;
  const pitch = Math.max(charCellTwips, Math.floor(usableHeight / options.columnChars));
  // Halves round up; integer arithmetic keeps it exact.
  const linePitch = Math.floor((2 * usableWidth + options.lineCount) / (2 * options.lineCount));
  return {
    geometry: { pgW: pageWidthTwips, pgH: pageHeightTwips, mT: top, mR: right, mB: bottom, mL: left },
    pitch,
    spacing: pitch - charCellTwips,
    linePitch,
  };
}

function partText(lines: ReadonlyArray<string | false>): string {
  return [xmlDeclaration, ...lines.filter((l): l is string => l !== false)].join("\n");
}

const contentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

export function contentTypesXml(hasHeader: boolean, hasFooter: boolean): string {
  return partText([
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">',
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>',
    '<Default Extension="xml" ContentType="application/xml"/>',
    `<Override PartName="/word/document.xml" ContentType="${contentType}document.main+xml"/>`,
    `<Override PartName="/word/styles.xml" ContentType="${contentType}styles+xml"/>`,
    hasHeader && `<Override PartName="/word/header1.xml" ContentType="${contentType}header+xml"/>`,
    hasFooter && `<Override PartName="/word/footer1.xml" ContentType="${contentType}footer+xml"/>`,
    "</Types>",
  ]);
}

export const packageRelsXml = partText([
  `<Relationships xmlns="${relsNamespace}">`,
  `<Relationship Id="rId1" Type="${officeRel}/officeDocument" Target="word/document.xml"/>`,
  "</Relationships>",
]);

/** The document's relationships; the identifiers are fixed, so styles stay "rId3" whatever else is present. */
export function documentRelsXml(hasHeader: boolean, hasFooter: boolean): string {
  return partText([
    `<Relationships xmlns="${relsNamespace}">`,
    `<Relationship Id="rId3" Type="${officeRel}/styles" Target="styles.xml"/>`,
    hasHeader && `<Relationship Id="rId1" Type="${officeRel}/header" Target="header1.xml"/>`,
    hasFooter && `<Relationship Id="rId2" Type="${officeRel}/footer" Target="footer1.xml"/>`,
    "</Relationships>",
  ]);
}

export const stylesXml = partText([
  `<w:styles xmlns:w="${wordNamespace}">`,
  `<w:docDefaults><w:rPrDefault><w:rPr>${runFontsXml}${sizeXml(bodyHalfPoints)}</w:rPr></w:rPrDefault></w:docDefaults>`,
  '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>',
  '<w:style w:type="paragraph" w:styleId="MozScene"><w:name w:val="MozScene"/><w:basedOn w:val="Normal"/></w:style>',
  '<w:style w:type="character" w:styleId="SceneNum"><w:name w:val="SceneNum"/></w:style>',
  "</w:styles>",
]);

/** The title's right tab: 15000 twips, but never past the right margin, where the title would run off the page. */
export function headerTabTwips(options: WordExportOptions): number {
  const g = wordGrid(options).geometry;
  return Math.max(0, Math.min(15000, g.pgW - g.mL - g.mR));
}

/** The page header: the current scene number (the last "SceneNum" text on the page), a tab, the title. */
export function headerXml(title: string, options: WordExportOptions): string {
  let p = `<w:p><w:pPr><w:tabs><w:tab w:val="right" w:pos="${headerTabTwips(options)}"/></w:tabs></w:pPr>`;
  if (options.headerScenes) p += "<w:fldSimple w:instr=' STYLEREF SceneNum '>" + wordRun(" ") + "</w:fldSimple>";
  if (options.headerScenes && options.headerTitle) p += "<w:r><w:tab/></w:r>";
  if (options.headerTitle) p += wordRun(title);
  return partText([`<w:hdr xmlns:w="${wordNamespace}">`, p + "</w:p>", "</w:hdr>"]);
}

export function footerXml(): string {
  return partText([
    `<w:ftr xmlns:w="${wordNamespace}">`,
    '<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:fldSimple w:instr=" PAGE ">' + wordRun("1") + "</w:fldSimple></w:p>",
    "</w:ftr>",
  ]);
}

/** The text of word/document.xml. */
export function documentXml(text: string, options: WordExportOptions, cover?: Cover, castLines: readonly CastLine[] = []): string {
  const blocks = decodeBody(text);
  const variants: SceneVariant[] = [];
  for (const b of blocks) if (b.type === "scene") variants.push(b.variant ?? "normal");
  const labels = numberScenes(variants);
  const { geometry, pitch, spacing, linePitch } = wordGrid(options);

  const parts: string[] = [];
  if (cover) parts.push(coverSection(cover, geometry));
  if (castLines.length > 0) parts.push(castSection(castLines, geometry, pitch, spacing, linePitch));
  let scene = 0;
  for (const block of blocks) {
    const label = block.type === "scene" ? labels[scene++] : "";
    parts.push(blockParagraph(block, options, label, pitch, spacing));
  }

  const front = cover !== undefined || castLines.length > 0;
  const hasHeader = options.headerTitle || options.headerScenes;
  let sect = "<w:sectPr>";
  if (hasHeader) sect += '<w:headerReference w:type="default" r:id="rId1"/>';
  if (options.footerPageNumber) sect += '<w:footerReference w:type="default" r:id="rId2"/>';
  if (front) sect += '<w:type w:val="nextPage"/>';
  sect += pageSizeXml(geometry) + pageMarginsXml(geometry);
  if (front) sect += '<w:pgNumType w:start="1"/>';
  sect += gridXml(linePitch) + "</w:sectPr>";

  return [
    xmlDeclaration,
    `<w:document xmlns:w="${wordNamespace}" xmlns:r="${officeRel}">`,
    "<w:body>" + parts.join("") + sect + "</w:body>",
    "</w:document>",
  ].join("\n");
}

/** The parts of the package, in the order they are archived. */
export function wordDocumentParts(
  text: string,
  title: string,
  options: Partial<WordExportOptions>,
  cover?: Cover,
  castLines: readonly CastLine[] = [],
): ZipEntry[] {
  const o = wordLayoutOptions(options);
  const hasHeader = o.headerTitle || o.headerScenes;
  const hasFooter = o.footerPageNumber;
  const parts: ZipEntry[] = [
    { name: "[Content_Types].xml", data: contentTypesXml(hasHeader, hasFooter) },
    { name: "_rels/.rels", data: packageRelsXml },
    { name: "word/document.xml", data: documentXml(text, o, cover, castLines) },
    { name: "word/_rels/document.xml.rels", data: documentRelsXml(hasHeader, hasFooter) },
    { name: "word/styles.xml", data: stylesXml },
  ];
  if (hasHeader) parts.push({ name: "word/header1.xml", data: headerXml(title, o) });
  if (hasFooter) parts.push({ name: "word/footer1.xml", data: footerXml() });
  return parts;
}

/** The bytes of the .docx file for the body text, the title (for the header), the options, and the optional sections. */
export function buildWordDocument(
  text: string,
  title: string,
  options: Partial<WordExportOptions>,
  cover?: Cover,
  castLines: readonly CastLine[] = [],
): Uint8Array {
  return writeZip(wordDocumentParts(text, title, options, cover, castLines));
}
