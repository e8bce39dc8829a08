// Conversions between the store's body text (JSON Lines of blocks) and the script document.

import { Fragment, type Mark, type Node as PMNode, Slice } from "prosemirror-model";
import {
  type Block,
  type BlockType,
  decodeBody,
  encodeBody,
  type MarkName,
  markNames,
  type Run,
  type SceneVariant,
} from "../model/body";
import { parsePlainText } from "../model/project";
import { isSafeColor } from "./color";
import { ScreenplaySchema as schema } from "./schema";

/** The document marks of one run, in the run's order; the toolkit sorts them by rank. */
export function runMarks(run: Run): Mark[] {
  const marks: Mark[] = [];
  for (const name of run.marks ?? []) {
    if (markNames.includes(name)) marks.push(schema.marks[name].create());
  }
  // A colour that is not plainly a colour would reach a style attribute: it is dropped.
  if (run.color && isSafeColor(run.color)) marks.push(schema.marks.textColor.create({ color: run.color.trim() }));
  if (run.ruby) marks.push(schema.marks.ruby.create({ text: run.ruby }));
  return marks;
}

/** Text nodes of a line: one unmarked node for plain text, or one node per non-empty run. */
export function runsToNodes(text: string, runs?: readonly Run[]): PMNode[] {
  if (!runs) return text ? [schema.text(text)] : [];
  const out: PMNode[] = [];
  for (const run of runs) {
    if (run.text) out.push(schema.text(run.text, runMarks(run)));
  }
  return out;
}

/** The runs of a textblock, or undefined when nothing in it is formatted. */
export function textblockRuns(textblock: PMNode): Run[] | undefined {
  const runs: Run[] = [];
  let formatted = false;
  textblock.forEach((child) => {
    if (!child.isText || !child.text) return;
    const run: Run = { text: child.text };
    const names: MarkName[] = [];
    for (const mark of child.marks) {
      const name = mark.type.name;
      if (name === "textColor") run.color = String(mark.attrs.color);
      else if (name === "ruby") run.ruby = String(mark.attrs.text);
      else if ((markNames as readonly string[]).includes(name)) names.push(name as MarkName);
    }
    if (names.length) run.marks = names;
    if (names.length || run.color || run.ruby) formatted = true;
    runs.push(run);
  });
  return formatted ? runs : undefined;
}

/** The document node of one block. */
export function blockToNode(block: Block): PMNode {
  if (block.type === "scene") {
    return schema.nodes.scene.create({ variant: block.variant ?? "normal" }, runsToNodes(block.text, block.runs));
  }
  if (block.type === "dialog") {
    const name = block.character ?? "";
    return schema.nodes.dialog.create(null, [
      schema.nodes.dialogCharacter.create(null, name ? schema.text(name) : null),
      schema.nodes.dialogBody.create(null, runsToNodes(block.text, block.runs)),
    ]);
  }
  return schema.nodes.action.create(null, runsToNodes(block.text, block.runs));
}

/** The block of one line node. */
export function nodeToBlock(node: PMNode): Block {
  if (node.type.name === "dialog") {
    const speech = node.child(1);
    const block: Block = { type: "dialog", text: speech.textContent, character: node.child(0).textContent };
    const runs = textblockRuns(speech);
    if (runs) block.runs = runs;
    return block;
  }
  const type: BlockType = node.type.name === "scene" ? "scene" : "action";
  const block: Block = { type, text: node.textContent };
  const runs = textblockRuns(node);
  if (runs) block.runs = runs;
  if (type === "scene" && node.attrs.variant !== "normal") block.variant = node.attrs.variant as SceneVariant;
  return block;
}

/** The body text of a document. */
export function docToText(doc: PMNode): string {
  const blocks: Block[] = [];
  doc.forEach((line) => blocks.push(nodeToBlock(line)));
  return encodeBody(blocks);
}

/** The document of a body text; never empty. */
export function docFromText(text: string): PMNode {
  const blocks = decodeBody(text);
  const lines = blocks.length ? blocks.map(blockToNode) : [schema.nodes.action.create()];
  return schema.nodes.doc.create(null, lines);
}

/** The line type of a node name. */
export function currentLineType(nodeName: string): BlockType {
  if (nodeName === "scene") return "scene";
  if (nodeName.startsWith("dialog")) return "dialog";
  return "action";
}

/** Combining stroke overlays, as some sources write a dash, become the long dash. */
export function strokeToDash(text: string): string {
  return text.replace(/[\u0335\u0336]/g, "\u2014");
}

/**
 * The slice a paste of plain text inserts at a selection of line type `type`. With `parseMarkers`
 * scene marks and the name「speech」 form make scene headings and dialogue.
 */
export function sliceFromPlainText(text: string, type: BlockType, parseMarkers: boolean): Slice {
  const lines = strokeToDash(text.replace(/\r\n?/g, "\n")).split("\n");
  const blocks: Block[] = parseMarkers
    ? parsePlainText(lines.join("\n")).map((b) => (b.type === "action" ? { ...b, type } : b))
    : lines.map((line) => ({ type, text: line }));
  return sliceFromBlocks(blocks, type);
}

function sliceFromBlocks(blocks: Block[], type: BlockType): Slice {
  if (blocks.length === 0) return Slice.empty;
  for (const b of blocks) if (b.type === "dialog" && b.character === undefined) b.character = "";
  if (blocks.length === 1 && blocks[0].type === type) {
    const text = blocks[0].text;
    return text ? new Slice(Fragment.from(schema.text(text)), 0, 0) : Slice.empty;
  }
  const nodes = blocks.map(blockToNode);
  let openStart = 0;
  let openEnd = 0;
  if (blocks[0].type === type) {
    openStart = 1;
    if (type === "dialog") {
      // The first pasted speech continues the speech at the caret, keeping that line's speaker:
      // the slice opens into the speech, so the dialogue is not split in two.
      nodes[0] = schema.nodes.dialog.create(null, nodes[0].child(1));
      openStart = 2;
    }
  }
  if (blocks[blocks.length - 1].type === type) {
    // The rest of the line at the caret joins the last pasted line; for a dialogue it joins the
    // last pasted speech and so keeps a speaker.
    openEnd = type === "dialog" ? 2 : 1;
  }
  return new Slice(Fragment.fromArray(nodes), openStart, openEnd);
}
