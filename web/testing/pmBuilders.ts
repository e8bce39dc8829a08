// A compact notation for script documents in tests, so a case reads like the thing it tests:
// "a:text" action, "s:text" or "s[alpha]:text" scene, "d:name/speech" dialogue. In text, "|" marks
// the caret, "[" and "]" the ends of a selected range.

import type { Node as PMNode } from "prosemirror-model";
import { EditorState, type Plugin, TextSelection } from "prosemirror-state";
import type { DecorationSet } from "prosemirror-view";
import { ScreenplaySchema as schema } from "../manuscript/schema";

interface Marks {
  caret?: number;
  from?: number;
  to?: number;
}

function textNode(raw: string, base: number, marks: Marks) {
  let text = "";
  for (const ch of raw) {
    if (ch === "|") marks.caret = base + text.length;
    else if (ch === "[") marks.from = base + text.length;
    else if (ch === "]") marks.to = base + text.length;
    else text += ch;
  }
  return text ? schema.text(text) : null;
}

/** Builds a document and the selection written into it. */
export function build(lines: string[]): { doc: PMNode; caret?: number; from?: number; to?: number } {
  const marks: Marks = {};
  const nodes: PMNode[] = [];
  let pos = 0;
  for (const line of lines) {
    const m = /^([asd])(?:\[([a-z-]+)\])?:(.*)$/s.exec(line);
    if (!m) throw new Error(`bad line ${line}`);
    const [, kind, variant, body] = m;
    let node: PMNode;
    if (kind === "d") {
      const slash = body.indexOf("/");
      const nameRaw = body.slice(0, slash);
      const name = textNode(nameRaw, pos + 2, marks);
      const nameSize = (name?.text?.length ?? 0) + 2;
      const speech = textNode(body.slice(slash + 1), pos + 2 + nameSize, marks);
      node = schema.nodes.dialog.create(null, [
        schema.nodes.dialogCharacter.create(null, name),
        schema.nodes.dialogBody.create(null, speech),
      ]);
    } else {
      const content = textNode(body, pos + 1, marks);
      node = kind === "s" ? schema.nodes.scene.create({ variant: variant ?? "normal" }, content) : schema.nodes.action.create(null, content);
    }
    nodes.push(node);
    pos += node.nodeSize;
  }
  return { doc: schema.nodes.doc.create(null, nodes), ...marks };
}

/** An editor state over the notation, with its caret or range. */
export function stateOf(lines: string[], plugins: Plugin[] = []): EditorState {
  const b = build(lines);
  const state = EditorState.create({ doc: b.doc, plugins });
  if (b.from !== undefined && b.to !== undefined) {
    return state.apply(state.tr.setSelection(TextSelection.create(b.doc, b.from, b.to)));
  }
  if (b.caret !== undefined) return state.apply(state.tr.setSelection(TextSelection.create(b.doc, b.caret)));
  return state;
}

/** The notation of a document, with "|" at the caret (or "[" "]" around a range). */
export function show(state: EditorState): string[] {
  const { from, to, empty } = state.selection;
  const out: string[] = [];
  const put = (text: string, start: number) => {
    let s = "";
    for (let i = 0; i <= text.length; i++) {
      const p = start + i;
      if (empty && p === from) s += "|";
      if (!empty && p === from) s += "[";
      if (!empty && p === to) s += "]";
      if (i < text.length) s += text[i];
    }
    return s;
  };
  state.doc.forEach((line, offset) => {
    if (line.type.name === "dialog") {
      const name = line.child(0).textContent;
      out.push(`d:${put(name, offset + 2)}/${put(line.child(1).textContent, offset + 4 + name.length)}`);
    } else {
      const v = line.type.name === "scene" && line.attrs.variant !== "normal" ? `[${line.attrs.variant}]` : "";
      out.push(`${line.type.name === "scene" ? "s" : "a"}${v}:${put(line.textContent, offset + 1)}`);
    }
  });
  return out;
}

/**
 * A decoration set as sorted text lines, without widget keys (a widget that survives by mapping
 * keeps the key it was made with): "w<pos>:<kind>[:<fill|cells>]:<side>" or "n<from>-<to>:<attrs>".
 */
export function dumpDecorations(set: DecorationSet): string[] {
  return set
    .find()
    .map((d) => {
      const spec = d.spec as { kind?: string; fill?: number; cells?: number; side?: number; px?: number; fills?: number; sheets?: number };
      if (d.from === d.to && spec.kind) {
        const extra =
          spec.fill !== undefined
            ? `:${spec.fill}`
            : spec.cells !== undefined
              ? `:${spec.cells}`
              : spec.px !== undefined
                ? `:${spec.px}px+${spec.fills}cols+${spec.sheets}gaps`
                : "";
        return `w${d.from}:${spec.kind}${extra}:${spec.side}`;
      }
      const attrs = (d as unknown as { type: { attrs: Record<string, string> } }).type.attrs;
      return `n${d.from}-${d.to}:${Object.entries(attrs)
        .map(([k, v]) => `${k}=${v}`)
        .join(",")}`;
    })
    .sort((a, b) => {
      const pa = parseInt(a.slice(1), 10);
      const pb = parseInt(b.slice(1), 10);
      return pa - pb || (a < b ? -1 : a > b ? 1 : 0);
    });
}
