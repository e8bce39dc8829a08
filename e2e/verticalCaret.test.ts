// Arrow keys in the real engine, in vertical writing from right to left: Up and Down by character,
// Left to the next column and Right to the previous one, across a page break inside a line, over
// ruby and tate-chu-yoko, and at the ends of lines and of the script.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { columnStarts } from "../web/manuscript/layout";
import { build } from "../web/testing/pmBuilders";
import { Program } from "./harness";

let app: Program;

beforeAll(async () => {
  app = await Program.launch();
  await app.loadEditorBench();
});

afterAll(async () => {
  await app?.close();
});

const KEY = { Up: "\uE013", Down: "\uE015", Left: "\uE012", Right: "\uE014" } as const;
type Key = keyof typeof KEY;

const fw = (n: number) => "あ".repeat(n);
const filler = (cols: number) => `a:${fw(23 * cols)}`;

interface Case {
  name: string;
  lines: string[];
  marks?: [number, number, string, string?][];
  /** Caret before the keys (document position). */
  at: number;
  keys: Key[];
  want: number;
}

const long = [filler(15), `a:${fw(56)}`];
const lc = columnStarts(build(long).doc, build(long).doc.child(0).nodeSize + 1)!;
const two = [`a:${fw(30)}`, "a:い"];
const tc = columnStarts(build(two).doc, 1)!;

const cases: Case[] = [
  { name: "Down moves one character along the column", lines: ["a:あいう"], at: 2, keys: ["Down"], want: 3 },
  { name: "Up moves one character back", lines: ["a:あいう"], at: 3, keys: ["Up"], want: 2 },
  { name: "Down at a line's end goes to the next line's start", lines: ["a:あい", "a:う"], at: 3, keys: ["Down"], want: 5 },
  { name: "Up at a line's start goes to the previous line's end", lines: ["a:あい", "a:う"], at: 5, keys: ["Up"], want: 3 },
  { name: "Down at the end of the script stays", lines: ["a:あい"], at: 3, keys: ["Down"], want: 3 },
  { name: "Up at the start of the script stays", lines: ["a:あい"], at: 1, keys: ["Up"], want: 1 },
  { name: "Down from a speaker name's end into the speech", lines: ["d:太郎/はい"], at: 4, keys: ["Down"], want: 6 },
  { name: "Left goes to the next column at the same height", lines: two, at: tc.colStarts[0] + 4, keys: ["Left"], want: tc.colStarts[1] + 4 },
  { name: "Right comes back to the previous column", lines: two, at: tc.colStarts[1] + 4, keys: ["Right"], want: tc.colStarts[0] + 4 },
  { name: "Left across a page break inside a line keeps the height", lines: long, at: lc.colStarts[1] + 5, keys: ["Left"], want: lc.colStarts[2] + 5 },
  { name: "Right back across the page break", lines: long, at: lc.colStarts[2] + 5, keys: ["Right"], want: lc.colStarts[1] + 5 },
  { name: "Left across the break onto a shorter column ends at its end", lines: long, at: lc.colStarts[1] + 20, keys: ["Left"], want: lc.contentEnd },
  { name: "Left in the script's last column steps one character", lines: ["a:あいう"], at: 2, keys: ["Left"], want: 3 },
  { name: "Down over a tate-chu-yoko pair goes character by character", lines: ["a:あ12い"], marks: [[2, 4, "tcy"]], at: 2, keys: ["Down", "Down", "Down"], want: 5 },
  { name: "Down over a word with ruby goes character by character", lines: ["a:あ漢字い"], marks: [[2, 4, "ruby", "かんじ"]], at: 2, keys: ["Down", "Down"], want: 4 },
];

describe("arrow keys in vertical writing", () => {
  it.each(cases)("$name", async ({ lines, marks, at, keys, want }) => {
    await app.execute("window.__qrlIme.set(arguments[0])", lines);
    for (const [from, to, name, reading] of marks ?? []) {
      await app.execute("window.__qrlIme.mark(...arguments)", from, to, name, reading);
    }
    await app.execute("window.__qrlIme.select(arguments[0])", at);
    for (const key of keys) await app.type(".ProseMirror", KEY[key]);
    const sel = await app.execute<{ anchor: number; head: number }>("return window.__qrlIme.selection()");
    expect(sel).toEqual({ anchor: want, head: want });
  });

  it("Shift-Down selects a character and Up collapses to the selection's start", async () => {
    await app.execute("window.__qrlIme.set(arguments[0])", ["a:あい|うえ"]);
    await app.type(".ProseMirror", "\uE008\uE015\uE015\uE008");
    expect(await app.execute("return window.__qrlIme.selection()")).toEqual({ anchor: 3, head: 5 });
    await app.type(".ProseMirror", KEY.Up);
    expect(await app.execute("return window.__qrlIme.selection()")).toEqual({ anchor: 3, head: 3 });
  });
});
