import { describe, expect, it } from "vitest";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { dropFiles, freshDir, programsClosedAfterEach, scriptedDialogs, waitFor } from "./harness";

const launch = programsClosedAfterEach();



describe("platform services", () => {
  it("answers dialogs from a script and records the questions", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    d.answer("保存しない");
    expect(
      await app.invoke("plugin:dialog|message", {
        title: "ファイル保存の確認",
        message: "編集済みのファイルを保存していません。",
        kind: "warning",
        buttons: ["保存する", "保存しない", "キャンセル"],
        cancel: "キャンセル",
      }),
    ).toEqual({ ok: "保存しない" });
    // Nothing scripted: as if the writer closed the box.
    expect(await app.invoke("plugin:dialog|message", { message: "x", buttons: ["OK"], cancel: "Cancel" })).toEqual({ ok: "Cancel" });
    d.answer("/tmp/chosen.qrlproj");
    expect(
      await app.invoke("plugin:dialog|save", {
        defaultPath: "無題.qrlproj",
        filters: [{ name: "Quorlin Writer", extensions: ["qrlproj"] }],
      }),
    ).toEqual({ ok: "/tmp/chosen.qrlproj" });
    expect(await app.invoke("plugin:dialog|open", { filters: [] })).toEqual({ ok: null });
    expect(await app.invoke("plugin:dialog|message", { kind: "question" })).toMatchObject({ err: expect.stringMatching(/kind/) });
    const qs = d.questions();
    expect(qs.map((q) => q.type)).toEqual(["message", "message", "save", "open"]);
    expect(qs[0]).toMatchObject({ title: "ファイル保存の確認", kind: "warning", buttons: ["保存する", "保存しない", "キャンセル"] });
    expect(qs[2]).toMatchObject({ defaultPath: "無題.qrlproj", filters: [{ name: "Quorlin Writer", extensions: ["qrlproj"] }] });
  });

  it("reads a text file only when the writer chose it in an open dialog", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    const file = join(freshDir(), "台本.txt");
    writeFileSync(file, Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from("柱\n"), Buffer.from([0xff]), Buffer.from("x")]));
    const before = await app.invoke("plugin:fs|read_text_file", { path: file });
    expect(before.err).toMatch(/forbidden/);
    d.answer(file);
    expect(await app.invoke("plugin:dialog|open", { filters: [{ name: "Text", extensions: ["txt"] }] })).toEqual({ ok: file });
    expect(await app.invoke("plugin:fs|read_text_file", { path: file })).toEqual({ ok: "柱\n\uFFFDx" });
  });
});

describe("files dropped on the window", () => {
  it("reach the page as real paths", async () => {
    const app = await launch();
    await app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__drops = [];
       window.__QRL_HOST__.listen("window-file-drop", (e) => window.__drops.push(e.payload)).then(() => done(null));`,
    );
    const dir = freshDir();
    const file = join(dir, "落とす 台本.qrlproj");
    writeFileSync(file, "");
    await dropFiles([file]);
    const drops = await waitFor("drop event", () => app.execute<unknown[]>("return window.__drops.length ? window.__drops : null"));
    expect(drops).toEqual([{ paths: [file] }]);
    // WebKit's own navigation to the dropped file was refused: the page is still ours.
    expect(await app.execute("return location.href")).toBe("app://localhost/index.html");
  });
});
