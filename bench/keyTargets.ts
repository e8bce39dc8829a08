// The keystroke benchmark's tools: the bare host driven through WebKitWebDriver as the program is, the X key
// probe (XTest key in, first XDamage out), and finding a window by its title.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { freePort, freshDir, killGroup, repoRoot, waitFor } from "../e2e/harness";

export const bareHostPath = join(repoRoot, "build", "host", "framework", "qrl-bare-host");
export const keyProbePath = join(repoRoot, "build", "bench", "tools", "qrl-key-damage-probe");

async function fetchWithin(url: string, init: RequestInit, ms: number): Promise<Response> {
  const ctl = new AbortController();
  const timer = setTimeout(() => ctl.abort(), ms);
  try {
    return await fetch(url, { ...init, signal: ctl.signal });
  } finally {
    clearTimeout(timer);
  }
}

export interface BareHostOptions {
  /** Page file under the bare pages' folder, e.g. "bare-prosemirror.html". */
  page: string;
  title: string;
  width: number;
  height: number;
  env?: Record<string, string>;
}

/** One bare host under WebDriver control. */
export class BareHost {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly sessionId: string,
  ) {}

  static async launch(opts: BareHostOptions): Promise<BareHost> {
    const home = freshDir("qrl-bare-");
    const port = await freePort();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
      env: { ...process.env, XDG_DATA_HOME: home, XDG_CACHE_HOME: join(home, ".cache"), GSETTINGS_BACKEND: "memory", ...opts.env },
      stdio: ["ignore", "ignore", "pipe"],
      detached: true,
    });
    let log = "";
    driver.stderr?.on("data", (d) => (log += String(d)));
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitFor("WebKitWebDriver", async () => (await fetch(`${base}/status`)).ok, 10_000);
      const args = ["--automation", "--page", opts.page, "--title", opts.title, "--width", String(opts.width), "--height", String(opts.height)];
      const res = await fetchWithin(
        `${base}/session`,
        {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify({
            capabilities: { alwaysMatch: { browserName: "qrl-bare-host", "webkitgtk:browserOptions": { binary: bareHostPath, args } } },
          }),
        },
        30_000,
      );
      const body = (await res.json()) as { value: { sessionId?: string } };
      if (!body.value.sessionId) throw new Error(`session refused: ${JSON.stringify(body.value)}`);
      const host = new BareHost(driver, base, body.value.sessionId);
      await waitFor(`${opts.page} loaded`, () => host.executeAsync<boolean>("arguments[0](document.readyState === 'complete' && !!window.__qrlKeyBench)"));
      return host;
    } catch (e) {
      killGroup(driver);
      throw new Error(`${String(e)}\n${log}`);
    }
  }

  async executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    const res = await fetchWithin(
      `${this.base}/session/${this.sessionId}/execute/async`,
      { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ script, args }) },
      60_000,
    );
    const json = (await res.json()) as { value: T & { error?: string; message?: string } };
    if (!res.ok) throw new Error(`script: ${json.value.error}: ${json.value.message}`);
    return json.value;
  }

  async close(): Promise<void> {
    try {
      await fetchWithin(`${this.base}/session/${this.sessionId}`, { method: "DELETE" }, 10_000);
    } catch {
      // Already gone.
    }
    killGroup(this.driver);
  }
}

/** The first visible window whose title matches `pattern` (a regular expression, as xdotool reads it). */
export function findWindow(pattern: string, display = process.env.DISPLAY): Promise<string> {
  return waitFor(`window "${pattern}"`, () => {
    try {
      return execFileSync("xdotool", ["search", "--onlyvisible", "--name", pattern], { encoding: "utf8", stdio: "pipe", env: { ...process.env, DISPLAY: display } })
        .trim()
        .split("\n")[0];
    } catch {
      return undefined;
    }
  });
}

/** Moves a window to a point of the screen, and sizes it when asked (no window manager needed). */
export function placeWindow(id: string, x: number, y: number, display: string, size?: [number, number]): void {
  const env = { ...process.env, DISPLAY: display };
  if (size) execFileSync("xdotool", ["windowsize", id, String(size[0]), String(size[1])], { stdio: "pipe", env });
  execFileSync("xdotool", ["windowmove", id, String(x), String(y)], { stdio: "pipe", env });
}

/**
 * An X server of its own, wide enough for windows side by side: a window under another is not drawn, and the
 * engine stops drawing a page it sees hidden, so overlapping windows would measure how each comes back.
 */
export async function startWideDisplay(width: number, height: number): Promise<{ display: string; close(): void }> {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${width}x${height}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
    detached: true,
  });
  let log = "";
  server.stderr?.on("data", (d) => (log += String(d)));
  let number = "";
  (server.stdio[3] as NodeJS.ReadableStream).on("data", (d) => (number += String(d)));
  try {
    const display = await waitFor("Xvfb", () => (/^\d+\n/.test(number) ? `:${number.trim()}` : undefined), 10_000);
    return { display, close: () => killGroup(server) };
  } catch (e) {
    killGroup(server);
    throw new Error(`${String(e)}\n${log}`);
  }
}

/** The key probe: one process for the whole run, one command at a time. */
export class KeyProbe {
  private readonly waiting: Array<(line: string) => void> = [];
  private exited = false;

  private constructor(private readonly child: ChildProcess) {
    createInterface({ input: child.stdout! }).on("line", (line) => this.waiting.shift()?.(line));
    child.on("exit", () => {
      this.exited = true;
      for (const w of this.waiting.splice(0)) w("error the probe ended");
    });
  }

  static start(display = process.env.DISPLAY): KeyProbe {
    return new KeyProbe(spawn(keyProbePath, [], { stdio: ["pipe", "pipe", "inherit"], env: { ...process.env, DISPLAY: display } }));
  }

  private ask(command: string): Promise<string> {
    if (this.exited) return Promise.reject(new Error("the key probe has ended"));
    return new Promise((resolve) => {
      this.waiting.push(resolve);
      this.child.stdin!.write(command + "\n");
    });
  }

  /** Raises and focuses the window and watches it for damage. */
  async watch(windowId: string): Promise<void> {
    const answer = await this.ask(`watch ${windowId}`);
    if (answer !== "ok") throw new Error(`watching window ${windowId}: ${answer}`);
  }

  /** Waits until the watched window has drawn nothing for `quietMs`; false when it was still drawing after `maxMs`. */
  async settle(quietMs: number, maxMs: number): Promise<boolean> {
    const answer = await this.ask(`settle ${quietMs} ${maxMs}`);
    if (answer !== "quiet" && answer !== "busy") throw new Error(`settle: ${answer}`);
    return answer === "quiet";
  }

  /**
   * Presses and releases a key (an X keysym name) once the window has been quiet for `quietMs`, and answers the
   * ms from the key to each damage until the window is quiet again (the first within `timeoutMs`); null when
   * none came.
   */
  async key(keysym: string, quietMs = 15, timeoutMs = 1500): Promise<number[] | null> {
    const answer = await this.ask(`key ${keysym} ${quietMs} ${timeoutMs}`);
    if (answer === "none") return null;
    if (!/^damage( [\d.]+)+$/.test(answer)) throw new Error(`key ${keysym}: ${answer}`);
    return answer.split(" ").slice(1).map(Number);
  }

  close(): void {
    if (!this.exited) this.child.stdin!.end("quit\n");
  }
}
