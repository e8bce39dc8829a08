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

/** Lines per piece of text kept between calls. */
const PIECE = 64;

/** The lines and the text of each piece at the last call. */
let lastLines: PMNode[] = [];
let lastPieces: string[] = [];

/**
 * The same text as `docToText`, at the cost of the changed lines only. The text is made of pieces
 * of lines kept from the call before and joined by concatenation, which the engine keeps as a tree
 * of those pieces until something reads the characters: a keystroke in a long script then costs
 * one piece, not a copy of the whole script.
 */
export function bodyText(doc: PMNode): string {
  const lines: PMNode[] = [];
  doc.forEach((line) => lines.push(line));
  const pieces: string[] = [];
  for (let start = 0; start < lines.length; start += PIECE) {
    const end = Math.min(lines.length, start + PIECE);
    const p = start / PIECE;
    let same = p < lastPieces.length && Math.min(lastLines.length, start + PIECE) === end;
    for (let i = start; same && i < end; i++) same = lines[i] === lastLines[i];
    if (same) {
      pieces.push(lastPieces[p]);
      continue;
    }
    const parts: string[] = [];
    for (let i = start; i < end; i++) parts.push(lineText(lines[i]));
    pieces.push(parts.join("\n"));
  }
  lastLines = lines;
  lastPieces = pieces;
  let text = pieces[0] ?? "";
  for (let p = 1; p < pieces.length; p++) text = text + "\n" + pieces[p];
  return text;
}
