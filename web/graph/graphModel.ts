// The relationship graph of a script: its people, how often each is mentioned, and which pairs share which scenes.

import { characterCounts } from "../manuscript/derived";
import { decodeBody } from "../model/body";
import { baseSpeakerName, type CastMember, castDisplayName } from "../model/records";
import { sceneGroups } from "./mentions";

/** One person of the graph. */
export interface GraphNode {
  /** As the character list shows it: the speaker name without suffix, or a cast member's display name. */
  name: string;
  /** Mentions in the script. */
  count: number;
  /** The cast member of this name, if any. */
  char: CastMember | null;
}

/** Two people who share at least one scene group. */
export interface GraphEdge {
  /** The two names, in member order of the first group they shared. */
  a: string;
  b: string;
  /** Labels of the shared groups, in script order. */
  scenes: string[];
  /** Indexes of the same groups, parallel to `scenes`. */
  sceneIndexes: number[];
}

export interface GraphModel {
  nodes: GraphNode[];
  /** In order of creation. */
  edges: GraphEdge[];
  /** Names that no edge touches, in node order. */
  isolated: string[];
  /** Group index to its member names. */
  peopleByScene: Map<number, string[]>;
}

/** The key of an unordered pair of names. */
export function pairKey(a: string, b: string): string {
  return a < b ? `${a}\u0000${b}` : `${b}\u0000${a}`;
}

/**
 * The graph of a body text (JSON Lines), the cast and the speaker suffixes (built-in ones included).
 * A cast member the script never mentions is an isolated node with count 0.
 */
export function buildCharacterGraph(text: string, cast: readonly CastMember[], suffixes: readonly string[]): GraphModel {
  const castNames = cast.map(castDisplayName).filter((n) => n !== "");
  const nodes: GraphNode[] = characterCounts(text, castNames, suffixes).map(({ name, count }) => ({
    name,
    count,
    char: cast.find((m) => baseSpeakerName(castDisplayName(m), suffixes) === name) ?? null,
  }));
  const groups = sceneGroups(
    decodeBody(text),
    nodes.map((n) => n.name),
  );
  const peopleByScene = new Map<number, string[]>();
  const edges: GraphEdge[] = [];
  const byPair = new Map<string, GraphEdge>();
  for (const group of groups) {
    peopleByScene.set(group.index, group.members);
    const m = group.members;
    for (let i = 0; i < m.length; i++) {
      for (let j = i + 1; j < m.length; j++) {
        const key = pairKey(m[i], m[j]);
        const known = byPair.get(key);
        if (known) {
          known.scenes.push(group.label);
          known.sceneIndexes.push(group.index);
        } else {
          const edge = { a: m[i], b: m[j], scenes: [group.label], sceneIndexes: [group.index] };
          byPair.set(key, edge);
          edges.push(edge);
        }
      }
    }
  }
  const joined = new Set<string>();
  for (const e of edges) joined.add(e.a).add(e.b);
  const isolated = nodes.filter((n) => !joined.has(n.name)).map((n) => n.name);
  return { nodes, edges, isolated, peopleByScene };
}
