// The body text of the live document after every change, re-encoding only the lines that changed.

import type { Node as PMNode } from "prosemirror-model";
import { encodeBlockLine } from "../model/body";
import { nodeToBlock } from "../manuscript/convert";

// Unchanged lines keep their node identity across transactions, so their written form is reused.
const lineCache = new WeakMap<PMNode, string>();

function lineText(line: PMNode): string {
  let text = lineCache.get(line);
  if (text === undefined) {
    text = encodeBlockLine(nodeToBlock(line));
    lineCache.set(line, text);
  }
  return text;
}

/** Lines per piece of text kept between calls, on average. */
const PIECE = 64;

// A piece ends after a line whose tag falls in the lowest 1/PIECE of the range. Tags go with the
// line nodes, so a line added or removed changes only its own piece: fixed runs of line numbers
// would all change after it, and a line split on page 1 would rebuild the whole script's text.
const tags = new WeakMap<PMNode, number>();
let nextTag = 0;

function endsPiece(line: PMNode): boolean {
  let tag = tags.get(line);
  if (tag === undefined) {
    // A multiplicative hash of a counter spreads the tags evenly and repeatably.
    tag = Math.imul(++nextTag, 0x9e3779b1) >>> 0;
    tags.set(line, tag);
  }
  return tag < 0x100000000 / PIECE;
}

/** Each piece's text, under its first line, with the lines it was made of. */
const pieces = new WeakMap<PMNode, { lines: PMNode[]; text: string }>();

function pieceText(lines: PMNode[]): string {
  const kept = pieces.get(lines[0]);
  if (kept && kept.lines.length === lines.length && kept.lines.every((line, i) => line === lines[i])) return kept.text;
  const text = lines.map(lineText).join("\n");
  pieces.set(lines[0], { lines, text });
  return text;
}

/**
 * The same text as `docToText`, at the cost of the changed lines only. The text is made of pieces
 * of lines kept from the calls before and joined by concatenation, which the engine keeps as a tree
 * of those pieces until something reads the characters: a keystroke in a long script then costs
 * one piece, not a copy of the whole script.
 */
export function bodyText(doc: PMNode): string {
  let text: string | null = null;
  let run: PMNode[] = [];
  const close = () => {
    const piece = pieceText(run);
    text = text === null ? piece : text + "\n" + piece;
    run = [];
  };
  doc.forEach((line) => {
    run.push(line);
    if (endsPiece(line)) close();
  });
  if (run.length) close();
  return text ?? "";
}
