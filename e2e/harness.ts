// Drives the real program through WebKitWebDriver (W3C WebDriver over HTTP).
// Each launch gets its own driver process, so every run can have its own data folders.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { appendFileSync, mkdtempSync, mkdirSync, writeFileSync, chmodSync, chownSync, existsSync, readFileSync } from "node:fs";
import { afterEach } from "vitest";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";

export const repoRoot = resolve(import.meta.dirname, "..");
export const programPath = process.env.QRL_PROGRAM ?? join(repoRoot, "build", "host", "app", "quorlin-writer");
export const artifactsDir = join(repoRoot, "test-artifacts");

export function freshDir(prefix = "qrl-e2e-"): string {
  return mkdtempSync(join(tmpdir(), prefix));
}

export async function freePort(): Promise<number> {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.once("error", rej);
    srv.listen(0, "127.0.0.1", () => {
      const addr = srv.address();
      const port = typeof addr === "object" && addr ? addr.port : 0;
      srv.close(() => res(port));
    });
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export async function waitFor<T>(
  what: string,
  probe: () => Promise<T | undefined | null | false> | T | undefined | null | false,
  timeoutMs = 10_000,
): Promise<T> {
  const end = Date.now() + timeoutMs;
  let last: unknown;
  while (Date.now() < end) {
    try {
      const v = await probe();
      if (v !== undefined && v !== null && v !== false) return v as T;
    } catch (e) {
      last = e;
    }
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ""}`);
}

export interface LaunchOptions {
  /** XDG_DATA_HOME for the program; a fresh folder when omitted. */
  dataHome?: string;
  /** Extra command-line arguments after --automation. */
  args?: string[];
  env?: Record<string, string>;
  /** The executable to start; the build's when omitted. */
  program?: string;
  /**
   * Runs the driver (and so the program) as another user: the launch's folders are given to it, and
   * the driver is started through `prefix` (which drops privileges and may open a session first).
   */
  runAs?: { uid: number; gid: number; prefix: string[] };
}

export interface InvokeAnswer {
  ok?: unknown;
  err?: unknown;
}

/** One running program under WebDriver control. */
export class Program {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    readonly sessionId: string,
    readonly dataHome: string,
    readonly exitFile: string,
  ) {}

  static async launch(opts: LaunchOptions = {}): Promise<Program> {
    const dataHome = opts.dataHome ?? freshDir("qrl-data-");
    const runDir = freshDir("qrl-run-");
    const exitFile = join(runDir, "exit-code");
    // A wrapper records the program's exit code, which the driver does not report.
    const wrapper = join(runDir, "quorlin-writer-wrapper");
    writeFileSync(wrapper, `#!/bin/sh\n"${opts.program ?? programPath}" "$@"\necho $? > "${exitFile}"\n`);
    chmodSync(wrapper, 0o755);
    if (opts.runAs) {
      for (const path of [runDir, wrapper, ...(opts.dataHome ? [] : [dataHome])]) chownSync(path, opts.runAs.uid, opts.runAs.gid);
    }
    const port = await freePort();
    const command = [...(opts.runAs?.prefix ?? []), "WebKitWebDriver", `--port=${port}`];
    const driver = spawn(command[0], command.slice(1), {
      env: {
        ...process.env,
        XDG_DATA_HOME: dataHome,
        XDG_CACHE_HOME: join(dataHome, ".cache"),
        GSETTINGS_BACKEND: "memory",
        ...opts.env,
      },
      stdio: ["ignore", "ignore", "pipe"],
      detached: true,
    });
    let driverLog = "";
    driver.stderr?.on("data", (d) => (driverLog += String(d)));
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitFor("WebKitWebDriver", async () => (await fetch(`${base}/status`)).ok, 10_000);
      const res = await withTimeout(
        fetch(`${base}/session`, {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify({
            capabilities: {
              alwaysMatch: {
                browserName: "quorlin-writer",
                "webkitgtk:browserOptions": { binary: wrapper, args: ["--automation", ...(opts.args ?? [])] },
              },
            },
          }),
        }),
        30_000,
        "new WebDriver session",
      );
      const body = (await res.json()) as { value: { sessionId?: string; error?: string; message?: string } };
      if (!body.value.sessionId) throw new Error(`session refused: ${JSON.stringify(body.value)}`);
      const program = new Program(driver, base, body.value.sessionId, dataHome, exitFile);
      await waitFor("page loaded", () => program.execute<boolean>("return document.readyState === 'complete' && !!window.__QRL_HOST__"));
      return program;
    } catch (e) {
      killGroup(driver);
      throw new Error(`${String(e)}\n${driverLog}`);
    }
  }

  private async command<T>(method: string, path: string, body?: unknown): Promise<T> {
    const res = await withTimeout(
      fetch(`${this.base}/session/${this.sessionId}${path}`, {
        method,
        headers: { "content-type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      }),
      30_000,
      `${method} ${path}`,
    );
    const json = (await res.json()) as { value: T & { error?: string; message?: string } };
    if (!res.ok) throw new Error(`${method} ${path}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  }

  execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.command<T>("POST", "/execute/sync", { script, args });
  }

  executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.command<T>("POST", "/execute/async", { script, args });
  }

  /**
   * Loads the editor's measuring hooks ("/bench-hooks.js", built beside the page but never loaded by
   * it) and waits until they stand on `window.__qrlEditorBench`, which is once the editor is mounted.
   */
  async loadEditorBench(): Promise<void> {
    const failure = await this.executeAsync<string | null>(
      `const done = arguments[arguments.length - 1];
       import("/bench-hooks.js").then(() => done(null), (e) => done(String(e)));`,
    );
    if (failure !== null) throw new Error(`bench hooks: ${failure}`);
    await waitFor("editor", () => this.execute<boolean>("return !!window.__qrlEditorBench"));
  }

  /** Calls a host command from the page; answers {ok} or {err}. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<InvokeAnswer> {
    return this.executeAsync<InvokeAnswer>(
      `const done = arguments[arguments.length - 1];
       window.__QRL_HOST__.invoke(arguments[0], arguments[1] === null ? undefined : arguments[1])
         .then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: e }));`,
      cmd,
      args ?? null,
    );
  }

  /** Types text into the first element matching the CSS selector, as keyboard input. */
  async type(selector: string, text: string): Promise<void> {
    const found = await waitFor(`element ${selector}`, () =>
      this.command<Record<string, string>>("POST", "/element", { using: "css selector", value: selector }),
    );
    const id = Object.values(found)[0];
    await this.command("POST", `/element/${id}/value`, { text });
  }

  /** Clicks the first element matching the CSS selector, as the mouse does. */
  async click(selector: string): Promise<void> {
    const found = await waitFor(`element ${selector}`, () =>
      this.command<Record<string, string>>("POST", "/element", { using: "css selector", value: selector }),
    );
    await this.command("POST", `/element/${Object.values(found)[0]}/click`, {});
  }

  /** Moves the mouse pointer to a point of the page (CSS pixels from its top left). */
  async pointerMove(x: number, y: number): Promise<void> {
    await this.command("POST", "/actions", {
      actions: [
        { type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y) }] },
      ],
    });
  }

  /** Performs W3C input actions (real key and pointer events through the engine) and releases them. */
  async actions(sources: unknown[]): Promise<void> {
    await this.command("POST", "/actions", { actions: sources });
    await this.command("DELETE", "/actions");
  }

  /** Runs WebDriver pointer actions with the mouse (moves in CSS pixels of the page, presses, releases). */
  async mouse(actions: unknown[]): Promise<void> {
    await this.command("POST", "/actions", { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }] });
  }

  async screenshot(file: string): Promise<void> {
    mkdirSync(artifactsDir, { recursive: true });
    writeFileSync(join(artifactsDir, file), await this.screenshotPng());
  }

  /**
   * The window's page as a PNG. The driver answers once the window has next shown a change of the
   * page, which a page standing still never brings: its top left pixel changes each frame until
   * the shot is taken (so that pixel is not the page's own).
   */
  async screenshotPng(): Promise<Buffer> {
    await this.execute(
      `const dot = document.createElement("div");
       dot.id = "qrl-shot-tick";
       dot.style.cssText = "position: fixed; left: 0; top: 0; width: 1px; height: 1px; z-index: 2147483647; pointer-events: none";
       document.body.appendChild(dot);
       let on = false;
       const tick = () => {
         if (!dot.isConnected) return;
         on = !on;
         dot.style.background = on ? "#000" : "#fff";
         requestAnimationFrame(tick);
       };
       tick();`,
    );
    try {
      return Buffer.from(await this.command<string>("GET", "/screenshot"), "base64");
    } finally {
      await this.execute(`document.getElementById("qrl-shot-tick")?.remove()`);
    }
  }

  /** Waits for the program to end by itself (after quit_app) and answers its exit code. */
  async exitCode(timeoutMs = 10_000): Promise<number> {
    const text = await waitFor("program exit", () => (existsSync(this.exitFile) ? readFileSync(this.exitFile, "utf8") : undefined), timeoutMs);
    return Number(text.trim());
  }

  /** Ends the session (the driver closes the program) and stops the driver. */
  async close(): Promise<void> {
    try {
      await withTimeout(fetch(`${this.base}/session/${this.sessionId}`, { method: "DELETE" }), 10_000, "end session");
    } catch {
      // The program may already be gone.
    }
    killGroup(this.driver);
  }
}

/** Kills a process started in a group of its own, with everything it started. */
export function killGroup(child: ChildProcess): void {
  if (child.pid === undefined || child.exitCode !== null) return;
  try {
    process.kill(-child.pid, "SIGKILL");
  } catch {
    child.kill("SIGKILL");
  }
}

async function withTimeout<T>(p: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const t = new Promise<never>((_, rej) => (timer = setTimeout(() => rej(new Error(`${what} took over ${ms} ms`)), ms)));
  try {
    return await Promise.race([p, t]);
  } finally {
    clearTimeout(timer);
  }
}

/** Starts the program without WebDriver (a second launch, for example); resolves with its exit code. */
export function runPlain(args: string[], env: Record<string, string>, timeoutMs = 15_000): Promise<number> {
  return new Promise((res, rej) => {
    const child = spawn(programPath, args, {
      env: { ...process.env, GSETTINGS_BACKEND: "memory", ...env },
      stdio: "ignore",
      detached: true,
    });
    const timer = setTimeout(() => {
      killGroup(child);
      rej(new Error(`program ${args.join(" ")} did not end within ${timeoutMs} ms`));
    }, timeoutMs);
    child.on("exit", (code) => {
      clearTimeout(timer);
      res(code ?? -1);
    });
  });
}

export const dragSourcePath = join(dirname(programPath), "..", "framework", "qrl_drag_source");

/** Drops files on the program's window the way a person does: drags them from another window with the mouse. */
export async function dropFiles(paths: string[], display = process.env.DISPLAY): Promise<void> {
  const env = { ...process.env, DISPLAY: display, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1" };
  const source = spawn(dragSourcePath, paths, { env, stdio: "ignore" });
  try {
    await waitFor("drag source window", () => {
      try {
        return execFileSync("xdotool", ["search", "--onlyvisible", "--name", "qrl-drag-source"], { env, encoding: "utf8" }).trim();
      } catch {
        return undefined;
      }
    });
    const xdo = (...args: string[]) => execFileSync("xdotool", args, { env });
    xdo("mousemove", "60", "60");
    xdo("mousedown", "1");
    for (let i = 1; i <= 20; i++) {
      xdo("mousemove", String(60 + i * 40), String(60 + i * 20));
      await sleep(30);
    }
    await sleep(200);
    xdo("mouseup", "1");
    await waitFor("drag to end", () => source.exitCode !== null || source.signalCode !== null, 5_000);
  } finally {
    if (source.exitCode === null) source.kill("SIGKILL");
  }
}

/** Launches programs for the tests of one file and closes them after each test. */
export function programsClosedAfterEach(): (opts?: LaunchOptions) => Promise<Program> {
  let running: Program[] = [];
  afterEach(async () => {
    for (const p of running) await p.close();
    running = [];
  });
  return async (opts) => {
    const p = await Program.launch(opts);
    running.push(p);
    return p;
  };
}

/**
 * Dialog answers for a program started with `env`: each question takes the next answer (one JSON value per line;
 * none left answers as if the writer closed the dialog), and every question is recorded.
 */
export function scriptedDialogs() {
  const script = join(freshDir(), "answers.jsonl");
  writeFileSync(script, "");
  return {
    script,
    env: { QRL_DIALOG_SCRIPT: script },
    answer: (...answers: unknown[]) => appendFileSync(script, answers.map((a) => JSON.stringify(a) + "\n").join("")),
    questions: (): Array<Record<string, unknown>> =>
      existsSync(script + ".log")
        ? readFileSync(script + ".log", "utf8")
            .split("\n")
            .filter(Boolean)
            .map((l) => JSON.parse(l))
        : [],
  };
}

/**
 * The writer picks each path in the save dialog of a program started with `dialogs.env`: the host lets the
 * page read or write only files chosen so.
 */
export async function choosePaths(app: Program, dialogs: ReturnType<typeof scriptedDialogs>, ...paths: string[]): Promise<void> {
  for (const path of paths) {
    dialogs.answer(path);
    const answer = await app.invoke("plugin:dialog|save", { filters: [] });
    if (answer.ok !== path) throw new Error(`choosing ${path}: ${JSON.stringify(answer)}`);
  }
}
