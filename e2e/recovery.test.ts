// Auto-save and crash recovery in the real program: kills with SIGKILL, damaged records and a
// read-only data folder. The benchmark in bench/recovery.bench.ts runs the same with many more trials.
import { randomBytes } from "node:crypto";
import { describe, expect, it } from "vitest";
import { seededRandom } from "../web/testing/seededRandom";
import {
  canMount,
  killDuringWrites,
  readOnlyDataFolder,
  startOverDamagedRecord,
  typeKillRestore,
} from "./crash";
import { programsClosedAfterEach } from "./harness";

const TRIALS = Number(process.env.QRL_CRASH_TRIALS ?? 10);

describe("crash recovery", () => {
  it("brings back exactly the text of the last auto-save after a kill", async () => {
    const c = await typeKillRestore(TRIALS);
    console.log(`type, kill, restore: ${JSON.stringify(c)}`);
    expect(c.failures).toEqual([]);
    expect(c.offered).toBe(TRIALS);
    expect(c.exact).toBe(TRIALS);
  });

  it.each(["project", "recovery"] as const)("leaves the old or the new %s file whole when killed while writing 5 MB", async (kind) => {
    const o = await killDuringWrites(kind, TRIALS, seededRandom(kind === "project" ? 7 : 11));
    console.log(`kill during ${kind} write: ${JSON.stringify(o)}`);
    expect(o.partial).toBe(0);
    expect(o.absent).toBe(0);
    expect(o.old + o.new).toBe(TRIALS);
  });

  it.each([
    ["truncated", () => '{"path":null,"content":"{\\"proj\\":1,\\"title\\":\\"途中'],
    ["not JSON", () => "これは JSON ではない"],
    ["50 MB of junk", () => randomBytes(50 * 1024 * 1024)],
  ])("starts over a %s record without an offer and clears it at the next tick", async (name, make) => {
    const o = await startOverDamagedRecord(name, make());
    console.log(`damaged record: ${JSON.stringify(o)}`);
    expect(o).toMatchObject({ started: true, offered: false, keptAtStart: true, clearedByTick: true, editorWorks: true });
  });

  it.skipIf(!canMount)("keeps editing and saving elsewhere while the data folder is read-only", async () => {
    const o = await readOnlyDataFolder();
    console.log(`read-only data folder: ${JSON.stringify(o)}`);
    expect(o).toMatchObject({ recordWhileReadOnly: false, dialogs: 0, editorWorks: true, savedElsewhere: true, recoveredAfter: true });
    expect(o.slowestTypeMs).toBeLessThan(1000);
  });
});

describe("the about box's page files", () => {
  const launch = programsClosedAfterEach();

  it("serves the licence notices and the 256 × 256 icon", async () => {
    const app = await launch();
    const r = await app.executeAsync<{ packages: string[]; texts: number; icon: [number, number] }>(
      `const done = arguments[arguments.length - 1];
       (async () => {
         const notices = await (await fetch("/third-party-licenses.json")).json();
         const img = new Image();
         img.src = "/app-icon.png";
         await img.decode();
         return { packages: notices.packages.map((p) => p.source + ":" + p.name), texts: notices.texts.length, icon: [img.naturalWidth, img.naturalHeight] };
       })().then(done, (e) => done(String(e)));`,
    );
    expect(r.icon).toEqual([256, 256]);
    for (const name of ["npm:react", "npm:prosemirror-view", "npm:zustand", "debian:GTK", "debian:WebKitGTK", "debian:qpdf", "debian:nlohmann-json", "debian:brotli"])
      expect(r.packages).toContain(name);
    expect(r.texts).toBeGreaterThan(0);
  });
});
