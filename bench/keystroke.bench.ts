// Keystrokes in the program against two bare editors in the same engine (a bare contenteditable and a bare
// ProseMirror, each in a bare host of our own), with the same text and fonts. Real X key events (XTest) go to
// each window in turn, all variants interleaved in one run so that the machine's load falls on all alike.
// Two timings per key: in the page, keydown event time to the painted frame after it; outside the page, the X
// key event to the first X damage on the window that can hold the key's frame. Prints figures beside the goals; fails only when the
// measurement itself is broken (a target that did not load, keys that went missing, text that did not land).
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { it } from "vitest";
import { Program, freshDir, programPath, waitFor } from "../e2e/harness";
import { decodeBody } from "../web/model/body";
import { sampleScript, summarize } from "../web/testing/editorBench";
import { sampleLines } from "../web/testing/keyBench";
import { BareHost, KeyProbe, bareHostPath, findWindow, keyProbePath, placeWindow, startWideDisplay } from "./keyTargets";

/** Keys per variant: full counts when run directly, fewer in CI (QRL_KEY_BENCH_KEYS). */
const KEYS = Math.max(10, Number(process.env.QRL_KEY_BENCH_KEYS ?? 200));
/** Keys typed into one target before the next target's turn. */
const CHUNK = 20;
const SIZES = [1, 20, 200, 400];
/** The caret goes this many characters into an action line; typing inserts there and Enter splits there. */
const OFFSET = 10;
const LETTERS = "abcdefghijklmnopqrstuvwxyz";
/** A damage missing for more keys than this share means the probe is not seeing the window. */
const MAX_MISSING = 0.05;


const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const pause = () => sleep(20 + Math.random() * 40);

type Pos = "page 1" | "mid-script";
type Kind = "char" | "Enter" | "Backspace";

interface Target {
  name: string;
  window: string;
  call<T>(expression: string): Promise<T>;
}

interface Samples {
  page: number[];
  x: number[];
  /** Keys that brought no damage within the probe's timeout. */
  missing: number;
}

/** Runs an expression of the page (a value or a promise) and answers its value; a rejection throws here. */
function caller(executeAsync: <R>(script: string) => Promise<R>): Target["call"] {
  return async <T>(expression: string) => {
    const r = await executeAsync<{ ok?: T; err?: string }>(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => ${expression}).then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e) }));`,
    );
    if (r.err !== undefined) throw new Error(`${expression}: ${r.err}`);
    return r.ok as T;
  };
}

/** The first action line at or after `from`: the same line in every target. */
function actionLine(pages: number, from: number): number {
  const blocks = decodeBody(sampleScript(pages));
  for (let i = Math.max(0, from); i < blocks.length; i++) if (blocks[i].type === "action" && blocks[i].text.length > OFFSET) return i;
  throw new Error(`no action line after ${from} in a ${pages}-page script`);
}

const fmt = (x: number) => (Number.isFinite(x) ? (x < 10 ? x.toFixed(1) : x.toFixed(0)) : "–");

class Run {
  private readonly data = new Map<string, Samples>();
  private lastWindow = "";

  constructor(private readonly probe: KeyProbe) {}

  samples(target: string, size: number, pos: Pos, kind: Kind): Samples {
    const key = `${target}|${size}|${pos}|${kind}`;
    let s = this.data.get(key);
    if (!s) this.data.set(key, (s = { page: [], x: [], missing: 0 }));
    return s;
  }

  /** Windows still drawing after the caret was put (their first keys may take that drawing for theirs). */
  busy = 0;

  /** Brings the target's window up and waits until it has drawn what the caret's move asked for. */
  private async focus(t: Target): Promise<void> {
    if (this.lastWindow !== t.window) await this.probe.watch(t.window);
    this.lastWindow = t.window;
    // A long script goes on drawing for seconds after the caret moves (lines filled in, tiles painted).
    if (!(await this.probe.settle(100, 10_000))) this.busy++;
  }

  private async press(keysym: string): Promise<number[] | null> {
    const d = await this.probe.key(keysym, 20);
    await pause();
    return d;
  }

  /** The page's timings of the last `n` keys; they come once each key's frame is painted. */
  private async pageTimes(t: Target, n: number, what: string): Promise<number[]> {
    const times: number[] = [];
    const end = Date.now() + 5_000;
    while (times.length < n && Date.now() < end) {
      times.push(...(await t.call<number[]>("window.__qrlKeyBench.takeKeyTimes()")));
      if (times.length < n) await sleep(50);
    }
    if (times.length !== n) throw new Error(`${what}: ${n} keys pressed, ${times.length} seen by the page`);
    return times;
  }

  /**
   * Takes the key's damage: the first one no sooner than the page's own frame after the key (ms from keydown,
   * at or below the time from the X event; the page's clock keeps whole ms), since a window may be drawing
   * something else when the key comes; when nothing drew after that, the first damage.
   */
  private record(into: Samples, page: number, damages: number[] | null): void {
    into.page.push(page);
    if (damages === null) into.missing++;
    else into.x.push(damages.find((d) => d >= page - 1) ?? damages[0]);
  }

  /** Types `n` letters at the caret put in `line`, then checks they landed there in the document. */
  async typeChars(t: Target, size: number, pos: Pos, line: number, n: number): Promise<void> {
    const into = this.samples(t.name, size, pos, "char");
    const before = await t.call<string>(`window.__qrlKeyBench.lineText(${line})`);
    await t.call(`window.__qrlKeyBench.caret(${line}, ${OFFSET})`);
    await t.call("window.__qrlKeyBench.takeKeyTimes()");
    await this.focus(t);
    let typed = "";
    const xs: Array<number[] | null> = [];
    for (let i = 0; i < n; i++) {
      const ch = LETTERS[Math.floor(Math.random() * LETTERS.length)];
      typed += ch;
      xs.push(await this.press(ch));
    }
    const times = await this.pageTimes(t, n, `${t.name}, ${size} pages, ${pos}`);
    times.forEach((ms, i) => this.record(into, ms, xs[i]));
    const want = before.slice(0, OFFSET) + typed + before.slice(OFFSET);
    await waitFor(
      `${t.name}, ${size} pages, ${pos}: typed "${typed}" in line ${line}`,
      async () => (await t.call<string>(`window.__qrlKeyBench.lineText(${line})`)) === want,
      5_000,
    );
  }

  /** Enter then Backspace, `pairs` times, at the caret put in `line`: splits the line and joins it again. */
  async splitAndJoin(t: Target, size: number, pos: Pos, line: number, pairs: number): Promise<void> {
    const enter = this.samples(t.name, size, pos, "Enter");
    const back = this.samples(t.name, size, pos, "Backspace");
    const before = await t.call<string>(`window.__qrlKeyBench.lineText(${line})`);
    const lines = await t.call<number>("window.__qrlKeyBench.lineCount()");
    await t.call(`window.__qrlKeyBench.caret(${line}, ${OFFSET})`);
    await t.call("window.__qrlKeyBench.takeKeyTimes()");
    await this.focus(t);
    const what = `${t.name}, ${size} pages, ${pos}`;
    for (let i = 0; i < pairs; i++) {
      const xEnter = await this.press("Return");
      const [tEnter] = await this.pageTimes(t, 1, `${what}, Enter`);
      this.record(enter, tEnter, xEnter);
      if (i === 0) {
        const split = await t.call<string>(`window.__qrlKeyBench.lineText(${line})`);
        if (split !== before.slice(0, OFFSET)) throw new Error(`${what}: Enter did not split line ${line} ("${split}")`);
      }
      const xBack = await this.press("BackSpace");
      const [tBack] = await this.pageTimes(t, 1, `${what}, Backspace`);
      this.record(back, tBack, xBack);
    }
    const after = await t.call<string>(`window.__qrlKeyBench.lineText(${line})`);
    const count = await t.call<number>("window.__qrlKeyBench.lineCount()");
    if (after !== before || count !== lines)
      throw new Error(`${t.name}, ${size} pages, ${pos}: Enter and Backspace did not give line ${line} back (${count} lines, "${after}")`);
  }

  totals(target: string): { keys: number; missing: number } {
    let keys = 0, missing = 0;
    for (const [key, s] of this.data) {
      if (!key.startsWith(`${target}|`)) continue;
      keys += s.page.length;
      missing += s.missing;
    }
    return { keys, missing };
  }

  /** Every variant with too few samples or too many keys without a damage. */
  broken(expected: Array<[string, number, Pos, Kind]>): string[] {
    const out: string[] = [];
    for (const [t, size, pos, kind] of expected) {
      const s = this.samples(t, size, pos, kind);
      const n = s.page.length;
      if (n < KEYS) out.push(`${t} ${size} pages ${pos} ${kind}: ${n} of ${KEYS} keys timed in the page`);
      if (s.missing > MAX_MISSING * Math.max(1, n)) out.push(`${t} ${size} pages ${pos} ${kind}: ${s.missing} keys without a damage`);
      if (s.x.length === 0) out.push(`${t} ${size} pages ${pos} ${kind}: no damage at all`);
    }
    return out;
  }
}

function report(run: Run, names: string[]): string {
  const out: string[] = [];
  const cell = (xs: number[]) => {
    const s = summarize(xs);
    return `${fmt(s.median)} / ${fmt(s.p99)}`;
  };
  const stat = (t: string, size: number, pos: Pos, kind: Kind, which: "page" | "x") => summarize(run.samples(t, size, pos, kind)[which]);
  const goal = (label: string, value: number, limit: number) =>
    `  ${label}: ${value.toFixed(2)} (goal <= ${limit}) ${value <= limit ? "met" : "NOT met"}`;
  const [, pm, ...programs] = names;
  for (const [which, title] of [
    ["page", "in the page: keydown event -> painted frame"],
    ["x", "outside the page: X key event -> X damage on the window with the key's frame"],
  ] as const) {
    for (const pos of ["page 1", "mid-script"] as const) {
      out.push(`keystroke ${title}, typing on ${pos}, median / p99 ms (${KEYS} keys per cell)`);
      out.push(`| | ${SIZES.map((s) => `${s} page${s > 1 ? "s" : ""}`).join(" | ")} |`);
      out.push(`|---|${SIZES.map(() => "---").join("|")}|`);
      for (const t of names) out.push(`| ${t} | ${SIZES.map((s) => cell(run.samples(t, s, pos, "char")[which])).join(" | ")} |`);
      out.push("");
    }
  }
  for (const [which, title] of [
    ["x", "outside the page (X key -> damage)"],
    ["page", "in the page (keydown -> frame)"],
  ] as const) {
    out.push(`goals, ${title}:`);
    for (const program of programs)
      for (const pos of ["page 1", "mid-script"] as const) {
        const p = stat(program, 200, pos, "char", which);
        const b = stat(pm, 200, pos, "char", which);
        out.push(goal(`${program} / bare ProseMirror at 200 pages, ${pos}, median`, p.median / b.median, 1.2));
        out.push(goal(`${program} / bare ProseMirror at 200 pages, ${pos}, p99`, p.p99 / b.p99, 1.5));
      }
    for (const pos of ["page 1", "mid-script"] as const)
      for (const t of names) out.push(goal(`400 / 20 pages, ${t}, ${pos}, median`, stat(t, 400, pos, "char", which).median / stat(t, 20, pos, "char", which).median, 1.2));
    for (const program of [pm, ...programs])
      for (const pos of ["page 1", "mid-script"] as const) {
        const typed = stat(program, 200, pos, "char", which).median;
        for (const kind of ["Enter", "Backspace"] as const) {
          const s = stat(program, 200, pos, kind, which);
          out.push(goal(`${kind} (${kind === "Enter" ? "split" : "join"} a line) / typed character, ${program} at 200 pages, ${pos} (${fmt(s.median)} / ${fmt(s.p99)} ms), median`, s.median / typed, 1.5));
        }
      }
    out.push("");
  }
  out.push(`damage probe (${run.busy} turns began with the window still drawing after 10 s):`);
  for (const t of names) {
    const q = run.totals(t);
    out.push(`  ${t}: ${q.keys} keys, ${q.missing} without a damage within 1.5 s`);
  }
  return out.join("\n");
}

it("keystrokes: the program against bare editors in the same engine", { timeout: 60 * 60_000 }, async () => {
  const missing = [programPath, bareHostPath, keyProbePath].filter((p) => !existsSync(p));
  if (missing.length || !process.env.DISPLAY) {
    console.log(`keystroke bench skipped: ${missing.length ? `not built: ${missing.join(", ")}` : "no display"}`);
    return;
  }
  // Every target alike: no caret blink (a blink would be taken for the key's drawing).
  const config = freshDir("qrl-key-bench-");
  mkdirSync(join(config, "gtk-3.0"));
  writeFileSync(join(config, "gtk-3.0", "settings.ini"), "[Settings]\ngtk-cursor-blink = false\n");

  const closing: Array<() => unknown> = [];
  try {
    // The windows side by side on a screen of their own, each of the program's usual size. A baseline
    // build (QRL_BASELINE_PROGRAM) gets a fourth window and is typed into like the program.
    const baseline = process.env.QRL_BASELINE_PROGRAM;
    const [W, H] = [1920, 1080];
    const screen = await startWideDisplay((baseline ? 4 : 3) * (W + 20), H + 40);
    closing.push(() => screen.close());
    const display = screen.display;
    const env = { XDG_CONFIG_HOME: config, DISPLAY: display };
    const app = await Program.launch({ env });
    closing.push(() => app.close());
    await app.loadEditorBench();
    const programWindow = await findWindow("Quorlin Writer", display);
    placeWindow(programWindow, 2 * (W + 20), 0, display, [W, H]);
    const size = await waitFor("the program's window at its size", async () => {
      const s = await app.execute<[number, number]>("return [window.innerWidth, window.innerHeight]");
      return s[0] === W ? s : undefined;
    });
    const bare = async (page: string, title: string, x: number): Promise<Target> => {
      const host = await BareHost.launch({ page, title, width: size[0], height: size[1], env });
      closing.push(() => host.close());
      const window = await findWindow(`^${title}$`, display);
      placeWindow(window, x, 0, display);
      return { name: page.startsWith("bare-content") ? "bare contenteditable" : "bare ProseMirror", window, call: caller((s) => host.executeAsync(s)) };
    };
    const targets: Target[] = [
      await bare("bare-contenteditable.html", "qrl-key-bench-contenteditable", 0),
      await bare("bare-prosemirror.html", "qrl-key-bench-prosemirror", W + 20),
      { name: "the program", window: programWindow, call: caller((s) => app.executeAsync(s)) },
    ];
    if (baseline) {
      // A session bus of its own: the program is one instance per bus, and a second start would
      // only hand its window to the first.
      const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], { stdio: ["ignore", "pipe", "inherit"] });
      closing.push(() => bus.kill());
      const address = await new Promise<string>((resolve, reject) => {
        bus.stdout.once("data", (d: Buffer) => resolve(d.toString().trim()));
        bus.once("error", reject);
      });
      const other = await Program.launch({ env: { ...env, DBUS_SESSION_BUS_ADDRESS: address }, program: baseline });
      closing.push(() => other.close());
      await other.loadEditorBench();
      const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8", env: { ...process.env, DISPLAY: display } })
        .split("\n")
        .filter((w) => w && w !== programWindow);
      if (ids.length !== 1) throw new Error(`baseline window not found (${ids.length} candidates)`);
      placeWindow(ids[0], 3 * (W + 20), 0, display, [W, H]);
      targets.push({ name: "baseline build", window: ids[0], call: caller((s) => other.executeAsync(s)) });
    }
    console.log(`windows side by side on ${display}, pages ${size[0]}×${size[1]} px`);
    const program = targets[2];
    const typedLikeProgram = (t: Target) => t === program || t.name === "baseline build";
    // Bare ProseMirror splits and joins lines too: what Enter costs against a typed character in the
    // engine itself, with nothing of ours.
    const splitsLines = (t: Target) => typedLikeProgram(t) || t.name === "bare ProseMirror";
    const probe = KeyProbe.start(display);
    closing.push(() => probe.close());
    const run = new Run(probe);
    const expected: Array<[string, number, Pos, Kind]> = [];

    const started = performance.now();
    for (const pages of SIZES) {
      const lineCount = sampleLines(pages).length;
      for (const t of targets) {
        const n = await t.call<number>(`window.__qrlKeyBench.load(${pages})`);
        if (n !== lineCount) throw new Error(`${t.name}: ${n} lines after loading the ${pages}-page script of ${lineCount}`);
      }
      const lines: Array<[Pos, number]> = [
        ["page 1", actionLine(pages, 0)],
        ["mid-script", actionLine(pages, Math.floor(lineCount / 2))],
      ];
      for (const t of targets) for (const [pos] of lines) expected.push([t.name, pages, pos, "char"]);
      if (pages === 200)
        for (const t of targets.filter(splitsLines)) for (const [pos] of lines) expected.push([t.name, pages, pos, "Enter"], [t.name, pages, pos, "Backspace"]);
      for (let done = 0, round = 0; done < KEYS; done += CHUNK, round++) {
        const n = Math.min(CHUNK, KEYS - done);
        for (const [pos, line] of lines) {
          // Each round starts with another target, so none is always typed into right after a window switch.
          for (let k = 0; k < targets.length; k++) {
            const t = targets[(round + k) % targets.length];
            await run.typeChars(t, pages, pos, line, n);
            if (splitsLines(t) && pages === 200) await run.splitAndJoin(t, pages, pos, line, n);
          }
        }
      }
      console.log(`keystroke bench: ${pages} pages done after ${((performance.now() - started) / 1000).toFixed(0)} s`);
    }
    console.log(report(run, targets.map((t) => t.name)));
    const broken = run.broken(expected);
    if (broken.length) throw new Error(`broken measurement:\n${broken.join("\n")}`);
  } finally {
    for (const close of closing.reverse()) await close();
  }
});
