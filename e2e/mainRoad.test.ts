// The main road in the real program: write a script, save it, quit, start again and open it by
// dialog, by command-line path and by a second launch; files that are not projects go through
// Save As; closing with unsaved changes asks first.
import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { encodeBody } from "../web/model/body";
import { emptyDraftContent, newDraft, parseProject, serializeProject, type Project } from "../web/model/project";
import { type Program, dropFiles, freshDir, programsClosedAfterEach, runPlain, scriptedDialogs, waitFor } from "./harness";

const launch = programsClosedAfterEach();



/** Real key presses on the program's window, as the writer makes them. */
function press(combo: string): void {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  const id = ids.trim().split("\n").at(-1)!;
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", combo]);
}

/** Types at the editor's caret the way an input method commits text. */
function type(app: Program, text: string): Promise<unknown> {
  return app.execute(
    `const pm = document.querySelector(".ProseMirror"); pm.focus(); document.execCommand("insertText", false, arguments[0]);`,
    text,
  );
}

const editorText = (app: Program) => app.execute<string>(`return document.querySelector(".ProseMirror").textContent`);

async function windowTitle(app: Program, expected: string): Promise<void> {
  await waitFor(`window title ${expected}`, async () => (await app.invoke("plugin:window|title")).ok === expected);
}

async function editorShows(app: Program, text: string): Promise<void> {
  await waitFor(`editor text ${text}`, async () => (await editorText(app)).includes(text));
}

/** Waits for the page's frame: the close guard is installed before the host learns the page is ready. */
async function frameReady(app: Program): Promise<void> {
  await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`));
  await windowTitle(app, "Quorlin Writer").catch(() => undefined);
}

/** What a draft keeps through a save and a load: identity, times and its text. */
const draftLines = (p: Project) => p.drafts.map((x) => [x.id, x.name, x.created, x.updated, x.body, x.cast]);

/** A data folder whose stored interface language is Japanese (the test machine's own is English). */
async function japaneseHome(): Promise<string> {
  const home = freshDir("qrl-data-");
  const app = await launch({ dataHome: home });
  await app.execute(`localStorage.setItem("qrl.language", JSON.stringify("ja"))`);
  void app.invoke("quit_app").catch(() => undefined);
  expect(await app.exitCode()).toBe(0);
  await app.close();
  return home;
}

function twoDraftProject(): Project {
  const first = newDraft({ ...emptyDraftContent(), body: encodeBody([{ type: "scene", text: "駅前（夜）" }, { type: "action", text: "雨が降っている。" }]) }, "初稿");
  const second = newDraft(
    {
      ...emptyDraftContent(),
      body: encodeBody([
        { type: "scene", text: "駅前（朝）" },
        { type: "dialog", character: "花子", text: "おはよう。", runs: [{ text: "おはよう", marks: ["bold"] }, { text: "。" }] },
      ]),
    },
    "第2稿",
  );
  return { title: "夜の駅", author: "山田", drafts: [first, second], activeId: second.id, snippets: [] };
}

describe("the main road", () => {
  it("writes a script, saves it, quits, and opens it again by dialog byte for byte", async () => {
    const home = freshDir("qrl-data-");
    const d = scriptedDialogs();
    const file = join(freshDir(), "脚本.qrlproj");

    const first = await launch({ dataHome: home, env: d.env });
    await frameReady(first);
    await type(first, "夜の駅に雨が降る");
    await windowTitle(first, "*Quorlin Writer");
    d.answer(file);
    press("ctrl+s");
    await waitFor("saved file", () => existsSync(file));
    await windowTitle(first, "脚本 - Quorlin Writer");
    expect(d.questions()).toMatchObject([
      { type: "save", defaultPath: "無題.qrlproj", filters: [{ name: "Quorlin Writer", extensions: ["qrlproj"] }] },
    ]);
    // The text was built before the name was chosen: the file keeps an empty title, which reads
    // back as the file's name.
    const saved = readFileSync(file, "utf8");
    expect(parseProject(saved).title).toBe("");
    press("ctrl+q");
    expect(await first.exitCode()).toBe(0);
    expect(d.questions()).toHaveLength(1);
    await first.close();

    const second = await launch({ dataHome: home, env: d.env });
    await frameReady(second);
    d.answer(file);
    press("ctrl+o");
    await editorShows(second, "夜の駅に雨が降る");
    await windowTitle(second, "脚本 - Quorlin Writer");
    expect(d.questions().at(-1)).toMatchObject({
      type: "open",
      filters: [{ name: "Quorlin Writer", extensions: ["qrlproj", "txt", "docx", "doc"] }],
    });
    await new Promise((r) => setTimeout(r, 500));
    await second.screenshot("main-road-opened.png");
    // Saved again without a change: written in place without a dialog, now with the title (and the
    // title page that loading fills from it); the draft's text comes back byte for byte.
    writeFileSync(file, "");
    press("ctrl+s");
    await waitFor("file written again", () => readFileSync(file, "utf8") !== "");
    const again = readFileSync(file, "utf8");
    expect(parseProject(again).title).toBe("脚本");
    expect(draftLines(parseProject(again))).toEqual(draftLines(parseProject(saved)));
    expect(d.questions().filter((q) => q.type === "save")).toHaveLength(1);
  });

  it("takes the writer's keys at the script's start at once: when the window opens and after a script is opened", async () => {
    const d = scriptedDialogs();
    const file = join(freshDir(), "駅.qrlproj");
    writeFileSync(file, serializeProject(twoDraftProject()));
    const app = await launch({ env: d.env });
    await frameReady(app);
    press("a");
    press("b");
    await waitFor("typed into the new script", async () => (await editorText(app)) === "ab");
    // Opened over unsaved work: the file is chosen first, then the work let go.
    d.answer(file, "Don't save");
    press("ctrl+o");
    await editorShows(app, "駅前（朝）");
    press("x");
    await waitFor("typed at the start of the opened script", async () => (await editorText(app)).startsWith("x駅前（朝）"));

    // On the title page the script is hidden: a script opened there does not take the keys.
    await app.click(".qrl-statusbar [data-view='cover']");
    d.answer(file, "Don't save");
    press("ctrl+o");
    await waitFor("opened again", async () => (await editorText(app)).startsWith("駅前（朝）"));
    press("y");
    await new Promise((r) => setTimeout(r, 300));
    expect(await app.execute<boolean>(`return !!document.activeElement?.closest(".qrl-prose--live")`)).toBe(false);
    expect(await editorText(app)).not.toContain("y");
    await app.click(".qrl-statusbar [data-view='body']");
    press("z");
    await waitFor("typed at the caret once the manuscript shows", async () => (await editorText(app)).startsWith("z駅前（朝）"));
  });

  it("opens a project given on the command line and from a second launch, drafts intact", async () => {
    const home = freshDir("qrl-data-");
    const d = scriptedDialogs();
    const dir = freshDir();
    const projectFile = join(dir, "二稿.qrlproj");
    const text = serializeProject(twoDraftProject());
    writeFileSync(projectFile, text);

    const app = await launch({ dataHome: home, env: d.env, args: [projectFile] });
    await editorShows(app, "おはよう。");
    await windowTitle(app, "夜の駅 - Quorlin Writer");
    // Save writes in place, without a dialog; both drafts' lines come back byte for byte (loading
    // fills the empty title page, which is stored beside them).
    writeFileSync(projectFile, "");
    press("ctrl+s");
    await waitFor("saved in place", () => readFileSync(projectFile, "utf8") !== "");
    const back = parseProject(readFileSync(projectFile, "utf8"));
    expect(draftLines(back)).toEqual(draftLines(parseProject(text)));
    expect([back.title, back.author, back.activeId]).toEqual(["夜の駅", "山田", parseProject(text).activeId]);
    expect(d.questions()).toEqual([]);

    const other = join(dir, "別の作品.qrlproj");
    const otherProject = twoDraftProject();
    otherProject.title = "";
    otherProject.activeId = otherProject.drafts[0].id;
    writeFileSync(other, serializeProject(otherProject));
    expect(await runPlain([other], { XDG_DATA_HOME: home })).toBe(0);
    await editorShows(app, "雨が降っている。");
    await windowTitle(app, "別の作品 - Quorlin Writer");
    expect(d.questions()).toEqual([]);
    press("ctrl+s");
    await waitFor("second project saved", () => parseProject(readFileSync(other, "utf8")).title === "別の作品");
    const resaved = parseProject(readFileSync(other, "utf8"));
    expect(resaved.drafts.map((x) => [x.id, x.name, x.body])).toEqual(otherProject.drafts.map((x) => [x.id, x.name, x.body]));
  });

  it("sends a text file and a PDF opened as scripts through Save As, leaving them untouched", async () => {
    const d = scriptedDialogs();
    const dir = freshDir();
    const txt = join(dir, "台本.txt");
    const pdf = join(dir, "scan.pdf");
    writeFileSync(txt, "駅前（夜）\n雨が降っている。\n");
    writeFileSync(pdf, "%PDF-1.4\n本文らしきもの\n");
    const home = freshDir("qrl-data-");

    const app = await launch({ dataHome: home, env: d.env });
    await frameReady(app);
    d.answer(txt);
    press("ctrl+o");
    await editorShows(app, "雨が降っている。");
    d.answer(join(dir, "台本.qrlproj"));
    press("ctrl+s");
    await waitFor("project beside the text file", () => existsSync(join(dir, "台本.qrlproj")));
    expect(d.questions().at(-1)).toMatchObject({ type: "save", defaultPath: join(dir, "台本.qrlproj") });
    expect(readFileSync(txt, "utf8")).toBe("駅前（夜）\n雨が降っている。\n");

    expect(await runPlain([pdf], { XDG_DATA_HOME: home })).toBe(0);
    await editorShows(app, "本文らしきもの");
    await windowTitle(app, "scan - Quorlin Writer");
    d.answer(null);
    press("ctrl+s");
    await waitFor("save dialog for the PDF", () => d.questions().at(-1)?.defaultPath === join(dir, "scan.qrlproj"));
    expect(readFileSync(pdf, "utf8")).toBe("%PDF-1.4\n本文らしきもの\n");
    expect(existsSync(join(dir, "scan.qrlproj"))).toBe(false);
  });

  it("asks before closing or quitting with unsaved changes; Cancel keeps the window, Don't save closes it", async () => {
    const d = scriptedDialogs();
    const app = await launch({ dataHome: await japaneseHome(), env: d.env });
    await frameReady(app);
    await type(app, "まだ保存していない");
    await windowTitle(app, "*Quorlin Writer");
    const recovery = join(app.dataHome, "com.quorlin.writer", "recovery.json");
    // A record left by an auto-save tick; an approved close removes it.
    expect(await app.invoke("recovery_write", { content: '{"path":null,"content":"x","savedAt":1}' })).toEqual({ ok: null });

    d.answer("キャンセル");
    expect(await app.invoke("plugin:window|close")).toEqual({ ok: null });
    await waitFor("save question", () => d.questions().length === 1);
    expect(d.questions()[0]).toMatchObject({
      type: "message",
      title: "ファイル保存の確認",
      message: "編集済みのファイルを保存していません。\n自動保存の内容は破棄されます。",
      kind: "warning",
      buttons: ["保存する", "保存しない", "キャンセル"],
    });
    await new Promise((r) => setTimeout(r, 300));
    expect(await app.invoke("plugin:window|is_visible")).toEqual({ ok: true });
    expect(await editorText(app)).toContain("まだ保存していない");
    expect(existsSync(recovery)).toBe(true);

    // Quit asks the same question and stops on Cancel too.
    d.answer("キャンセル");
    press("ctrl+q");
    await waitFor("quit question", () => d.questions().length === 2);
    await new Promise((r) => setTimeout(r, 300));
    expect(await app.invoke("plugin:window|is_visible")).toEqual({ ok: true });
    expect(existsSync(recovery)).toBe(true);

    d.answer("保存しない");
    void app.invoke("plugin:window|close").catch(() => undefined);
    expect(await app.exitCode()).toBe(0);
    expect(d.questions().map((q) => q.title)).toEqual(["ファイル保存の確認", "ファイル保存の確認", "ファイル保存の確認"]);
    expect(existsSync(recovery)).toBe(false);
  });

  it("opens the last project file dropped on the window and refuses a PDF", async () => {
    const d = scriptedDialogs();
    const app = await launch({ dataHome: await japaneseHome(), env: d.env });
    await frameReady(app);
    const dir = freshDir();
    const projectFile = join(dir, "落とした台本.qrlproj");
    writeFileSync(projectFile, serializeProject(twoDraftProject()));
    const pdf = join(dir, "資料.pdf");
    writeFileSync(pdf, "%PDF-1.4\n");

    await dropFiles([projectFile]);
    await editorShows(app, "おはよう。");
    await windowTitle(app, "夜の駅 - Quorlin Writer");

    await dropFiles([pdf]);
    await waitFor("refusal", () => d.questions().length === 1);
    expect(d.questions()[0]).toMatchObject({
      type: "message",
      kind: "error",
      title: "ファイル読み込みエラー",
      message: "適切なファイル形式でありません。",
    });
    expect(await editorText(app)).toContain("おはよう。");
  });
});
