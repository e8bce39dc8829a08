// The body text of the live document after every change, re-encoding only the lines that changed.

import type { Node as PMNode } from "prosemirror-model";
import { encodeBlockLine } from "../model/body";
import { nodeToBlock } from "./convert";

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

/** The same text as `docToText`, at the cost of the changed lines only. */
export function bodyText(doc: PMNode): string {
  const parts: string[] = [];
  doc.forEach((line) => parts.push(lineText(line)));
  return parts.join("\n");
}
