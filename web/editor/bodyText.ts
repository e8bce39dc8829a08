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

/** A run of lines, by index in the document it was made for, and their text. */
interface Piece {
  from: number;
  to: number;
  text: string;
}

// The last document's pieces. A new document shares its unchanged lines with it at both ends, so
// only the pieces between those runs are made again and the rest are only joined: an edit costs its
// piece and a walk over the pieces, not over every line of the script.
let last: { doc: PMNode; pieces: Piece[]; text: string } | null = null;

/**
 * The same text as `docToText`, at the cost of the changed lines only. The text is made of pieces
 * of lines kept from the calls before and joined by concatenation, which the engine keeps as a tree
 * of those pieces until something reads the characters: a keystroke in a long script then costs
 * one piece, not a copy of the whole script.
 */
export function bodyText(doc: PMNode): string {
  if (last?.doc === doc) return last.text;
  const n = doc.childCount;
  const pieces: Piece[] = [];
  const tail: Piece[] = [];
  let from = 0;
  let to = n;
  if (last) {
    const old = last.doc;
    const m = old.childCount;
    const common = Math.min(n, m);
    let same = 0;
    while (same < common && old.child(same) === doc.child(same)) same++;
    let sameEnd = 0;
    while (sameEnd < common - same && old.child(m - 1 - sameEnd) === doc.child(n - 1 - sameEnd)) sameEnd++;
    for (const p of last.pieces) {
      if (p.to <= same) {
        pieces.push(p);
        from = p.to;
      } else if (p.from >= m - sameEnd) tail.push({ from: p.from + n - m, to: p.to + n - m, text: p.text });
    }
    if (tail.length) to = tail[0].from;
  }
  let run: string[] = [];
  let runFrom = from;
  for (let i = from; i < to; i++) {
    const line = doc.child(i);
    run.push(lineText(line));
    // The run before a kept piece ends there, whether or not its last line would end one.
    if (endsPiece(line) || i === to - 1) {
      pieces.push({ from: runFrom, to: i + 1, text: run.join("\n") });
      run = [];
      runFrom = i + 1;
    }
  }
  pieces.push(...tail);
  let text: string | null = null;
  for (const p of pieces) text = text === null ? p.text : text + "\n" + p.text;
  last = { doc, pieces, text: text ?? "" };
  return last.text;
}
