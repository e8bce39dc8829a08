// Hostile calls and hostile files against the real program: every call answers, nothing hangs or grows without
// bound, and the page reaches only the files the writer chose.
import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, symlinkSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { type InvokeAnswer, type Program, freshDir, programsClosedAfterEach, scriptedDialogs, waitFor } from "./harness";
import { fuzzHostCalls } from "./hostFuzz";

const launch = programsClosedAfterEach();

/** The writer picks `path` in the open or save dialog; the host then lets the page use it. */
async function choose(app: Program, d: ReturnType<typeof scriptedDialogs>, path: string, kind: "open" | "save" = "open") {
  d.answer(path);
  expect(await app.invoke(`plugin:dialog|${kind}`, { filters: [] })).toEqual({ ok: path });
}

/** The program still answers. */
async function alive(app: Program): Promise<void> {
  expect(await app.invoke("plugin:os|platform")).toEqual({ ok: "linux" });
}

describe("arguments of the wrong kind", () => {
  it("answers an argument error from every service and keeps running", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const cases: Array<[string, Record<string, unknown>, RegExp]> = [
      ["plugin:dialog|open", { multiple: "yes" }, /^invalid args `multiple` for command `open`: invalid type: string "yes"/],
      ["plugin:dialog|save", { defaultPath: 7 }, /^invalid args `defaultPath` for command `save`/],
      ["plugin:dialog|message", { buttons: [1] }, /^invalid args `buttons` for command `message`/],
      ["plugin:dialog|open", { filters: [{ name: "x", extensions: [null] }] }, /^invalid args `filters` for command `open`/],
      ["plugin:window|set_title", { value: { a: 1 } }, /^invalid args `value` for command `set_title`/],
      ["plugin:fs|read_text_file", { path: [] }, /^invalid args `path` for command `read_text_file`/],
      ["plugin:event|listen", { event: 1.5 }, /^invalid args `event` for command `listen`/],
      ["write_bytes", { path: "/tmp/x", bytes: [1, "2"] }, /^invalid args `bytes` for command `write_bytes`/],
    ];
    for (const [cmd, args, expected] of cases) {
      const answer = await app.invoke(cmd, args);
      expect(String(answer.err), cmd).toMatch(expected);
    }
    expect(d.questions()).toEqual([]);
    await alive(app);
  });
});

describe("deeply nested messages", () => {
  it.each([10_000, 100_000, 1_000_000])("answers an error for arguments nested %i deep", async (depth) => {
    const app = await launch();
    const answer = await app.executeAsync<InvokeAnswer>(
      `const done = arguments[arguments.length - 1];
       let v = 1;
       for (let i = 0; i < arguments[0]; i++) v = [v];
       window.__QRL_HOST__.invoke("plugin:os|platform", { deep: v }).then((ok) => done({ ok }), (err) => done({ err }));`,
      depth,
    );
    expect(String(answer.err)).toMatch(/nested too deeply/);
    // The same text posted raw, past the page's own code, reaches the host itself.
    const raw = await app.executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       const n = arguments[0];
       const text = '{"cmd":"plugin:os|platform","args":{"deep":' + "[".repeat(n) + "]".repeat(n) + "}}";
       window.webkit.messageHandlers.qrl.postMessage(text).then((v) => done("answered " + v), (e) => done("refused " + e.message));`,
      depth,
    );
    expect(raw).toBe("refused the command message is nested too deeply");
    await alive(app);
  });
});

describe("files that are not regular files", () => {
  it("refuses a FIFO, a device and a folder at once, reading and writing", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const dir = freshDir();
    const fifo = join(dir, "pipe.qrlproj");
    execFileSync("mkfifo", [fifo]);
    for (const path of [fifo, "/dev/zero", dir]) {
      await choose(app, d, path);
      for (const [cmd, args] of [
        ["read_dropped_file", { path }],
        ["read_file_bytes", { path }],
        ["plugin:fs|read_text_file", { path }],
        ["write_file", { path, content: "x" }],
        ["write_bytes", { path, bytes: [1] }],
      ] as const) {
        const answer = await app.invoke(cmd, args);
        expect(String(answer.err), `${cmd} ${path}`).toMatch(/not a regular file|Is a directory/);
      }
    }
    await alive(app);
  });

  it("refuses a file above the size ceiling without reading it", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const big = join(freshDir(), "huge.docx");
    execFileSync("truncate", ["-s", "600M", big]);
    await choose(app, d, big);
    expect(String((await app.invoke("read_file_bytes", { path: big })).err)).toMatch(/too large/);
    expect(String((await app.invoke("read_dropped_file", { path: big })).err)).toMatch(/too large/);
    await alive(app);
  });
});

describe("paths from the page", () => {
  it("refuses a path with a NUL byte before touching anything", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const dir = freshDir();
    const target = join(dir, "x.txt");
    await choose(app, d, target, "save");
    for (const [cmd, args] of [
      ["write_file", { path: `${target}\u0000.qrlproj`, content: "x" }],
      ["write_bytes", { path: `${target}\u0000.docx`, bytes: [1] }],
      ["read_dropped_file", { path: `${target}\u0000.qrlproj` }],
    ] as const) {
      expect(String((await app.invoke(cmd, args)).err), cmd).toMatch(/^invalid args `path` for command `\w+`: .*NUL/);
    }
    expect(existsSync(target)).toBe(false);
  });

  it("reads and writes only files the writer chose, compared by their real place", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const dir = freshDir();
    const secret = join(dir, "secret.txt");
    writeFileSync(secret, "secret");
    const keys = join(dir, "authorized_keys");
    const refused = /^forbidden path: the writer has not chosen the file /;
    for (const [cmd, args] of [
      ["read_dropped_file", { path: "/etc/passwd" }],
      ["read_file_bytes", { path: secret }],
      ["plugin:fs|read_text_file", { path: secret }],
      ["write_file", { path: keys, content: "ssh-ed25519 AAAA" }],
      ["write_bytes", { path: keys, bytes: [1] }],
    ] as const) {
      expect(String((await app.invoke(cmd, args)).err), cmd).toMatch(refused);
    }
    expect(existsSync(keys)).toBe(false);

    // Chosen in the save dialog: written, read back, and reachable by another spelling of the same place.
    const chosen = join(dir, "台本.qrlproj");
    await choose(app, d, chosen, "save");
    expect(await app.invoke("write_file", { path: chosen, content: "一" })).toEqual({ ok: null });
    expect(await app.invoke("read_dropped_file", { path: join(dir, ".", "..", dir.split("/").at(-1)!, "台本.qrlproj") })).toEqual({ ok: "一" });
    // A link planted beside it leads elsewhere: refused, and so is a sibling of the chosen file.
    const link = join(dir, "link.qrlproj");
    symlinkSync(secret, link);
    expect(String((await app.invoke("read_dropped_file", { path: link })).err)).toMatch(refused);
    expect(String((await app.invoke("write_file", { path: join(dir, "other.qrlproj"), content: "x" })).err)).toMatch(refused);
    // Chosen in the open dialog: readable as text and as bytes.
    await choose(app, d, secret);
    expect(await app.invoke("read_file_bytes", { path: secret })).toEqual({ ok: [...Buffer.from("secret")] });
    // The program's own data folder needs no choice.
    const own = join(app.dataHome, "com.quorlin.writer", "note.txt");
    mkdirSync(join(app.dataHome, "com.quorlin.writer"), { recursive: true });
    expect(await app.invoke("write_file", { path: own, content: "own" })).toEqual({ ok: null });
  });

  it("lets the page save back to the project the previous run left in its recovery record", async () => {
    const home = freshDir("qrl-data-");
    const project = join(freshDir(), "復元.qrlproj");
    writeFileSync(project, "");
    mkdirSync(join(home, "com.quorlin.writer"), { recursive: true });
    writeFileSync(join(home, "com.quorlin.writer", "recovery.json"), JSON.stringify({ path: project, content: "{}", savedAt: 1 }));
    const app = await launch({ dataHome: home });
    expect(await app.invoke("write_file", { path: project, content: "restored" })).toEqual({ ok: null });
    expect(readFileSync(project, "utf8")).toBe("restored");
    // A record written in this run is the page's own word, not the writer's.
    const other = join(freshDir(), "later.qrlproj");
    expect(await app.invoke("recovery_write", { content: JSON.stringify({ path: other, content: "{}", savedAt: 2 }) })).toEqual({ ok: null });
    expect(String((await app.invoke("write_file", { path: other, content: "x" })).err)).toMatch(/not chosen/);
  });
});

describe("file names that are not UTF-8", () => {
  it("opens a Shift-JIS-named project from the command line and saves it back under the same name", async () => {
    const dir = freshDir();
    const nameBytes = Buffer.from([0x91, 0xe4, 0x96, 0x7b]); // 台本 in Shift-JIS
    const raw = Buffer.concat([Buffer.from(dir + "/"), nameBytes, Buffer.from(".qrlproj")]);
    writeFileSync(raw, "");
    const uri = "file://" + [...raw].map((b) => (b < 0x80 && b !== 0x25 ? String.fromCharCode(b) : "%" + b.toString(16).padStart(2, "0"))).join("");
    const app = await launch({ args: [uri] });
    // The page opened it (its name is the window's title) rather than reporting a read error.
    const title = await waitFor("project opened", async () => {
      const t = String((await app.invoke("plugin:window|title")).ok);
      return t !== "Quorlin Writer" && !t.startsWith("*") ? t : undefined;
    });
    // The page names the file in a form the host turns back into the same bytes.
    const escaped = title.replace(/ - Quorlin Writer$/, "");
    const written = await app.invoke("write_file", { path: `${dir}/${escaped}.qrlproj`, content: "保存" });
    expect(written).toEqual({ ok: null });
    expect(readFileSync(raw, "utf8")).toBe("保存");
    expect(readdirSync(dir)).toHaveLength(1);
  });
});

describe("temporary files of an interrupted write", () => {
  it("are removed when the target is next written, only when old and only our own", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const dir = freshDir();
    const target = join(dir, "x.qrlproj");
    const stale = join(dir, ".x.qrlproj.0a1b2c3d4e.tmp");
    const fresh = join(dir, ".x.qrlproj.5f6g7h8i9j.tmp");
    const foreign = [join(dir, ".x.qrlproj.short.tmp"), join(dir, ".y.qrlproj.0a1b2c3d4e.tmp"), join(dir, "x.qrlproj.0a1b2c3d4e.tmp")];
    for (const f of [stale, fresh, ...foreign]) writeFileSync(f, "partial");
    const old = new Date(Date.now() - 5 * 60_000);
    for (const f of [stale, ...foreign]) utimesSync(f, old, old);
    await choose(app, d, target, "save");
    expect(await app.invoke("write_file", { path: target, content: "new" })).toEqual({ ok: null });
    expect(existsSync(stale)).toBe(false);
    for (const f of [fresh, ...foreign]) expect(existsSync(f), f).toBe(true);
  });
});

describe("frames inside the page", () => {
  it("get no answer from the host; the main frame does", async () => {
    const app = await launch();
    const answers = await app.executeAsync<string[]>(
      `const done = arguments[arguments.length - 1];
       const frames = ["srcdoc", "about:blank"].map((src) => {
         const f = document.createElement("iframe");
         if (src === "srcdoc") f.srcdoc = "<p>x</p>"; else f.src = src;
         document.body.appendChild(f);
         return f;
       });
       Promise.all(frames.map((f) =>
         f.contentWindow.webkit.messageHandlers.qrl
           .postMessage(JSON.stringify({ cmd: "plugin:os|platform", args: {} }))
           .then((v) => "answered " + v, (e) => "refused " + e.message))).then(done);`,
    );
    expect(answers).toEqual([
      "refused the command bridge answers only the page's main frame",
      "refused the command bridge answers only the page's main frame",
    ]);
    await alive(app);
  });
});

describe("random calls", () => {
  it("every call to every command answers and the program never ends", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const { calls, answered } = await fuzzHostCalls(app, { seed: 25, calls: 600 });
    expect(answered).toBe(calls);
    await alive(app);
  });
});
