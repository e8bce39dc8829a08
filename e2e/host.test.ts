import { describe, expect, it } from "vitest";
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { execFileSync } from "node:child_process";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { freshDir, programsClosedAfterEach, runPlain, scriptedDialogs, waitFor } from "./harness";

const launch = programsClosedAfterEach();

const dataFolder = (home: string) => join(home, "com.quorlin.writer");


/** The writer picks each path in the save dialog: the host lets the page reach only such files. */
async function chosen(app: Awaited<ReturnType<typeof launch>>, d: ReturnType<typeof scriptedDialogs>, ...paths: string[]) {
  for (const path of paths) {
    d.answer(path);
    expect(await app.invoke("plugin:dialog|save", { filters: [] })).toEqual({ ok: path });
  }
}

describe("the command bridge in the real program", () => {
  it("writes, reads and recovers files through the page's commands", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const dir = freshDir();
    const file = join(dir, "脚本 1.qrlproj");
    await chosen(app, d, file, join(dir, "missing", "x.txt"), dir, join(dir, "a.docx"));

    expect(await app.invoke("write_file", { path: file, content: "\uFEFF一行目\n二行目" })).toEqual({ ok: null });
    expect(readFileSync(file, "utf8")).toBe("\uFEFF一行目\n二行目");
    expect(await app.invoke("read_dropped_file", { path: file })).toEqual({ ok: "\uFEFF一行目\n二行目" });

    expect(await app.invoke("write_file", { path: join(dir, "missing", "x.txt"), content: "x" })).toEqual({
      err: "No such file or directory (os error 2)",
    });
    expect(await app.invoke("read_dropped_file", { path: dir })).toEqual({ err: "Is a directory (os error 21)" });

    const bin = join(dir, "a.docx");
    expect(await app.invoke("write_bytes", { path: bin, bytes: [0, 255, 80, 75] })).toEqual({ ok: null });
    expect([...readFileSync(bin)]).toEqual([0, 255, 80, 75]);
    expect(await app.invoke("read_file_bytes", { path: bin })).toEqual({ ok: [0, 255, 80, 75] });

    expect(await app.invoke("recovery_read")).toEqual({ ok: null });
    expect(await app.invoke("recovery_write", { content: '{"path":null}' })).toEqual({ ok: null });
    expect(readFileSync(join(dataFolder(app.dataHome), "recovery.json"), "utf8")).toBe('{"path":null}');
    expect(await app.invoke("recovery_read")).toEqual({ ok: '{"path":null}' });
    expect(await app.invoke("recovery_clear")).toEqual({ ok: null });
    expect(await app.invoke("recovery_clear")).toEqual({ ok: null });
    expect(existsSync(join(dataFolder(app.dataHome), "recovery.json"))).toBe(false);
  });

  it("answers unknown commands, bad arguments and refused services with their texts", async () => {
    const app = await launch();
    expect(await app.invoke("Quit_App")).toEqual({ err: "Command Quit_App not found" });
    expect(await app.invoke("write_file", { content: "x" })).toEqual({
      err: "invalid args `path` for command `write_file`: command write_file missing required key path",
    });
    expect(await app.invoke("has_package_identity")).toEqual({ ok: false });
    expect(await app.invoke("set_vertical_ime", { vertical: true })).toEqual({ ok: null });
    expect(await app.invoke("plugin:os|platform")).toEqual({ ok: "linux" });
    // The page may retitle its window but never move or show it.
    expect(await app.invoke("plugin:window|set_title", { value: "題名 - Quorlin Writer" })).toEqual({ ok: null });
    expect(await app.invoke("plugin:window|title")).toEqual({ ok: "題名 - Quorlin Writer" });
    const refused = await app.invoke("plugin:window|set_position", { x: 0, y: 0 });
    expect(refused.err).toMatch(/not allowed/);
  });

  it("answers calls in the order they were made", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const file = join(freshDir(), "order.txt");
    await chosen(app, d, file);
    const big = "あ".repeat(300_000);
    const answers = await app.executeAsync<unknown[]>(
      `const done = arguments[arguments.length - 1];
       const h = window.__QRL_HOST__;
       Promise.all([h.invoke("write_file", {path: arguments[0], content: arguments[1]}),
                    h.invoke("read_dropped_file", {path: arguments[0]}).then((t) => t.length)]).then(done, (e) => done(["err", e]));`,
      file,
      big,
    );
    expect(answers).toEqual([null, big.length]);
  });

  it("ends with exit code 0 on quit_app", async () => {
    const app = await launch();
    void app.invoke("quit_app").catch(() => undefined);
    expect(await app.exitCode()).toBe(0);
  });
});

describe("window geometry", () => {
  it("restores the size saved by the previous run", async () => {
    const home = freshDir("qrl-data-");
    const first = await launch({ dataHome: home });
    // The page hears moves and resizes once its frame is up (the first paint waits for the Japanese fonts).
    await waitFor("frame", () => first.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`));
    // Resizing from outside the page, as a writer would; the page saves 300 ms after the last change.
    // GTK keeps a hidden leader window of the same name: take the visible one.
    const windowId = await waitFor("visible window", () =>
      execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" })
        .trim()
        .split("\n")
        .at(-1),
    );
    execFileSync("xdotool", ["windowsize", windowId, "900", "640"]);
    execFileSync("xdotool", ["windowmove", windowId, "40", "30"]);
    const saved = await waitFor("window.json", () => {
      const f = join(dataFolder(home), "window.json");
      if (!existsSync(f)) return undefined;
      const v = JSON.parse(readFileSync(f, "utf8"));
      return v.width === 900 && v.height === 640 && v.x === 40 && v.y === 30 ? readFileSync(f, "utf8") : undefined;
    });
    expect(saved).toBe('{"width":900,"height":640,"x":40,"y":30}');
    await first.close();

    const second = await launch({ dataHome: home });
    expect(await second.invoke("plugin:window|inner_size")).toEqual({ ok: { width: 900, height: 640 } });
    expect(await second.invoke("plugin:window|outer_position")).toEqual({ ok: { x: 40, y: 30 } });
  });

  it("fills the monitor when nothing was saved, and ignores a zero size", async () => {
    const home = freshDir("qrl-data-");
    mkdirSync(dataFolder(home), { recursive: true });
    writeFileSync(join(dataFolder(home), "window.json"), '{"width":0,"height":600,"x":0,"y":0}');
    const app = await launch({ dataHome: home });
    expect(await app.invoke("plugin:window|inner_size")).toEqual({ ok: { width: 1920, height: 1080 } });
    expect(await app.invoke("window_size_save", { width: 0, height: 10, x: 1, y: 1 })).toEqual({ ok: null });
    expect(readFileSync(join(dataFolder(home), "window.json"), "utf8")).toBe('{"width":0,"height":600,"x":0,"y":0}');
  });
});

describe("state that lives between runs", () => {
  it("keeps local storage across a restart", async () => {
    const home = freshDir("qrl-data-");
    const first = await launch({ dataHome: home });
    await first.execute("localStorage.setItem('qrl.language', JSON.stringify('en'))");
    void first.invoke("quit_app").catch(() => undefined);
    expect(await first.exitCode()).toBe(0);
    await first.close();
    const second = await launch({ dataHome: home });
    expect(await second.execute("return localStorage.getItem('qrl.language')")).toBe('"en"');
  });
});

describe("files opened from the operating system", () => {
  it("queues paths until the page is ready, then forwards later ones to the running program", async () => {
    const dir = freshDir();
    const first = join(dir, "開く 1.qrlproj");
    writeFileSync(first, "");
    const home = freshDir("qrl-data-");
    const d = scriptedDialogs();
    // The file named at start arrives before the page listens; the page's hand-over opens it.
    const app = await launch({ dataHome: home, args: [first], env: d.env });
    const title = () => app.invoke("plugin:window|title").then((a) => a.ok);
    await waitFor("first file opened", async () => (await title()) === "開く 1 - Quorlin Writer");

    // A second launch hands its file to the running program and ends.
    const second = join(dir, "二本目.qrlproj");
    writeFileSync(second, "");
    expect(await runPlain([second, "https://example.invalid/x"], { XDG_DATA_HOME: home })).toBe(0);
    await waitFor("second file opened", async () => (await title()) === "二本目 - Quorlin Writer");

    // The page took everything: a later handshake finds nothing queued, and no question was asked.
    expect(await app.invoke("frontend_ready")).toEqual({ ok: [] });
    expect(d.questions()).toEqual([]);
    expect(statSync(second).size).toBe(0);
  });
});

describe("closing the window", () => {
  it("waits for the page's close guard, which asks before unsaved work is lost", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    await app.type(".ProseMirror", "書きかけ");

    // Nothing scripted: the box is closed without a choice, which cancels.
    void app.invoke("plugin:window|close");
    await waitFor("save question", () => d.questions().length === 1);
    const question = d.questions()[0] as { buttons: string[] };
    expect(question).toMatchObject({ type: "message", kind: "warning" });
    expect(question.buttons).toHaveLength(3);
    expect(await app.invoke("plugin:window|is_visible")).toEqual({ ok: true });

    // "Don't save" this time.
    d.answer(question.buttons[1]);
    void app.invoke("plugin:window|close").catch(() => undefined);
    expect(await app.exitCode()).toBe(0);
    expect(d.questions()).toHaveLength(2);
  });
});

describe("the page stays the application's own", () => {
  it("fetches nothing from the network and cannot navigate away", async () => {
    const hits: string[] = [];
    const server = createServer((req, res) => {
      hits.push(req.url ?? "");
      res.end("<html><body>remote</body></html>");
    });
    await new Promise<void>((r) => server.listen(0, "127.0.0.1", r));
    const port = (server.address() as AddressInfo).port;
    try {
      const app = await launch();
      const fetched = await app.executeAsync<string>(
        `const done = arguments[arguments.length - 1];
         const img = new Image(); img.src = arguments[0] + "img.png"; document.body.appendChild(img);
         fetch(arguments[0] + "data").then(() => done("fetched"), () => done("blocked"));`,
        `http://127.0.0.1:${port}/`,
      );
      expect(fetched).toBe("blocked");
      await app.execute("location.href = arguments[0]", `http://127.0.0.1:${port}/page`);
      await new Promise((r) => setTimeout(r, 1000));
      expect(await app.execute("return location.origin")).toBe("app://localhost");
      expect(hits).toEqual([]);
    } finally {
      server.close();
    }
  });
});
