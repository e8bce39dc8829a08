// Which people each scene brings together: the mentions of a name in a line and the scene groups of a script.

import { type Block, numberScenes } from "../model/body";

/** The people mentioned from one scene heading up to the next (or before the first heading). */
export interface SceneGroup {
  /** Number label and heading text; empty for the lines before the first heading. */
  label: string;
  /** 0-based ordinal of the heading among all headings; −1 for the lines before the first heading. */
  index: number;
  /** Names in order of first mention. */
  members: string[];
}

/**
 * Whether a line mentions a name: plain, case-sensitive substring of the speaker followed directly by the text,
 * so a name may match across the seam of the two.
 */
export function blockMentions(block: Block, name: string): boolean {
  return name !== "" && ((block.character ?? "") + block.text).includes(name);
}

/** The scene groups of a script in script order, each with the given names that it mentions. */
export function sceneGroups(blocks: readonly Block[], names: readonly string[]): SceneGroup[] {
  const numbers = numberScenes(blocks.filter((b) => b.type === "scene").map((b) => b.variant ?? "normal"));
  const groups: SceneGroup[] = [];
  let current: SceneGroup | null = null;
  let ordinal = 0;
  for (const block of blocks) {
    if (block.type === "scene") {
      const number = numbers[ordinal];
      current = { label: block.text ? `${number} ${block.text}` : number, index: ordinal, members: [] };
      groups.push(current);
      ordinal++;
    } else if (!current) {
      current = { label: "", index: -1, members: [] };
      groups.push(current);
    }
    for (const name of names) {
      if (!current.members.includes(name) && blockMentions(block, name)) current.members.push(name);
    }
  }
  return groups;
}
