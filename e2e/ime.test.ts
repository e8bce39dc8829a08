// Japanese input through WebKit's own composition path: the scripted test input method of the host
// (romaji to a hiragana preedit, Space converts, Enter commits, Escape cancels, F2 commits without an
// end, digits pass through) replays the ways compositions damage the manuscript, and the script
// must come out exactly as typed.
import { execFileSync } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Program } from "./harness";

let app: Program;

beforeAll(async () => {
  app = await Program.launch({ env: { QRL_IME: "scripted" } });
  await app.loadEditorBench();
});

afterAll(async () => {
  await app?.close();
});

// WebDriver's keys skip the input method; X key events go through it as a writer's do.
const NAMED = new Set(["Return", "Escape", "F2", "space", "BackSpace", "Up", "Down", "Left", "Right"]);
let windowId = "";

/** Presses X keys one by one: named keys ("Return", "space", "Escape", "F2") or the letters of a word. */
async function keys(...names: string[]): Promise<void> {
  if (!windowId) {
    windowId = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" }).trim().split("\n")[0];
    execFileSync("xdotool", ["windowfocus", "--sync", windowId]);
  }
  for (const group of names.join(" ").split(" sleep ")) {
    const list = group.split(" ").flatMap((n) => (NAMED.has(n) ? [n] : [...n]));
    execFileSync("xdotool", ["key", "--delay", "40", ...list]);
    await new Promise((r) => setTimeout(r, 300));
  }
}

async function set(lines: string[]): Promise<void> {
  await app.execute("window.__qrlIme.set(arguments[0])", lines);
}

/** The script once every repair window has closed. */
async function settled(): Promise<string[]> {
  await new Promise((r) => setTimeout(r, 400));
  return app.execute<string[]>("return window.__qrlIme.show()");
}

const cases: { name: string; start: string[]; keys: string[]; want: string[] }[] = [
  { name: "commit in an empty line between two lines", start: ["a:前", "a:|", "a:後"], keys: ["nihongo", "space", "Return"], want: ["a:前", "a:日本語|", "a:後"] },
  { name: "commit in an empty line right above a line", start: ["a:|", "a:ABC"], keys: ["kanji", "space", "Return"], want: ["a:漢字|", "a:ABC"] },
  { name: "commit in an empty scene heading", start: ["s[alpha]:|", "a:後"], keys: ["heya", "space", "Return"], want: ["s[alpha]:部屋|", "a:後"] },
  { name: "cancel in an empty scene heading", start: ["s[alpha]:|", "a:後"], keys: ["kanji", "Escape"], want: ["s[alpha]:|", "a:後"] },
  { name: "name typed into an empty speaker name beside a speech", start: ["a:前", "d:|/おはよう"], keys: ["tarou", "space", "Return"], want: ["a:前", "d:太郎|/おはよう"] },
  { name: "commit at the end of a speaker name", start: ["d:山|/はい", "d:/次"], keys: ["da", "Return"], want: ["d:山だ|/はい", "d:/次"] },
  { name: "commit without an end event, then more typing", start: ["a:|", "a:後"], keys: ["ka", "F2", "ki", "Return"], want: ["a:かき|", "a:後"] },
  { name: "a key passed through during a preedit", start: ["a:|"], keys: ["ka", "1", "Return"], want: ["a:か|"] },
  { name: "Enter a while after a commit starts a new line", start: ["a:|"], keys: ["nihongo", "space", "Return", "sleep", "Return"], want: ["a:日本語", "a:|"] },
  { name: "Enter right after a conversion's Enter starts a new line", start: ["a:|"], keys: ["nihongo", "space", "Return", "Return"], want: ["a:日本語", "a:|"] },
  { name: "text after a composition in a speaker name stays in the name", start: ["d:|/はい"], keys: ["hanako", "space", "Return", "ka", "Return"], want: ["d:花子か|/はい"] },
  { name: "composition in the middle of a line", start: ["a:あ|い"], keys: ["nihongo", "space", "Return"], want: ["a:あ日本語|い"] },
];

describe("the scripted input method in the real engine", () => {
  it.each(cases)("$name", async ({ start, keys: k, want }) => {
    await set(start);
    await keys(...k);
    expect(await settled()).toEqual(want);
  });

  it("reports a conversion's Enter as a composing key, never as a line break", async () => {
    await set(["a:|"]);
    await keys("kanji", "space", "Return");
    await settled();
    const log = await app.execute<string[]>("return window.__qrlIme.log");
    const events = log.map((l) => l.split(" ").slice(1, 3).join(" "));
    const end = events.indexOf('compositionend "漢字"');
    expect(end).toBeGreaterThan(0);
    expect(events.slice(0, end).filter((e) => e.startsWith("keydown")).at(-1)).toBe("keydown Unidentified");
    expect(events.some((e) => e.includes("insertParagraph"))).toBe(false);
  });

  // The engine may open the next composition at the line's start when a letter commits a
  // conversion and a new preedit follows a few ms later; the commit is moved back behind it.
  it("keeps a letter typed while a conversion shows after the conversion", async () => {
    await set(["a:|"]);
    await keys("kanji", "space", "hanako", "Return");
    expect(await settled()).toEqual(["a:漢字はなこ|"]);
  });
});
