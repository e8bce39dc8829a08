// Japanese typed through a real input method: IBus with Mozc, driven by X key events under Xvfb.
// Mozc's server will not run as root, so the input-method session, the driver and the program run
// as an unprivileged user in a work folder of its own (CI runs as root).
import { execFileSync } from "node:child_process";
import { chmodSync, chownSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { Program } from "./harness";

const NEEDED = [
  "/usr/bin/ibus-daemon",
  "/usr/bin/ibus",
  "/usr/lib/ibus-mozc/ibus-engine-mozc",
  "/usr/lib/x86_64-linux-gnu/gtk-3.0/3.0.0/immodules/im-ibus.so",
  "/usr/bin/setpriv",
  "/usr/bin/xdotool",
];
const missing = NEEDED.filter((p) => !existsSync(p));
if (missing.length) console.warn(`imeReal: skipped, IBus + Mozc not installed here (missing ${missing.join(", ")}); scripts/setup.sh installs them`);

const root = process.getuid?.() === 0;
const uid = root ? 65534 : process.getuid!();
const gid = root ? 65534 : process.getgid!();

let app: Program;
let work = "";

function chownTree(path: string): void {
  chownSync(path, uid, gid);
  for (const entry of readdirSync(path, { withFileTypes: true })) {
    if (entry.isDirectory()) chownTree(join(path, entry.name));
    else chownSync(join(path, entry.name), uid, gid);
  }
}

/** Processes of this session that left their group (Mozc's server starts itself apart). */
function sessionLeftovers(home: string): number[] {
  const pids: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const env = readFileSync(`/proc/${name}/environ`, "utf8").split("\0");
      if (env.includes(`HOME=${home}`)) pids.push(Number(name));
    } catch {
      // Gone already, or not ours to read.
    }
  }
  return pids;
}

beforeAll(async () => {
  if (missing.length) return;
  work = mkdtempSync(join(tmpdir(), "qrl-ibus-"));
  const home = join(work, "home");
  const runtime = join(work, "run");
  mkdirSync(join(home, ".config", "mozc"), { recursive: true });
  mkdirSync(join(home, ".cache"), { recursive: true });
  mkdirSync(join(work, "data"));
  mkdirSync(runtime, { mode: 0o700 });
  // Hiragana from the first key, as a writer who switched Mozc on expects.
  writeFileSync(
    join(home, ".config", "mozc", "ibus_config.textproto"),
    'engines {\n  name : "mozc-jp"\n  longname : "Mozc"\n  layout : "default"\n  layout_variant : ""\n  layout_option : ""\n  rank : 80\n}\nactive_on_launch: True\n',
  );
  const session = join(work, "ime-session.sh");
  writeFileSync(
    session,
    `#!/bin/sh
ibus-daemon --xim --replace --panel=disable >"$HOME/ibus-daemon.log" 2>&1 &
n=0
until ibus list-engine >/dev/null 2>&1; do
  n=$((n + 1)); [ $n -gt 150 ] && { echo "ibus-daemon did not answer" >&2; exit 3; }
  sleep 0.1
done
# "ibus engine NAME" may answer failure with no input context focused yet; the engine asked back is what counts.
n=0
until ibus engine mozc-jp 2>/dev/null; [ "$(ibus engine 2>/dev/null)" = mozc-jp ]; do
  n=$((n + 1)); [ $n -gt 50 ] && { echo "ibus did not take the Mozc engine" >&2; exit 4; }
  sleep 0.1
done
exec "$@"
`,
  );
  chmodSync(session, 0o755);
  const env: Record<string, string> = {
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_RUNTIME_DIR: runtime,
    GTK_IM_MODULE: "ibus",
    XMODIFIERS: "@im=ibus",
    QT_IM_MODULE: "ibus",
  };
  if (process.env.XAUTHORITY) {
    copyFileSync(process.env.XAUTHORITY, join(home, ".Xauthority"));
    env.XAUTHORITY = join(home, ".Xauthority");
  }
  chownTree(work);
  const drop = root ? ["setpriv", `--reuid=${uid}`, `--regid=${gid}`, "--clear-groups"] : [];
  app = await Program.launch({
    dataHome: join(work, "data"),
    env,
    runAs: { uid, gid, prefix: [...drop, "dbus-run-session", "--", session] },
  });
  await app.loadEditorBench();
});

afterAll(async () => {
  await app?.close();
  if (work) {
    for (const pid of sessionLeftovers(join(work, "home"))) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // Ended meanwhile.
      }
    }
    rmSync(work, { recursive: true, force: true });
  }
});

const NAMED = new Set(["Return", "Escape", "space", "Tab", "BackSpace"]);
let windowId = "";

/** Presses X keys: named keys or the letters of a word; "sleep" waits between groups. */
async function keys(...names: string[]): Promise<void> {
  if (!windowId) {
    windowId = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" }).trim().split("\n")[0];
    execFileSync("xdotool", ["windowfocus", "--sync", windowId]);
  }
  for (const group of names.join(" ").split(" sleep ")) {
    const list = group.split(" ").flatMap((n) => (NAMED.has(n) ? [n] : [...n]));
    execFileSync("xdotool", ["key", "--delay", "80", ...list]);
    await new Promise((r) => setTimeout(r, 400));
  }
}

async function settled(): Promise<string[]> {
  await new Promise((r) => setTimeout(r, 500));
  return app.execute<string[]>("return window.__qrlIme.show()");
}

const cases: { name: string; start: string[]; keys: string[]; want: string[] }[] = [
  { name: "a conversion confirmed with Enter in an action line", start: ["a:前", "a:|", "a:後"], keys: ["nihongo", "space", "Return"], want: ["a:前", "a:日本語|", "a:後"] },
  { name: "a speaker name, then the speech", start: ["a:前", "d:|/"], keys: ["tarou", "space", "Return", "sleep", "Tab", "sleep", "ohayou", "Return"], want: ["a:前", "d:太郎/おはよう|"] },
  { name: "Escape cancels the composition", start: ["a:前|", "a:後"], keys: ["kanji", "Escape"], want: ["a:前|", "a:後"] },
  { name: "typing on after a confirmed conversion", start: ["a:|"], keys: ["nihongo", "space", "Return", "desu", "Return"], want: ["a:日本語です|"] },
  { name: "typing on while a conversion shows", start: ["a:|"], keys: ["nihongo", "space", "desu", "Return"], want: ["a:日本語です|"] },
  { name: "a conversion in an empty line right above a line", start: ["a:|", "a:ABC"], keys: ["nihongo", "space", "Return"], want: ["a:日本語|", "a:ABC"] },
  { name: "a conversion in the middle of a line", start: ["a:あ|い"], keys: ["nihongo", "space", "Return"], want: ["a:あ日本語|い"] },
  { name: "a conversion in an empty scene heading", start: ["s[alpha]:|", "a:後"], keys: ["heya", "space", "Return"], want: ["s[alpha]:部屋|", "a:後"] },
  { name: "Escape in an empty scene heading", start: ["s[alpha]:|", "a:後"], keys: ["kanji", "Escape"], want: ["s[alpha]:|", "a:後"] },
  { name: "a name typed into an empty speaker name beside a speech", start: ["a:前", "d:|/おはよう"], keys: ["tarou", "space", "Return"], want: ["a:前", "d:太郎|/おはよう"] },
  { name: "kana confirmed at the end of a speaker name", start: ["d:山|/はい", "d:/次"], keys: ["da", "Return"], want: ["d:山だ|/はい", "d:/次"] },
  { name: "Enter after a confirmed conversion starts a new line", start: ["a:|", "a:後"], keys: ["nihongo", "space", "Return", "sleep", "Return"], want: ["a:日本語", "a:|", "a:後"] },
];

describe.skipIf(missing.length > 0)("typing through IBus and Mozc in the real program", () => {
  it.each(cases)("$name", async ({ start, keys: k, want }) => {
    await app.execute("window.__qrlIme.set(arguments[0])", start);
    await keys(...k);
    expect(await settled()).toEqual(want);
  });
});
