// Small scripts for the graph tests, written line by line: s(heading), a(action), d(speaker, speech).

import { type Block, encodeBody, type SceneVariant } from "../model/body";

export const s = (text: string, variant?: SceneVariant): Block => (variant ? { type: "scene", text, variant } : { type: "scene", text });
export const a = (text: string): Block => ({ type: "action", text });
export const d = (character: string, text: string): Block => ({ type: "dialog", text, character });

/** The stored body text of the lines. */
export const body = (...blocks: Block[]): string => encodeBody(blocks);
