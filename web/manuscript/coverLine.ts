// A title-page line as a document of its own: the schema of one line editor and the conversions
// between stored lines of runs and that document.

import { type DOMOutputSpec, type Fragment, type Mark, type Node as PMNode, Schema } from "prosemirror-model";
import { markNames, type MarkName, type Run } from "../model/body";
import { isSafeColor } from "./color";

/** One line editor's document: a single paragraph of text and hard breaks, with the script's marks. */
export const CoverLineSchema = new Schema({
  nodes: {
    doc: { content: "paragraph" },
    paragraph: {
      content: "(text | hard_break)*",
      toDOM: (): DOMOutputSpec => ["p", 0],
      parseDOM: [{ tag: "p" }],
    },
    hard_break: {
      inline: true,
      group: "inline",
      selectable: false,
      toDOM: (): DOMOutputSpec => ["br"],
      parseDOM: [{ tag: "br" }],
    },
    text: { group: "inline" },
  },
  marks: {
    bold: { toDOM: (): DOMOutputSpec => ["strong", 0], parseDOM: [{ tag: "strong" }, { tag: "b" }] },
    italic: { toDOM: (): DOMOutputSpec => ["em", 0], parseDOM: [{ tag: "em" }, { tag: "i" }] },
    underline: { toDOM: (): DOMOutputSpec => ["u", 0], parseDOM: [{ tag: "u" }] },
    strike: { toDOM: (): DOMOutputSpec => ["s", 0], parseDOM: [{ tag: "s" }, { tag: "del" }] },
    tcy: {
      inclusive: false,
      toDOM: (): DOMOutputSpec => ["span", { class: "pm-tcy" }, 0],
      parseDOM: [{ tag: "span.pm-tcy" }],
    },
    textColor: {
      attrs: { color: {} },
      toDOM: (mark): DOMOutputSpec => {
        const c = String(mark.attrs.color);
        return ["span", isSafeColor(c) ? { style: `color:${c.trim()}` } : {}, 0];
      },
      parseDOM: [{ style: "color", getAttrs: (value: string) => (isSafeColor(value) ? { color: value.trim() } : false) }],
    },
    ruby: {
      attrs: { text: {} },
      inclusive: false,
      // The reading is drawn, never edited: it sits outside the editable base.
      toDOM: (mark): DOMOutputSpec => ["ruby", ["span", 0], ["rt", { contenteditable: "false" }, String(mark.attrs.text)]],
    },
  },
});

const schema = CoverLineSchema;

/** The document marks of a stored run: its known mark names, then its colour, then its reading. */
export function coverRunMarks(run: Run): Mark[] {
  const marks: Mark[] = [];
  for (const name of run.marks ?? []) {
    const type = schema.marks[name];
    if (type) marks.push(type.create());
  }
  if (run.color) marks.push(schema.marks.textColor.create({ color: run.color }));
  if (run.ruby) marks.push(schema.marks.ruby.create({ text: run.ruby }));
  return marks;
}

/** One text node per run that has text. */
export function coverRunNodes(runs: readonly Run[]): PMNode[] {
  return runs.filter((r) => r.text !== "").map((r) => schema.text(r.text, coverRunMarks(r)));
}

/** The lines as one paragraph, a hard break between each two; no lines give one empty line. */
export function coverLinesToDoc(lines: readonly (readonly Run[])[]): PMNode {
  const inline: PMNode[] = [];
  lines.forEach((line, i) => {
    if (i > 0) inline.push(schema.nodes.hard_break.create());
    inline.push(...coverRunNodes(line));
  });
  return schema.nodes.doc.create(null, schema.nodes.paragraph.create(null, inline));
}

function nodeRun(node: PMNode): Run {
  const run: Run = { text: node.text ?? "" };
  const names = markNames.filter((m: MarkName) => node.marks.some((k) => k.type.name === m));
  if (names.length > 0) run.marks = names;
  const color = node.marks.find((k) => k.type === schema.marks.textColor);
  if (color) run.color = String(color.attrs.color);
  const ruby = node.marks.find((k) => k.type === schema.marks.ruby);
  if (ruby) run.ruby = String(ruby.attrs.text);
  return run;
}

/** The lines of a line document (hard breaks start lines); no lines at all when no run has text. */
export function coverDocToLines(doc: PMNode): Run[][] {
  const lines: Run[][] = [[]];
  const para = doc.firstChild;
  para?.forEach((node) => {
    if (node.type === schema.nodes.hard_break) lines.push([]);
    else if (node.isText && node.text) lines[lines.length - 1].push(nodeRun(node));
  });
  return lines.some((l) => l.length > 0) ? lines : [];
}

/** The first line of an inline fragment, or an empty line. */
export function fragmentToCoverLine(fragment: Fragment): Run[] {
  const doc = schema.nodes.doc.create(null, schema.nodes.paragraph.create(null, fragment));
  return coverDocToLines(doc)[0] ?? [];
}

/** What the line functions read of an editor state. */
export interface CoverLineStateLike {
  doc: PMNode;
  selection: { from: number };
}

/** The runs before and after the selection's start. */
export function splitCoverLineAtCursor(state: CoverLineStateLike): { before: Run[]; after: Run[] } {
  const para = state.doc.firstChild;
  if (!para) return { before: [], after: [] };
  const at = Math.max(0, Math.min(state.selection.from - 1, para.content.size));
  return {
    before: fragmentToCoverLine(para.content.cut(0, at)),
    after: fragmentToCoverLine(para.content.cut(at)),
  };
}

/** The runs of a line editor: the first line of its document. */
export function coverLineRuns(state: { doc: PMNode }): Run[] {
  return coverDocToLines(state.doc)[0] ?? [];
}

/** Where the caret goes when a line editor is created. */
export type CoverFocus = "start" | "end" | number;

/** One line of a field editor. */
export interface CoverLineItem {
  /** Unique within the field. */
  id: number;
  /** Raised when a split or merge replaces the content, which re-creates the line's editor. */
  ver: number;
  content: Run[];
  focus?: CoverFocus;
}

/** One item per line; one empty line when there are none. */
export function coverLineItems(lines: readonly (readonly Run[])[]): CoverLineItem[] {
  const src = lines.length > 0 ? lines : [[]];
  return src.map((line, i) => ({ id: i, ver: 0, content: [...line] }));
}

/** The number of UTF-16 code units in the runs, the unit of editor positions. */
export function runsTextLength(runs: readonly Run[]): number {
  return runs.reduce((n, r) => n + r.text.length, 0);
}

const sameRuns = (a: readonly Run[], b: readonly Run[]) => JSON.stringify(a) === JSON.stringify(b);

/**
 * A line split in two at the caret: the line keeps `before` (re-created only when that changes it)
 * and a new line `after` follows. The caret stays at the start when `before` is empty, else it goes
 * to the start of the new line. Null when there is no such line.
 */
export function splitCoverItems(items: readonly CoverLineItem[], id: number, before: Run[], after: Run[], newId: number): CoverLineItem[] | null {
  const i = items.findIndex((it) => it.id === id);
  if (i < 0) return null;
  const item = items[i];
  const caretStays = before.length === 0;
  const kept: CoverLineItem = sameRuns(before, item.content)
    ? item
    : { ...item, content: before, ver: item.ver + 1, focus: caretStays ? "start" : undefined };
  const added: CoverLineItem = { id: newId, ver: 0, content: after, focus: caretStays ? undefined : "start" };
  return [...items.slice(0, i), kept, added, ...items.slice(i + 1)];
}

/** A line joined to the one before it, the caret where that one's text ended; null for the first line. */
export function mergeCoverItems(items: readonly CoverLineItem[], id: number, runs: Run[]): CoverLineItem[] | null {
  const i = items.findIndex((it) => it.id === id);
  if (i <= 0) return null;
  const prev = items[i - 1];
  const joined: CoverLineItem = { ...prev, content: [...prev.content, ...runs], ver: prev.ver + 1, focus: runsTextLength(prev.content) };
  return [...items.slice(0, i - 1), joined, ...items.slice(i + 1)];
}
