// One printed manuscript line: the editor's line classes, so the manuscript rules lay it out as on
// screen, with a forced break wherever the packer ended a column.

import type { ReactNode } from "react";
import { type Block, type Run, isCrossVariant, runTcyRanges } from "../model/body";
import { breakColumns, columnCapacity, defaultMetrics, nameCells, nameExtraCells } from "../manuscript/grid";
import { characterColors } from "../manuscript/derived";
import { nameSpacing } from "../manuscript/layout";
import { isSafeColor } from "../manuscript/color";

export type Highlights = readonly { name: string; color: string }[];

/** The node on a background of that colour, or the node itself. */
export function highlightSpan(node: ReactNode, colour: string | null | undefined, key?: string | number): ReactNode {
  if (!colour) return node;
  return (
    <span key={key} style={{ backgroundColor: colour }}>
      {node}
    </span>
  );
}

/** A piece of text with its run's marks, innermost first: tate-chu-yoko, bold, italic, underline, strike, colour, ruby. */
export function printRunPiece(run: Run, text: string, key?: string | number): ReactNode {
  const marks = run.marks ?? [];
  let node: ReactNode = text;
  if (marks.includes("tcy")) node = <span className="pm-tcy">{node}</span>;
  if (marks.includes("bold")) node = <strong>{node}</strong>;
  if (marks.includes("italic")) node = <em>{node}</em>;
  if (marks.includes("underline")) node = <u>{node}</u>;
  if (marks.includes("strike")) node = <s>{node}</s>;
  if (run.color && isSafeColor(run.color)) node = <span style={{ color: run.color.trim() }}>{node}</span>;
  if (run.ruby) {
    node = (
      <ruby>
        {node}
        <rt>{run.ruby}</rt>
      </ruby>
    );
  }
  return <span key={key}>{node}</span>;
}

/** The text pieces of a line, each column ended by a forced break where the breaker ends it. */
export function printLineText(
  text: string,
  runs: readonly Run[] | undefined,
  capacity: (col: number) => number,
  highlights: Highlights,
): ReactNode[] {
  if (text === "") return ["\u200b"];
  const breaks = new Set(breakColumns(text, capacity, runTcyRanges(runs)).filter((b) => b > 0 && b < text.length));
  const colours = characterColors(text, highlights);
  const list: readonly Run[] = runs && runs.length > 0 ? runs : [{ text }];
  const out: ReactNode[] = [];
  let pos = 0;
  for (const run of list) {
    const end = pos + run.text.length;
    let from = pos;
    for (let k = pos; k < end; k++) {
      const atBreak = breaks.has(k + 1);
      const colourChange = k + 1 < text.length && colours[k + 1] !== colours[k];
      if (!atBreak && !colourChange && k !== end - 1) continue;
      const key = out.length;
      out.push(highlightSpan(printRunPiece(run, text.slice(from, k + 1), key), colours[from], key));
      if (atBreak) {
        out.push(
          <span key={`b${k}`} className="pm-col-break">
            {"\n"}
          </span>,
        );
      }
      from = k + 1;
    }
    pos = end;
  }
  return out;
}

/** The speaker name spread over its cells by full-width fillers, each character with its highlight. */
export function printSpeakerName(name: string, highlights: Highlights): ReactNode[] {
  const chars = Array.from(name);
  const fillers = new Map(nameSpacing(chars.length, nameCells(name)).map((g) => [g.at, g.cells]));
  const colours = characterColors(name, highlights);
  const filler = (at: number) => {
    const n = fillers.get(at) ?? 0;
    return n > 0 ? <span className="pm-name-space">{"\u3000".repeat(n)}</span> : null;
  };
  const out: ReactNode[] = [];
  let offset = 0;
  chars.forEach((ch, f) => {
    out.push(
      <span key={f}>
        {filler(f)}
        {highlightSpan(ch, colours[offset])}
      </span>,
    );
    offset += ch.length;
  });
  const last = filler(chars.length);
  if (last) out.push(<span key="end">{last}</span>);
  return out;
}

/** The diagonal cross of a crossed-out scene heading. */
function SceneCross() {
  return (
    <span className="pm-scene-cross" aria-hidden="true">
      <svg viewBox="0 0 100 100" preserveAspectRatio="none">
        <line x1="0" y1="0" x2="100" y2="100" vectorEffect="non-scaling-stroke" />
        <line x1="100" y1="0" x2="0" y2="100" vectorEffect="non-scaling-stroke" />
      </svg>
    </span>
  );
}

export interface PrintLineProps {
  block: Block;
  /** The scene label of a scene line; "" when it has none. */
  sceneNumber?: string;
  highlights: Highlights;
  contBefore?: boolean;
  contAfter?: boolean;
}

export function PrintLine({ block, sceneNumber = "", highlights, contBefore = false, contAfter = false }: PrintLineProps) {
  if (block.type === "scene") {
    const v = block.variant ?? "normal";
    return (
      <div className={`pm-line pm-line--scene pm-scene--${v}`} data-scene-no={sceneNumber}>
        {isCrossVariant(v) ? <SceneCross /> : null}
        {printLineText(block.text, block.runs, columnCapacity("scene", defaultMetrics), highlights)}
      </div>
    );
  }
  if (block.type === "dialog") {
    const name = contBefore ? "" : (block.character ?? "");
    const reduce = contBefore ? 0 : nameExtraCells(name);
    return (
      <div className="pm-line pm-line--dialog" style={{ ["--name-cells" as string]: String(nameCells(name)) }}>
        <div className="pm-dialog-character">{printSpeakerName(name, highlights)}</div>
        <div className="pm-dialog-body" style={contBefore ? { textIndent: 0 } : undefined}>
          {contBefore ? null : <span className="pm-dialog-bracket">「</span>}
          {printLineText(block.text, block.runs, columnCapacity("dialog", defaultMetrics, reduce), highlights)}
          {contAfter ? null : <span className="pm-dialog-bracket">」</span>}
        </div>
      </div>
    );
  }
  return (
    <div className="pm-line pm-line--action">
      {printLineText(block.text, block.runs, columnCapacity("action", defaultMetrics), highlights)}
    </div>
  );
}
