// The text of an Office Open XML (.docx) document: its main part scanned as text, one line per paragraph.
// No XML parser: the elements read here are few and always written the same way by word processors.
import { wordErrors } from "./wordErrors";
import { zipReadEntry } from "./zipReader";

export const xmlNamedEntities: Readonly<Record<string, string>> = Object.freeze({
  lt: "<",
  gt: ">",
  amp: "&",
  quot: '"',
  apos: "'",
});

const reference = /&(?:([a-z]+)|#x([0-9a-fA-F]+)|#([0-9]+));/g;

/** Character references and the five named entities; anything else stays as written. One pass only. */
export function decodeXmlEntities(text: string): string {
  if (!text.includes("&")) return text;
  return text.replace(reference, (whole, name: string | undefined, hex: string | undefined, dec: string | undefined) => {
    if (name !== undefined) return Object.hasOwn(xmlNamedEntities, name) ? xmlNamedEntities[name] : whole;
    const code = hex !== undefined ? parseInt(hex, 16) : parseInt(dec!, 10);
    if (!(code <= 0x10ffff)) throw new Error(wordErrors.damaged);
    return String.fromCodePoint(code);
  });
}

const utf8 = new TextDecoder("utf-8");

function isSpace(c: number): boolean {
  return c === 0x20 || c === 0x09 || c === 0x0a || c === 0x0d;
}

/**
 * Where the tag starting at `at` with the given name (e.g. "<w:p") ends (the index after its ">"), or -1 when the
 * name is not followed by ">", "/>" or white space (so "<w:pPr>" is not "<w:p"), or the tag is never closed.
 */
function tagEnd(xml: string, at: number, name: string): number {
  const c = xml.charCodeAt(at + name.length);
  if (c === 0x3e) return at + name.length + 1;
  if (c === 0x2f || isSpace(c)) {
    const close = xml.indexOf(">", at + name.length);
    return close < 0 ? -1 : close + 1;
  }
  return -1;
}

/** The text of one paragraph's content: runs of text, tabs and breaks, ruby readings left out. */
function paragraphText(inner: string): string {
  let text = inner;
  if (text.includes("<w:rt>")) {
    let kept = "";
    let from = 0;
    for (;;) {
      const open = text.indexOf("<w:rt>", from);
      const close = open < 0 ? -1 : text.indexOf("</w:rt>", open);
      if (close < 0) break;
      kept += text.slice(from, open);
      from = close + "</w:rt>".length;
    }
    text = kept + text.slice(from);
  }
  let line = "";
  let at = text.indexOf("<w:");
  while (at >= 0) {
    let next = at + 3;
    if (text.startsWith("<w:tab", at)) {
      const end = tagEnd(text, at, "<w:tab");
      if (end >= 0) {
        if (text.charCodeAt(end - 2) === 0x2f) line += "\t";
        next = end;
      }
    } else if (text.startsWith("<w:br", at)) {
      const end = tagEnd(text, at, "<w:br");
      if (end >= 0) {
        if (text.charCodeAt(end - 2) === 0x2f) line += "\n";
        next = end;
      }
    } else if (text.startsWith("<w:t", at)) {
      const end = tagEnd(text, at, "<w:t");
      if (end >= 0) {
        next = end;
        if (text.charCodeAt(end - 2) !== 0x2f) {
          const close = text.indexOf("</w:t>", end);
          if (close < 0) break;
          line += decodeXmlEntities(text.slice(end, close));
          next = close + "</w:t>".length;
        }
      }
    }
    at = text.indexOf("<w:", next);
  }
  return line;
}

export function readDocxText(bytes: Uint8Array): string {
  const part = zipReadEntry(bytes, "word/document.xml");
  if (!part) throw new Error(wordErrors.noDocumentPart);
  const whole = utf8.decode(part);
  const body = whole.indexOf("<w:body");
  if (body < 0) return "";
  const xml = whole.slice(body);

  const lines: string[] = [];
  let at = xml.indexOf("<w:p");
  while (at >= 0) {
    const end = tagEnd(xml, at, "<w:p");
    if (end < 0) {
      at = xml.indexOf("<w:p", at + 4);
      continue;
    }
    if (xml.charCodeAt(end - 2) === 0x2f) {
      lines.push("");
      at = xml.indexOf("<w:p", end);
      continue;
    }
    const close = xml.indexOf("</w:p>", end);
    if (close < 0) break;
    lines.push(paragraphText(xml.slice(end, close)));
    at = xml.indexOf("<w:p", close + "</w:p>".length);
  }
  return lines.join("\n");
}
