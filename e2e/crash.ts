// Crash scenarios for auto-save and recovery in the real program: each kills the program with
// SIGKILL at chosen or random moments and counts what is left on disk and what comes back.
// The end-to-end tests run them with few trials, the benchmarks with many.
import { execFileSync } from "node:child_process";
import { closeSync, existsSync, fsyncSync, mkdirSync, openSync, readFileSync, writeSync, readdirSync, readlinkSync, realpathSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { decodeBody } from "../web/model/body";
import { emptyDraftContent, newDraft, parseProject, serializeProject } from "../web/model/project";
import { Program, freshDir, programPath, scriptedDialogs, waitFor } from "./harness";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export const dataFolder = (home: string) => join(home, "com.quorlin.writer");
export const recoveryFile = (home: string) => join(dataFolder(home), "recovery.json");

/** The program's own process (not the driver, the wrapper or the web processes) for a data folder. */
export function programPid(dataHome: string): number | null {
  const exe = realpathSync(programPath);
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== exe) continue;
      const env = readFileSync(`/proc/${entry}/environ`, "utf8").split("\0");
      if (env.includes(`XDG_DATA_HOME=${dataHome}`)) return Number(entry);
    } catch {
      // Gone meanwhile, or not ours to read.
    }
  }
  return null;
}

function alive(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return !/^\d+ \(.*\) Z/.test(stat);
  } catch {
    return false;
  }
}

/** SIGKILL to the program, as a crash or a power cut would end it; then the driver is stopped. */
export async function killHard(app: Program, known: number | null = null): Promise<void> {
  const pid = known ?? programPid(app.dataHome);
  if (pid === null) throw new Error("program process not found");
  process.kill(pid, "SIGKILL");
  await waitFor("program gone", () => !alive(pid), 5_000);
  await app.close();
}

/** Ends the program in order and waits for it. */
export async function quitInOrder(app: Program): Promise<void> {
  void app.invoke("quit_app").catch(() => undefined);
  await app.exitCode();
  await app.close();
}

/** A data folder whose stored auto-save interval is `minutes` (fractions allowed through storage). */
export async function homeWithInterval(minutes: number, home = freshDir("qrl-data-")): Promise<string> {
  const app = await Program.launch({ dataHome: home });
  await app.execute(`localStorage.setItem("qrl.autoSaveInterval", JSON.stringify(arguments[0]))`, minutes);
  await quitInOrder(app);
  return home;
}

/** Waits until the frame has mounted its editor. */
export async function frameReady(app: Program): Promise<void> {
  await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`));
}

/** Appends text at the end of the script, the way an input method commits it. */
export async function appendText(app: Program, text: string): Promise<unknown> {
  await app.execute(
    `const pm = document.querySelector(".ProseMirror");
     pm.focus();
     const sel = getSelection();
     sel.selectAllChildren(pm);
     sel.collapseToEnd();`,
  );
  // The editor takes the new place from the selection-change event, as after a click, before the text comes.
  return app.executeAsync(
    `const done = arguments[arguments.length - 1];
     setTimeout(() => done(document.execCommand("insertText", false, arguments[0])), 0);`,
    text,
  );
}

/** The script's text as the editor's document holds it (without the layout's widgets). */
export const editorText = (app: Program) =>
  app.execute<string>(
    `const pm = document.querySelector(".ProseMirror");
     return pm.pmViewDesc ? pm.pmViewDesc.node.textContent : pm.textContent;`,
  );

/** The recovery offer's dialog, when shown: its message. */
export const offerShown = (app: Program) =>
  app.execute<string | null>(
    `const d = [...document.querySelectorAll('[role="dialog"]')].find((x) => /did not exit normally|正常に終了しませんでした/.test(x.textContent));
     return d ? d.textContent : null;`,
  );

/** Presses the offer's button: "Restore" or "Discard" in either language. */
export function pressOffer(app: Program, which: "restore" | "discard"): Promise<boolean> {
  const labels = which === "restore" ? ["Restore", "復元する"] : ["Discard", "破棄"];
  return app.execute<boolean>(
    `const b = [...document.querySelectorAll('[role="dialog"] button')].find((x) => arguments[0].includes(x.textContent.trim()));
     if (!b) return false;
     b.click();
     return true;`,
    labels,
  );
}

/** The script text held by a recovery record's project (the active draft's lines, joined as the editor shows them). */
export function recordScriptText(recordJson: string): string {
  const record = JSON.parse(recordJson) as { content: string };
  const project = parseProject(record.content);
  const active = project.drafts.find((d) => d.id === project.activeId) ?? project.drafts[0];
  return decodeBody(active.body)
    .map((b) => b.text)
    .join("");
}

export interface RestoreCounts {
  trials: number;
  offered: number;
  exact: number;
  /** Text typed after the last tick that came back anyway (a tick fell between typing and the kill). */
  laterTickCaught: number;
  failures: string[];
}

/**
 * Scenario 1: type, let a tick write the record, type a little more, kill; start again: the offer is
 * shown and Restore brings back exactly the record's text. Trials run one after another in one data
 * folder, each restoring the previous one's work and adding to it.
 */
export async function typeKillRestore(trials: number, intervalMinutes = 0.02): Promise<RestoreCounts> {
  const home = await homeWithInterval(intervalMinutes);
  const counts: RestoreCounts = { trials, offered: 0, exact: 0, laterTickCaught: 0, failures: [] };
  let expected = "";
  let app = await Program.launch({ dataHome: home });
  try {
    await frameReady(app);
    for (let i = 0; i < trials; i++) {
      const saved = `第${i}回の台詞。`;
      await appendText(app, saved);
      const typed = expected + saved;
      // The tick that holds this text; the file is replaced whole, so reading it never sees half.
      let seen = "";
      const record = await waitFor(
        "record with the typed text",
        () => {
          if (!existsSync(recoveryFile(home))) return undefined;
          const text = readFileSync(recoveryFile(home), "utf8");
          seen = recordScriptText(text);
          return seen === typed ? text : undefined;
        },
        intervalMinutes * 60_000 * 3 + 5_000,
      ).catch((e: Error) => {
        throw new Error(`trial ${i}: ${e.message}; the record held ${JSON.stringify(seen.slice(-60))}, typed ${JSON.stringify(typed.slice(-60))}`);
      });
      // Typed after the tick: lost with the crash unless another tick beats the kill.
      await appendText(app, "消える");
      await killHard(app);
      const onDisk = readFileSync(recoveryFile(home), "utf8");
      const want = recordScriptText(onDisk);
      if (onDisk !== record) counts.laterTickCaught++;

      app = await Program.launch({ dataHome: home });
      await frameReady(app);
      const shown = await waitFor("recovery offer", () => offerShown(app), 10_000).catch(() => null);
      if (!shown) {
        counts.failures.push(`trial ${i}: no offer`);
        break;
      }
      counts.offered++;
      await pressOffer(app, "restore");
      const got = await waitFor("restored text", async () => {
        const t = await editorText(app);
        return t !== "" ? t : undefined;
      }).catch(() => "");
      if (got === want) counts.exact++;
      else counts.failures.push(`trial ${i}: restored ${JSON.stringify(got.slice(-40))}, record held ${JSON.stringify(want.slice(-40))}`);
      expected = want;
    }
  } finally {
    await app.close();
  }
  return counts;
}

export interface WriteOutcomes {
  trials: number;
  old: number;
  new: number;
  absent: number;
  partial: number;
  /** Temporary files left beside the target by a write the kill cut short. */
  strays: number;
  /** Milliseconds one whole write took through the bridge (median of a few). */
  writeMs: number;
  /** Milliseconds the disk part alone takes here (write, flush, rename), measured from this process. */
  diskMs: number;
}

/** A project file of about `bytes` bytes (several drafts of long scripts). */
export function bigProjectText(bytes: number, tag: string): string {
  const line = `${tag}：雨の駅前、傘を差した人々が行き交う。花子は時計を見上げ、ため息をつく。`;
  const blocks = [];
  for (let i = 0; i < 4000; i++) blocks.push({ type: i % 9 === 0 ? ("scene" as const) : ("action" as const), text: `${line}${i}` });
  const body = blocks.map((b) => JSON.stringify(b)).join("\n");
  const drafts = [];
  let size = 0;
  for (let d = 0; size < bytes; d++) {
    const draft = newDraft({ ...emptyDraftContent(), body }, `第${d + 1}稿`);
    drafts.push(draft);
    size += body.length * 3;
  }
  return serializeProject({ title: tag, author: "", drafts, snippets: [], activeId: drafts[0].id });
}

/** How far ahead the page schedules the write it is killed in. */
const LEAD_MS = 150;

/**
 * Scenario 2: one host write is started from the page and the program is killed after a random
 * delay that spans the whole write. What is on disk must be exactly the old or the new bytes
 * (or, for the recovery record, no file), never a mixture.
 */
export async function killDuringWrites(
  kind: "project" | "recovery",
  trials: number,
  random: () => number,
  bytes = 5 * 1024 * 1024,
): Promise<WriteOutcomes> {
  const home = freshDir("qrl-data-");
  // The page may write a project only where the writer chose or inside the program's own folder: the
  // trials write there, so no dialog is needed between kills.
  const dir = join(home, "com.quorlin.writer", "saves");
  const target = kind === "project" ? join(dir, "大きな脚本.qrlproj") : recoveryFile(home);
  const oldText = kind === "project" ? bigProjectText(bytes, "旧") : JSON.stringify({ path: null, content: bigProjectText(bytes, "旧"), savedAt: 1 });
  const newText = kind === "project" ? bigProjectText(bytes, "新") : JSON.stringify({ path: null, content: bigProjectText(bytes, "新"), savedAt: 2 });
  const cmd = kind === "project" ? "write_file" : "recovery_write";
  const args = kind === "project" ? { path: target } : {};
  const out: WriteOutcomes = { trials, old: 0, new: 0, absent: 0, partial: 0, strays: 0, writeMs: 0, diskMs: 0 };
  mkdirSync(join(target, ".."), { recursive: true });
  {
    const probe = join(target, "..", ".probe.tmp");
    const t0 = performance.now();
    const fd = openSync(probe, "w");
    writeSync(fd, newText);
    fsyncSync(fd);
    closeSync(fd);
    renameSync(probe, probe + "2");
    out.diskMs = performance.now() - t0;
    rmSync(probe + "2");
  }

  // How long a whole write takes here, to spread the kills over it.
  {
    const app = await Program.launch({ dataHome: home });
    try {
      await app.execute(`window.__qrlCrashText = arguments[0]`, newText);
      const times: number[] = [];
      for (let i = 0; i < 3; i++) {
        times.push(
          await app.executeAsync<number>(
            `const done = arguments[arguments.length - 1]; const t0 = performance.now();
             window.__QRL_HOST__.invoke(arguments[0], { ...arguments[1], content: window.__qrlCrashText }).then(() => done(performance.now() - t0), () => done(-1));`,
            cmd,
            args,
          ),
        );
      }
      out.writeMs = times.sort((a, b) => a - b)[1];
    } finally {
      await app.close();
    }
  }

  const strayNames = () => readdirSync(join(target, "..")).filter((n) => n !== "recovery.json" && n !== "webview" && n !== "window.json" && !n.endsWith(".qrlproj"));
  for (let i = 0; i < trials; i++) {
    writeFileSync(target, oldText);
    for (const n of strayNames()) rmSync(join(target, "..", n), { force: true, recursive: true });
    const app = await Program.launch({ dataHome: home });
    const pid = programPid(home);
    await app.execute(`window.__qrlCrashText = arguments[0]`, newText);
    // The host writes on its main thread, which also answers the driver: start the write from a page
    // timer so the driver's answer comes first, then kill from outside somewhere across the write.
    await app.execute(
      `setTimeout(() => window.__QRL_HOST__.invoke(arguments[0], { ...arguments[1], content: window.__qrlCrashText }).catch(() => {}), arguments[2]);`,
      cmd,
      args,
      LEAD_MS,
    );
    // Half the kills anywhere in the write, half in its last part, where the bytes reach the disk.
    const anywhere = LEAD_MS - 20 + random() * (out.writeMs * 1.3 + 20);
    const late = LEAD_MS + Math.max(0, out.writeMs - out.diskMs - 30) + random() * (out.diskMs + 60);
    await sleep(i % 2 === 0 ? anywhere : late);
    await killHard(app, pid);
    if (!existsSync(target)) out.absent++;
    else {
      const bytesOnDisk = readFileSync(target, "utf8");
      if (bytesOnDisk === oldText) out.old++;
      else if (bytesOnDisk === newText) out.new++;
      else out.partial++;
    }
    out.strays += strayNames().length;
  }
  return out;
}

export interface DamagedOutcome {
  name: string;
  started: boolean;
  offered: boolean;
  editorWorks: boolean;
  /** The record was still on disk after start (it stays until the next clearing). */
  keptAtStart: boolean;
  /** The next tick with the project unedited removed it. */
  clearedByTick: boolean;
  startMs: number;
}

/** Scenario 3: the program starts over a damaged record: no offer, the editor works, the next tick clears it. */
export async function startOverDamagedRecord(name: string, bytes: Buffer | string, intervalMinutes = 0.02): Promise<DamagedOutcome> {
  const home = await homeWithInterval(intervalMinutes);
  writeFileSync(recoveryFile(home), bytes);
  const t0 = Date.now();
  const app = await Program.launch({ dataHome: home });
  const out: DamagedOutcome = { name, started: false, offered: false, editorWorks: false, keptAtStart: false, clearedByTick: false, startMs: 0 };
  try {
    await frameReady(app);
    out.started = true;
    out.startMs = Date.now() - t0;
    out.keptAtStart = existsSync(recoveryFile(home));
    // The start-up read has had time to answer once the window title is set and a little more has passed.
    await sleep(500);
    out.offered = (await offerShown(app)) !== null;
    await waitFor("record cleared by a tick", () => !existsSync(recoveryFile(home)), intervalMinutes * 60_000 * 3 + 10_000)
      .then(() => (out.clearedByTick = true))
      .catch(() => undefined);
    await appendText(app, "動いている");
    out.editorWorks = (await editorText(app)).includes("動いている");
  } finally {
    await app.close();
  }
  return out;
}

export interface ReadOnlyOutcome {
  recordWhileReadOnly: boolean;
  dialogs: number;
  editorWorks: boolean;
  /** Slowest WebDriver round trip that typed one character while ticks failed. */
  slowestTypeMs: number;
  savedElsewhere: boolean;
  /** Once the folder is writable again, the next tick writes the record. */
  recoveredAfter: boolean;
}

function mount(...args: string[]): void {
  execFileSync("mount", args, { stdio: "ignore" });
}

/**
 * Scenario 4: the data folder is a read-only mount (root ignores file modes). Local storage lives
 * on a writable folder bound inside it so the short interval is still read.
 */
export async function readOnlyDataFolder(intervalMinutes = 0.02): Promise<ReadOnlyOutcome> {
  const home = await homeWithInterval(intervalMinutes);
  const folder = dataFolder(home);
  const webview = join(home, "webview-kept");
  renameSync(join(folder, "webview"), webview);
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder);
  mount("-t", "tmpfs", "-o", "size=1m", "tmpfs", folder);
  const d = scriptedDialogs();
  let app: Program | null = null;
  try {
    mkdirSync(join(folder, "webview"));
    mount("--bind", webview, join(folder, "webview"));
    mount("-o", "remount,ro", folder);
    app = await Program.launch({ dataHome: home, env: d.env });
    await frameReady(app);
    const out: ReadOnlyOutcome = {
      recordWhileReadOnly: false,
      dialogs: 0,
      editorWorks: false,
      slowestTypeMs: 0,
      savedElsewhere: false,
      recoveredAfter: false,
    };
    // Type through several intervals: every tick finds the project edited and fails to write.
    const until = Date.now() + intervalMinutes * 60_000 * 4;
    let typed = "";
    while (Date.now() < until) {
      const t0 = Date.now();
      await appendText(app, "あ");
      out.slowestTypeMs = Math.max(out.slowestTypeMs, Date.now() - t0);
      typed += "あ";
      await sleep(100);
    }
    out.recordWhileReadOnly = existsSync(recoveryFile(home));
    out.editorWorks = (await editorText(app)) === typed;

    // Save elsewhere: the menu's Save As, answered by the save dialog's script.
    const elsewhere = join(freshDir("qrl-save-"), "ro.qrlproj");
    d.answer(elsewhere);
    await app.invoke("plugin:menu|activate", { id: "saveAs" });
    out.savedElsewhere = await waitFor("saved elsewhere", () => existsSync(elsewhere) && recordScriptText(JSON.stringify({ content: readFileSync(elsewhere, "utf8") })) === typed, 10_000)
      .then(() => true)
      .catch(() => false);
    out.dialogs = d.questions().filter((q) => q.type !== "save").length;

    // Writable again: type once more, and the next tick writes the record.
    mount("-o", "remount,rw", folder);
    await appendText(app, "い");
    out.recoveredAfter = await waitFor(
      "record after remount",
      () => existsSync(recoveryFile(home)) && recordScriptText(readFileSync(recoveryFile(home), "utf8")) === typed + "い",
      intervalMinutes * 60_000 * 3 + 5_000,
    )
      .then(() => true)
      .catch(() => false);
    return out;
  } finally {
    if (app) await app.close();
    try {
      execFileSync("umount", [join(folder, "webview")], { stdio: "ignore" });
    } catch {
      // Not mounted.
    }
    try {
      execFileSync("umount", [folder], { stdio: "ignore" });
    } catch {
      // Not mounted.
    }
  }
}

/** Mounting needs root; the read-only scenario is skipped without it. */
export const canMount = process.getuid?.() === 0;
