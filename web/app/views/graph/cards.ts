// The details shown on a card while the pointer rests on a circle or a line.

import type { GraphEdge, GraphNode } from "../../../graph/graphModel";

export interface GraphCardRow {
  /** Empty for a row without label. */
  label: string;
  value: string;
}

export interface GraphCard {
  title: string;
  rows: GraphCardRow[];
}

/** The card of a person: full name, age and notes from the cast record when there are any, and the appearances. */
export function nodeCard(node: GraphNode, t: (key: string) => string): GraphCard {
  const rows: GraphCardRow[] = [];
  const c = node.char;
  if (c) {
    const full = [c.familyName, c.givenName].filter((s) => s !== "").join(" ");
    if (full !== "" && full !== node.name) rows.push({ label: t("氏名"), value: full });
    if (c.age !== "") rows.push({ label: t("年齢"), value: c.age });
    if (c.note !== "") rows.push({ label: t("設定"), value: c.note });
  }
  rows.push({ label: t("登場回数"), value: String(node.count) });
  if (!c) rows.push({ label: "", value: t("人物設定は未登録です") });
  return { title: node.name, rows };
}

/** The card of a line: the two names and the scenes they share, one per line. */
export function edgeCard(edge: GraphEdge): GraphCard {
  return { title: `${edge.a} ⇄ ${edge.b}`, rows: [{ label: "", value: edge.scenes.join("\n") }] };
}
