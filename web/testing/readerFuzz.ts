// Mutated inputs for the file readers: each reader must take anything without throwing, and what it reads
// must write out and read back to the same text (a stable round trip). Shared by the unit test's short pass
// and the long pass in bench/.
import { encodeBody } from "../model/body";
import { emptyDraftContent, newDraft, parseDraftFile, parseProject, serializeDraftFile, serializeProject } from "../model/project";
import { parseRecoveryRecord } from "../workflows/recovery";
import { seededRandom } from "./seededRandom";

export interface Reader {
  name: string;
  seeds: string[];
  /** Reads, writes and reads again; answers the two written texts, which must be equal. */
  roundTrip: (text: string) => [string, string] | undefined;
}

function seedProject(): string {
  const draft = newDraft(
    {
      ...emptyDraftContent(),
      body: encodeBody([
        { type: "scene", text: "駅前（夜）", variant: "alpha" },
        { type: "dialog", character: "花子", text: "雨だ。", runs: [{ text: "雨", marks: ["bold"], ruby: "あめ" }, { text: "だ。" }] },
      ]),
      castSheet: { pages: [{ columns: ["花子", null], rows: ["name", "age"], rowHeights: [4, 1], borders: [[{ top: true, right: true, bottom: false, left: true }, { top: true, right: true, bottom: false, left: true }], [{ top: false, right: true, bottom: true, left: true }, { top: false, right: true, bottom: true, left: true }]], indents: [[1, 1], [0, 0]], nameGaps: { "0,0": [1] } }] },
    },
    "初稿",
  );
  draft.created = 1;
  draft.updated = 2;
  return serializeProject({ title: "夜の駅", author: "山田", drafts: [draft], activeId: draft.id, snippets: [] });
}

export function readers(): Reader[] {
  const project = seedProject();
  const parsed = parseProject(project);
  const draftFile = serializeDraftFile(parsed.drafts[0], parsed.title);
  return [
    {
      name: "project",
      seeds: [project],
      roundTrip: (text) => {
        const once = serializeProject(parseProject(text));
        return [once, serializeProject(parseProject(once))];
      },
    },
    {
      name: "draft",
      seeds: [draftFile],
      roundTrip: (text) => {
        const file = parseDraftFile(text);
        if (!file) return undefined;
        const once = serializeDraftFile(file.draft, file.title);
        const again = parseDraftFile(once);
        return [once, again ? serializeDraftFile(again.draft, again.title) : ""];
      },
    },
    {
      name: "recovery",
      seeds: [JSON.stringify({ path: "/home/a/台本.qrlproj", content: project, savedAt: 3 })],
      roundTrip: (text) => {
        const record = parseRecoveryRecord(text);
        if (!record) return undefined;
        const once = JSON.stringify(record);
        return [once, JSON.stringify(parseRecoveryRecord(once))];
      },
    },
  ];
}

const pieces = ["{", "}", "[", "]", '"', ",", ":", "\n", "\\", "null", "-1", "1e999", "\uFEFF", "\u0000", "\ud800", "あ", '"pages":', '"drafts":'];

function mutate(rand: () => number, text: string): string {
  let out = text;
  for (let k = 1 + Math.floor(rand() * 4); k > 0; k--) {
    const at = Math.floor(rand() * (out.length + 1));
    const op = rand();
    if (op < 0.3) out = out.slice(0, at) + out.slice(at + 1 + Math.floor(rand() * 8));
    else if (op < 0.6) out = out.slice(0, at) + pieces[Math.floor(rand() * pieces.length)] + out.slice(at);
    else if (op < 0.8) out = out.slice(0, at) + String.fromCharCode(Math.floor(rand() * 0x3100)) + out.slice(at + 1);
    else {
      const from = Math.floor(rand() * out.length);
      out = out.slice(0, at) + out.slice(from, from + Math.floor(rand() * 40)) + out.slice(at);
    }
  }
  return out;
}

export interface FuzzOutcome {
  inputs: number;
  exceptions: string[];
  unstable: string[];
}

/** `count` seeded mutations of the reader's seeds; keeps the first few failing inputs of each kind. */
export function fuzzReader(reader: Reader, count: number, seed: number): FuzzOutcome {
  const rand = seededRandom(seed);
  const out: FuzzOutcome = { inputs: count, exceptions: [], unstable: [] };
  for (let i = 0; i < count; i++) {
    const text = mutate(rand, reader.seeds[i % reader.seeds.length]);
    try {
      const pair = reader.roundTrip(text);
      if (pair && pair[0] !== pair[1] && out.unstable.length < 5) out.unstable.push(text);
    } catch (e) {
      if (out.exceptions.length < 5) out.exceptions.push(`${String(e)}: ${JSON.stringify(text).slice(0, 200)}`);
    }
  }
  return out;
}
