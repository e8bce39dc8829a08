// Opening a long script and turning the wheel through one, in the real program as a writer does it:
// Control+O with the file dialog answering a project file, real X key and wheel events (xdotool),
// the split of the open from the page's own marks, and the frames drawn while the pages run past.
// Figures only; a measurement that cannot be trusted (nothing drawn, keys lost, the view not moving)
// fails the run.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, it } from "vitest";
import { artifactsDir, freshDir, Program, programPath, scriptedDialogs, waitFor } from "../e2e/harness";
import { BareHost, bareHostPath, findWindow } from "./keyTargets";
import { emptyDraftContent, newDraft, serializeProject } from "../web/model/project";
import { sampleScript } from "../web/testing/editorBench";

const OPEN_PAGES = 339;
const SCROLL_PAGES = 200;
const short = process.env.QRL_BENCH_SHORT === "1";
const OPEN_RUNS = Number(process.env.QRL_OPEN_RUNS ?? (short ? 3 : 6));
/** Wheel clicks per scroll run: the full count runs through the whole script. */
const CLICKS = Number(process.env.QRL_SCROLL_CLICKS ?? (short ? 400 : 1400));
const SCROLL_RUNS = Number(process.env.QRL_SCROLL_RUNS ?? (short ? 1 : 2));
/** Pause between wheel clicks: a quick, steady turn. */
const CLICK_DELAY_MS = 8;
/** A slower turn, a writer reading as the pages pass (about four pages a second). */
const READING_CLICKS = Number(process.env.QRL_SCROLL_READING_CLICKS ?? (short ? 60 : 120));
const READING_DELAY_MS = 40;
/** Pause between typed keys: a writer typing steadily (seven keys a second). */
const KEY_GAP_MS = 140;
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

function quantile(xs: number[], q: number): number {
  const s = xs.slice().sort((a, b) => a - b);
  if (!s.length) return NaN;
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
}
const median = (xs: number[]) => quantile(xs, 0.5);
const ms = (x: number) => `${x.toFixed(0)} ms`;

function projectFile(pages: number): string {
  const draft = newDraft({ ...emptyDraftContent(), body: sampleScript(pages) }, "初稿");
  const file = join(freshDir("qrl-open-"), `長編${pages}.qrlproj`);
  writeFileSync(file, serializeProject({ title: `長編${pages}`, author: "", drafts: [draft], activeId: draft.id, snippets: [] }));
  return file;
}

function windowId(): string {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  return ids.trim().split("\n").at(-1)!;
}

function xdo(...args: string[]): void {
  execFileSync("xdotool", args);
}

/** Where the page's top left stands on the X screen (the window's origin and its menu bar). */
async function pageOrigin(app: Program): Promise<{ x: number; y: number }> {
  const at = windowGeometry(windowId());
  const inner = await app.execute<{ dy: number; dx: number }>("return { dy: window.outerHeight - window.innerHeight, dx: window.outerWidth - window.innerWidth };");
  return { x: at.x + inner.dx, y: at.y + inner.dy };
}

/** Where an X window stands on the screen and its size. */
function windowGeometry(id: string): { x: number; y: number; w: number; h: number } {
  const geo = execFileSync("xdotool", ["getwindowgeometry", "--shell", id], { encoding: "utf8" });
  const val = (k: string) => Number(new RegExp(`^${k}=(-?\\d+)`, "m").exec(geo)?.[1] ?? 0);
  return { x: val("X"), y: val("Y"), w: val("WIDTH"), h: val("HEIGHT") };
}

/** The frame times while the screen moved, from what the scroll recorder kept. */
function scrollFrames(r: { times: number[]; first: number; last: number }, what: string): number[] {
  if (!r.first) throw new Error(`the wheel did not scroll ${what}`);
  const times = r.times.filter((t) => t >= r.first && t <= r.last + 17);
  const frames = times.slice(1).map((t, i) => t - times[i]);
  // A stalled page draws few frames: that is a figure. None at all means the recorder failed.
  if (frames.length < 1) throw new Error(`no frames recorded while ${what} scrolled (${r.times.length} in all)`);
  return frames;
}

/** Share of dark pixels in a rectangle of the X screen (what the server really shows). */
function inkShare(rect: { x: number; y: number; w: number; h: number }, save?: string): number {
  const geometry = `${Math.round(rect.w)}x${Math.round(rect.h)}+${Math.round(rect.x)}+${Math.round(rect.y)}`;
  const ppm = execFileSync("import", ["-window", "root", "-crop", geometry, "ppm:-"], { maxBuffer: 64 << 20 });
  if (save) {
    mkdirSync(artifactsDir, { recursive: true });
    execFileSync("import", ["-window", "root", join(artifactsDir, save)]);
  }
  // P6 header: magic, width, height, max value, each followed by white space.
  let pos = 0;
  const fields: string[] = [];
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(ppm[pos]))) pos++;
    let f = "";
    while (!/\s/.test(String.fromCharCode(ppm[pos]))) f += String.fromCharCode(ppm[pos++]);
    fields.push(f);
  }
  pos++;
  const [w, h] = [Number(fields[1]), Number(fields[2])];
  let dark = 0;
  for (let i = 0; i < w * h; i++) {
    const p = pos + i * 3;
    if (ppm[p] + ppm[p + 1] + ppm[p + 2] < 3 * 110) dark++;
  }
  return dark / (w * h);
}

// Installed before the file is chosen: watches each frame for page 1 drawn with its text on screen,
// and times every typed key from its input to the frame that shows it (as wall-clock times, so the
// driver's sending times compare).
const watchScript = `
  const expected = arguments[0];
  const now = () => performance.timeOrigin + performance.now();
  const w = { firstText: null, keys: [] };
  window.__qrlOpenWatch = w;
  performance.clearMarks();
  const afterPaint = (f) => requestAnimationFrame(() => { const c = new MessageChannel(); c.port1.onmessage = () => f(now()); c.port2.postMessage(0); });
  // Checked just after each frame is drawn (a message posted from the frame callbacks runs after
  // the frame's paint), so the state read is the one on the screen.
  const check = () => {
    const screen = document.querySelector(".qrl-editor-screen");
    const line = document.querySelector(".qrl-prose .ProseMirror > .pm-line");
    if (screen && line && !line.classList.contains("pm-line--placeholder") && line.textContent.includes(expected)) {
      const s = screen.getBoundingClientRect();
      const r = line.getBoundingClientRect();
      if (r.width > 0 && r.right > s.left && r.left < s.right && r.bottom > s.top && r.top < s.bottom) {
        w.firstText = now();
        w.lineRect = { x: r.left, y: r.top, w: r.width, h: r.height };
        return;
      }
    }
    requestAnimationFrame(tick);
  };
  const tick = () => {
    const c = new MessageChannel();
    c.port1.onmessage = check;
    c.port2.postMessage(0);
  };
  requestAnimationFrame(tick);
  document.addEventListener("input", (e) => {
    const k = { input: now(), paint: 0, data: e.data };
    w.keys.push(k);
    afterPaint((t) => { k.paint = t; });
  }, true);
  return true;
`;

/** Times of one open; all but `split` (from the file chosen) are from the Control+O key. */
interface OpenRun {
  split: Record<string, number>;
  /** The file chosen, after the key (NaN for a build without the marks). */
  chosen: number;
  firstPaint: number;
  /** When the X screen first showed page 1's text (after one grab, whose time is `grab`). */
  screenPaint: number;
  grab: number;
  column: ScreenRect;
  usable: number;
  threshold: number;
  steadyMedian: number;
  ink: number;
}

/** Opens the script once in a fresh program and answers the times from the file chosen. */
/** Where page 1's first column stands on the X screen once a script is open, inside its frame. */
type ScreenRect = { x: number; y: number; w: number; h: number };

/**
 * Grabs the X screen at `rect` until it shows ink, and answers when (wall clock, ms) it first did,
 * with how long one grab took: the pixels as the writer sees them, whatever the page reports.
 */
function waitForInk(rect: ScreenRect, timeoutMs: number): { at: number; grab: number } | null {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const before = Date.now();
    const ink = inkShare(rect);
    const after = Date.now();
    if (ink > 0.01) return { at: after, grab: after - before };
  }
  return null;
}

async function openOnce(
  program: string,
  file: string,
  firstText: string,
  shot?: string,
  column?: ScreenRect,
  firstShot?: string,
): Promise<OpenRun> {
  const dialogs = scriptedDialogs();
  const app = await Program.launch({ env: dialogs.env, program });
  try {
    await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`));
    await app.execute(`document.querySelector(".qrl-prose .ProseMirror").focus();`);
    await app.execute(watchScript, firstText);
    dialogs.answer(file);
    xdo("windowfocus", "--sync", windowId());
    const pressed = Date.now();
    xdo("key", "--clearmodifiers", "ctrl+o");
    const seen = column ? waitForInk(column, 15_000) : null;
    if (column && !seen) throw new Error("page 1's first column never showed ink on the screen");
    if (firstShot) inkShare({ x: 0, y: 0, w: 8, h: 8 }, firstShot);
    await waitFor("page 1 drawn with its text", () => app.execute<boolean>("return !!window.__qrlOpenWatch.firstText"), 30_000);
    // Keys from the moment page 1 shows, until they land in the time a key takes once things settle.
    const sent: number[] = [];
    for (let i = 0; i < 24; i++) {
      sent.push(Date.now());
      xdo("key", "a");
      await sleep(KEY_GAP_MS);
    }
    await sleep(2000);
    const steadySent: number[] = [];
    for (let i = 0; i < 20; i++) {
      steadySent.push(Date.now());
      xdo("key", "a");
      await sleep(KEY_GAP_MS);
    }
    await sleep(500);
    const w = await app.execute<{
      firstText: number;
      lineRect: { x: number; y: number; w: number; h: number };
      keys: Array<{ input: number; paint: number; data: string }>;
      marks: Record<string, number>;
      typed: string;
    }>(`const w = window.__qrlOpenWatch;
        const marks = {};
        for (const m of performance.getEntriesByType("mark")) if (m.name.startsWith("qrl-open-")) marks[m.name.slice(9)] = performance.timeOrigin + m.startTime;
        const first = document.querySelector(".qrl-prose .ProseMirror > .pm-line");
        return { ...w, marks, typed: first ? first.textContent.slice(0, 60) : "" };`);
    const all = [...sent, ...steadySent];
    if (w.keys.length !== all.length || w.keys.some((k) => !k.paint)) {
      throw new Error(`keys lost: ${all.length} sent, ${w.keys.length} reached the page`);
    }
    if (!w.typed.startsWith("a".repeat(all.length))) throw new Error(`typed keys did not land at the start of page 1: ${w.typed}`);
    const lat = w.keys.map((k, i) => k.paint - all[i]);
    const steadyMedian = median(lat.slice(sent.length));
    if (process.env.QRL_OPEN_DEBUG) console.log(`key latencies: ${lat.map((x) => x.toFixed(0)).join(" ")}; first key sent ${(sent[0] - pressed).toFixed(0)} ms after Control+O`);
    // A key is typed at normal speed when it shows about as soon as keys do once all has settled.
    const threshold = Math.max(2 * steadyMedian, quantile(lat.slice(sent.length), 0.95) + 16);
    let from = sent.length;
    while (from > 0 && lat[from - 1] <= threshold) from--;
    // A build without the open marks (the baseline) is timed from the key alone.
    const chosen = w.marks.chosen ?? NaN;
    const split: Record<string, number> = {};
    for (const k of ["read", "parsed", "built", "laidOut"]) split[k] = (w.marks[k] ?? NaN) - chosen;
    // What the X server shows of page 1's first line: ink, not a white window.
    const origin = await pageOrigin(app);
    // Read again: the screen may have moved a little since the first frame.
    const r = await app.execute<{ x: number; y: number; w: number; h: number }>(
      `const b = document.querySelector(".qrl-prose .ProseMirror > .pm-line").getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height };`,
    );
    // Inside the heading's frame: its rule is no text.
    const inside = { x: origin.x + r.x + 4, y: origin.y + r.y + 4, w: Math.max(8, r.w - 8), h: Math.min(r.h - 8, 600) };
    const ink = inkShare(inside, shot);
    return {
      split,
      chosen: chosen - pressed,
      firstPaint: w.firstText - pressed,
      screenPaint: seen ? seen.at - pressed : NaN,
      grab: seen ? seen.grab : NaN,
      column: inside,
      // Keys still lagging at the end of the burst: not usable within it.
      usable: from === sent.length ? Infinity : w.keys[from].paint - pressed,
      threshold,
      steadyMedian,
      ink,
    };
  } finally {
    await app.close();
  }
}

interface ScrollRun {
  frames: number[];
  /** The scrolling screen's size in the page (the bare baseline is given the same). */
  box: { w: number; h: number };
  pagesMoved: number;
  blankSamples: number;
  samples: number;
  seconds: number;
}

// Records every frame while the wheel turns, and now and then whether the middle of the screen shows
// a line drawn empty (a blank page). The argument is the scrolling screen's selector.
const scrollRecorder = `
  const screen = document.querySelector(arguments[0]);
  const r = { times: [], start: screen.scrollWidth - screen.clientWidth - screen.scrollLeft, blank: 0, samples: 0, lastScroll: 0, firstScroll: 0, stop: false };
  window.__qrlScroll = r;
  screen.addEventListener("scroll", () => { const t = performance.now(); if (!r.firstScroll) r.firstScroll = t; r.lastScroll = t; }, { passive: true });
  const b = screen.getBoundingClientRect();
  let n = 0;
  const frame = (t) => {
    r.times.push(t);
    if (++n % 8 === 0 && r.firstScroll) {
      r.samples++;
      // The line under the screen's middle (lines run right to left): hit testing passes through them.
      const lines = document.querySelectorAll(".qrl-prose .ProseMirror > .pm-line");
      const x = b.left + b.width / 2;
      let lo = 0;
      let hi = lines.length - 1;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (lines[mid].getBoundingClientRect().left > x) lo = mid + 1;
        else hi = mid;
      }
      if (lines[lo] && lines[lo].classList.contains("pm-line--placeholder")) r.blank++;
    }
    if (!r.stop) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  return true;
`;

async function scrollOnce(program: string, file: string, clicks: number, delay: number, shot?: string): Promise<ScrollRun> {
  const dialogs = scriptedDialogs();
  const app = await Program.launch({ env: dialogs.env, program });
  try {
    await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`));
    await app.execute(watchScript, "");
    dialogs.answer(file);
    xdo("windowfocus", "--sync", windowId());
    xdo("key", "--clearmodifiers", "ctrl+o");
    await waitFor("script opened", () => app.execute<boolean>("return !!window.__qrlOpenWatch.firstText && document.querySelectorAll('.qrl-prose .ProseMirror > .pm-line').length > 1000"), 30_000);
    await sleep(1500);
    const origin = await pageOrigin(app);
    const box = await app.execute<{ x: number; y: number; w: number; h: number }>(
      `const b = document.querySelector(".qrl-editor-screen").getBoundingClientRect(); return { x: b.left, y: b.top, w: b.width, h: b.height };`,
    );
    xdo("mousemove", String(Math.round(origin.x + box.x + box.w / 2)), String(Math.round(origin.y + box.y + box.h / 2)));
    await app.execute(scrollRecorder, ".qrl-editor-screen");
    await sleep(300);
    const started = Date.now();
    const half = Math.floor(clicks / 2);
    xdo("click", "--repeat", String(half), "--delay", String(delay), "5");
    if (shot) inkShare({ x: 0, y: 0, w: 8, h: 8 }, shot);
    xdo("click", "--repeat", String(clicks - half), "--delay", String(delay), "5");
    const seconds = (Date.now() - started) / 1000;
    await sleep(500);
    const r = await app.execute<{ times: number[]; start: number; end: number; first: number; last: number; blank: number; samples: number }>(
      `const r = window.__qrlScroll; r.stop = true; const s = document.querySelector(".qrl-editor-screen");
       return { times: r.times, start: r.start, end: s.scrollWidth - s.clientWidth - s.scrollLeft, first: r.firstScroll, last: r.lastScroll, blank: r.blank, samples: r.samples };`,
    );
    const pitch = await app.execute<number>(
      `const p = document.querySelector(".qrl-prose"); return 688 * p.getBoundingClientRect().width / p.offsetWidth;`,
    );
    const frames = scrollFrames(r, "the editor");
    return { frames, box: { w: box.w, h: box.h }, pagesMoved: (r.end - r.start) / pitch, blankSamples: r.blank, samples: r.samples, seconds };
  } finally {
    await app.close();
  }
}

/**
 * The engine's own floor: a bare ProseMirror holding the same script, alone in a window the size of the
 * program's editor screen, with the same wheel handling and engine settings, turned by the same clicks.
 */
async function bareScrollOnce(box: { w: number; h: number }, clicks: number, delay: number): Promise<ScrollRun> {
  const title = "qrl-bare-scroll";
  const host = await BareHost.launch({ page: "bare-prosemirror.html", title, width: Math.round(box.w), height: Math.round(box.h) });
  try {
    // The page's scroller is as wide as its content, so the window itself scrolls; the program's
    // screen is a scroller of its own, which the engine repaints whole on every move.
    await host.executeAsync(
      `const done = arguments[arguments.length - 1]; document.getElementById("scroller").style.width = "100vw";
       window.__qrlKeyBench.load(${SCROLL_PAGES}).then(() => window.__qrlKeyBench.caret(0, 0)).then(() => done(true));`,
    );
    await sleep(1500);
    const id = await findWindow(`^${title}$`);
    xdo("windowmove", id, "0", "0");
    await sleep(300);
    const at = windowGeometry(id);
    xdo("mousemove", String(at.x + Math.round(at.w / 2)), String(at.y + Math.round(at.h / 2)));
    await host.executeAsync(`(function () { ${scrollRecorder} }).apply(null, arguments); arguments[arguments.length - 1](true);`, "#scroller");
    await sleep(300);
    const started = Date.now();
    // Paused halfway for a screenshot, as the program's run is.
    const half = Math.floor(clicks / 2);
    xdo("click", "--repeat", String(half), "--delay", String(delay), "5");
    inkShare({ x: 0, y: 0, w: 8, h: 8 }, "scroll-200-flick-midway-bare.png");
    xdo("click", "--repeat", String(clicks - half), "--delay", String(delay), "5");
    const seconds = (Date.now() - started) / 1000;
    await sleep(500);
    const r = await host.executeAsync<{ times: number[]; start: number; end: number; first: number; last: number }>(
      `const r = window.__qrlScroll; r.stop = true; const s = document.querySelector("#scroller");
       arguments[arguments.length - 1]({ times: r.times, start: r.start, end: s.scrollWidth - s.clientWidth - s.scrollLeft, first: r.firstScroll, last: r.lastScroll });`,
    );
    const frames = scrollFrames(r, "the bare editor");
    // No sheets here: the distance is counted in sheet widths all the same.
    return { frames, box, pagesMoved: (r.end - r.start) / 688, blankSamples: 0, samples: 0, seconds };
  } finally {
    await host.close();
  }
}

it("open a 339-page script and wheel through a 200-page one in the real program", async () => {
  if (!existsSync(programPath) || !process.env.DISPLAY) {
    console.log("open/scroll bench skipped: needs the built program and a display");
    return;
  }
  const openFile = projectFile(OPEN_PAGES);
  const firstLine = "駅前ロータリー（夜）その1";
  // A baseline build (QRL_BASELINE_PROGRAM) runs interleaved with this one, so both meet the same load.
  const builds: Array<[string, string]> = [["this build", programPath]];
  if (process.env.QRL_BASELINE_PROGRAM) builds.push(["baseline", process.env.QRL_BASELINE_PROGRAM]);
  // The first open finds where page 1's first column stands; the others also watch it on the X screen.
  const first = await openOnce(programPath, openFile, firstLine, "open-339-after-typing.png");
  const runs = new Map<string, OpenRun[]>(builds.map(([name]) => [name, []]));
  for (let i = 1; i < OPEN_RUNS; i++) {
    for (const [name, program] of builds) {
      const shot = i === 1 ? `open-339-first-paint${name === "baseline" ? "-baseline" : ""}.png` : undefined;
      runs.get(name)!.push(await openOnce(program, openFile, firstLine, undefined, first.column, shot));
    }
  }
  runs.get("this build")!.unshift(first);
  for (const rs of runs.values()) for (const r of rs) expect(r.ink, "page 1's first column shows ink on the screen").toBeGreaterThan(0.01);
  const med = (rs: OpenRun[], f: (r: OpenRun) => number) => median(rs.map(f));
  const mine = runs.get("this build")!;
  const chosenAfter = med(mine, (r) => r.chosen);
  console.log(`open ${OPEN_PAGES}-page script through Control+O (median of ${mine.length}), split from the file chosen (${ms(chosenAfter)} after the key):`);
  console.log(
    `  read ${ms(med(mine, (r) => r.split.read))}, parsed ${ms(med(mine, (r) => r.split.parsed))}, document built ${ms(med(mine, (r) => r.split.built))}, ` +
      `first layout ${ms(med(mine, (r) => r.split.laidOut))}, page 1 drawn (page's view) ${ms(med(mine, (r) => r.firstPaint) - chosenAfter)}`,
  );
  const summary = (name: string) => {
    const rs = runs.get(name)!;
    const screen = rs.filter((r) => !Number.isNaN(r.screenPaint));
    return {
      screen: median(screen.map((r) => r.screenPaint)),
      page: med(rs, (r) => r.firstPaint),
      usable: med(rs, (r) => r.usable),
      steady: med(rs, (r) => r.steadyMedian),
      line: `page 1's text on the X screen ${screen.map((r) => ms(r.screenPaint)).join(", ")}; usable ${rs.map((r) => ms(r.usable)).join(", ")}`,
    };
  };
  const ratio = (a: number, b: number) => (Number.isFinite(a) && Number.isFinite(b) ? ` (${(a / b).toFixed(2)} x baseline)` : "");
  const base = builds.length > 1 ? summary("baseline") : null;
  for (const [name] of builds) {
    const s = summary(name);
    console.log(
      `  ${name}, from Control+O: page 1's text on the X screen ${ms(s.screen)}${base && name !== "baseline" ? ratio(s.screen, base.screen) : ""}, ` +
        `in the page ${ms(s.page)}, usable ${ms(s.usable)}${base && name !== "baseline" ? ratio(s.usable, base.usable) : ""}, settled keystroke ${ms(s.steady)}`,
    );
    console.log(`    per run: ${s.line}`);
  }
  const mineSummary = summary("this build");
  const firstPaint = mineSummary.screen - chosenAfter;
  const usable = mineSummary.usable - chosenAfter;
  console.log(`  goal first paint (on the X screen, from the file chosen) <= 1000 ms: ${firstPaint <= 1000 ? "met" : "NOT met"} (${ms(firstPaint)})`);
  console.log(`  goal usable (from the file chosen) <= 2000 ms: ${usable <= 2000 ? "met" : "NOT met"} (${ms(usable)})`);

  const scrollFile = projectFile(SCROLL_PAGES);
  const report = (what: string, clicks: number, delay: number, scrolls: ScrollRun[], against?: ScrollRun[]) => {
    const frames = scrolls.flatMap((s) => s.frames);
    const q = (p: number) => quantile(frames, p);
    const b = against?.flatMap((s) => s.frames);
    const vs = (p: number) => (b && b.length ? ` (${(q(p) / quantile(b, p)).toFixed(2)} x)` : "");
    console.log(
      `${what} (${clicks} clicks every ${delay} ms, ${scrolls.length} runs): frame time ` +
        `p50 ${q(0.5).toFixed(1)} ms${vs(0.5)}, p95 ${q(0.95).toFixed(1)} ms${vs(0.95)}, p99 ${q(0.99).toFixed(1)} ms${vs(0.99)}, ` +
        `max ${Math.max(...frames).toFixed(1)} ms (n ${frames.length})`,
    );
    console.log(
      `  pages moved per run: ${scrolls.map((s) => s.pagesMoved.toFixed(1)).join(", ")} in ${scrolls.map((s) => s.seconds.toFixed(1) + " s").join(", ")}; ` +
        `page at mid-screen drawn empty in ${scrolls.reduce((a, s) => a + s.blankSamples, 0)} of ${scrolls.reduce((a, s) => a + s.samples, 0)} samples`,
    );
    return q(0.95);
  };
  const flicks = new Map<string, ScrollRun[]>(builds.map(([name]) => [name, []]));
  const reading = new Map<string, ScrollRun[]>(builds.map(([name]) => [name, []]));
  const bare: ScrollRun[] = [];
  const withBare = existsSync(bareHostPath);
  for (let i = 0; i < SCROLL_RUNS; i++) {
    for (const [name, program] of builds) {
      const tag = name === "baseline" ? "-baseline" : "";
      flicks.get(name)!.push(await scrollOnce(program, scrollFile, CLICKS, CLICK_DELAY_MS, i === 0 ? `scroll-200-flick-midway${tag}.png` : undefined));
      if (i === 0) reading.get(name)!.push(await scrollOnce(program, scrollFile, READING_CLICKS, READING_DELAY_MS, `scroll-200-reading-midway${tag}.png`));
    }
    if (withBare) bare.push(await bareScrollOnce(flicks.get("this build")![0].box, CLICKS, CLICK_DELAY_MS));
  }
  for (const rs of [...flicks.values(), ...reading.values(), bare]) for (const s of rs) expect(s.pagesMoved, "the wheel moved toward later pages").toBeGreaterThan(1);
  let p95 = NaN;
  let bareP95 = NaN;
  if (bare.length) {
    const b = bare[0].box;
    bareP95 = report(`bare ProseMirror, same script, alone in a ${b.w.toFixed(0)}×${b.h.toFixed(0)} px window: wheel flicked`, CLICKS, CLICK_DELAY_MS, bare);
  }
  for (const [name] of builds) {
    const against = name === "baseline" ? undefined : flicks.get("baseline");
    const p = report(`${name}: wheel flicked through a ${SCROLL_PAGES}-page script`, CLICKS, CLICK_DELAY_MS, flicks.get(name)!, against);
    if (name === "this build") p95 = p;
    report(`${name}: wheel turned at reading pace`, READING_CLICKS, READING_DELAY_MS, reading.get(name)!, name === "baseline" ? undefined : reading.get("baseline"));
  }
  const vsBare = Number.isFinite(bareP95) ? `; bare ProseMirror in the same run ${bareP95.toFixed(1)} ms, this build ${(p95 / bareP95).toFixed(2)} x` : "";
  console.log(`  goal frame time p95 <= 33 ms (flick, this build): ${p95 <= 33 ? "met" : "NOT met"} (${p95.toFixed(1)} ms${vsBare})`);
});
