// Word and text in the real program: the export dialog writes a .docx and a .txt through the save dialog, a
// real Word-compatible program (LibreOffice) renders the .docx, and Word files open from the open dialog and by
// dropping them on the window.
import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { type Block, decodeBody, numberScenes } from "../web/model/body";
import { parsePlainText, serializeProject } from "../web/model/project";
import { plainTextExport } from "../web/interchange/plainTextExport";
import { readWordFile } from "../web/interchange/wordReader";
import { type Program, artifactsDir, dropFiles, freshDir, programsClosedAfterEach, repoRoot, scriptedDialogs, waitFor } from "./harness";
import { sampleProject } from "./printScript";

const launch = programsClosedAfterEach();
const fixtures = join(repoRoot, "web", "interchange", "fixtures");

function press(combo: string): void {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  const id = ids.trim().split("\n").at(-1)!;
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", combo]);
}

/** A data folder whose interface language is Japanese (the test machine's own is English). */
async function japaneseHome(): Promise<string> {
  const home = freshDir("qrl-data-");
  const first = await launch({ dataHome: home });
  await first.execute(`localStorage.setItem("qrl.language", JSON.stringify("ja"))`);
  await first.close();
  return home;
}

async function openSample(env: Record<string, string>, dataHome: string): Promise<Program> {
  const file = join(freshDir(), "夏の終わりの駅.qrlproj");
  writeFileSync(file, serializeProject(sampleProject()));
  const app = await launch({ env, dataHome, args: [file] });
  await waitFor("script shown", () =>
    app.execute<boolean>(`return (document.querySelector(".qrl-app-shell .ProseMirror")?.textContent ?? "").includes("行ってきます")`),
  );
  return app;
}

/** Ctrl+E, the tab, "書き出す". */
async function exportThroughDialog(app: Program, tab: "word" | "txt"): Promise<void> {
  press("ctrl+e");
  await app.click(`label[for=${tab}-ex-type]`);
  await app.click("[role=dialog] .justify-end button:last-child");
  await waitFor("dialog closed", () => app.execute<boolean>(`return !document.querySelector("#word-ex-type")`));
}

const sampleBlocks = (): Block[] => decodeBody(sampleProject().drafts[0].body);

/** The script's lines as the Word document writes them: numbered scenes, speaker「line」, action. */
function wordLines(blocks: Block[]): string[] {
  const numbers = numberScenes(blocks.filter((b) => b.type === "scene").map((b) => b.variant ?? "normal"));
  let k = 0;
  return blocks.map((b) => {
    if (b.type === "scene") {
      const n = numbers[k++];
      return (n === "" ? "" : n + "　") + b.text;
    }
    return b.type === "dialog" ? `${b.character ?? ""}「${b.text}」` : b.text;
  });
}

const pdfText = (file: string) => execFileSync("pdftotext", ["-raw", file, "-"], { encoding: "utf8" }).replace(/\s+/g, "");

describe("Word and text export from the window", () => {
  it("writes a Word file that reads back as the script and that LibreOffice renders", async () => {
    const d = scriptedDialogs();
    const app = await openSample(d.env, await japaneseHome());
    const dir = freshDir();
    const out = join(dir, "台本.docx");
    d.answer(out);
    await exportThroughDialog(app, "word");
    await waitFor("Word file written", () => existsSync(out), 30_000);
    expect(d.questions()).toEqual([
      expect.objectContaining({ type: "save", defaultPath: "夏の終わりの駅（第二稿）.docx", filters: [{ name: "Word", extensions: ["docx"] }] }),
    ]);
    // Written whole through a temporary file and a rename: nothing else is left beside it.
    expect(readdirSync(dir)).toEqual(["台本.docx"]);
    mkdirSync(artifactsDir, { recursive: true });
    copyFileSync(out, join(artifactsDir, "export-word.docx"));
    execFileSync("unzip", ["-tq", out]);

    // Our reader gives the title page, the cast lines, then every line of the script.
    const lines = (await readWordFile(out, async (p) => readFileSync(p))).split("\n");
    const body = wordLines(sampleBlocks());
    expect(lines.slice(-body.length)).toEqual(body);
    const front = lines.slice(0, -body.length).join("\n");
    for (const part of ["夏の終わりの駅", "山田花子", "鈴木太郎", "佐々木小次郎太"]) expect(front).toContain(part);

    // LibreOffice opens it without complaint and prints the vertical A4 landscape pages.
    const lo = freshDir("qrl-lo-");
    execFileSync(
      "soffice",
      ["--headless", "--norestore", `-env:UserInstallation=file://${lo}/profile`, "--convert-to", "pdf", "--outdir", lo, out],
      { timeout: 120_000, stdio: "ignore" },
    );
    const pdf = join(lo, "台本.pdf");
    expect(existsSync(pdf)).toBe(true);
    const info = execFileSync("pdfinfo", [pdf], { encoding: "utf8" });
    const [w, h] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(info)!.slice(1).map(Number);
    expect(w).toBeCloseTo(841.9, 0);
    expect(h).toBeCloseTo(595.3, 0);
    const pages = Number(/Pages:\s+(\d+)/.exec(info)![1]);
    expect(pages).toBeGreaterThanOrEqual(4);
    const text = pdfText(pdf);
    for (const part of ["夏の終わりの駅", "駅前のロータリー（夜）", "台本の締め切りは", "佐々木小次郎太", "回想・夏の海", "行ってきます。"]) {
      expect(text).toContain(part);
    }
    // Nothing runs off the paper: the header's title once stood past the right edge.
    const boxes = [...execFileSync("pdftotext", ["-bbox", pdf, "-"], { encoding: "utf8" }).matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g)];
    expect(boxes.length).toBeGreaterThan(100);
    const outside = boxes.filter((m) => Number(m[1]) < 0 || Number(m[2]) < 0 || Number(m[3]) > w || Number(m[4]) > h).map((m) => m[5]);
    expect(outside).toEqual([]);
    copyFileSync(pdf, join(artifactsDir, "export-word-libreoffice.pdf"));
    for (const page of [1, 2, 3]) {
      execFileSync("pdftoppm", ["-r", "60", "-png", "-singlefile", "-f", String(page), "-l", String(page), pdf, join(artifactsDir, `export-word-page${page}`)]);
    }
  }, 180_000);

  it("writes the plain-text script with the scene marks", async () => {
    const d = scriptedDialogs();
    const app = await openSample(d.env, await japaneseHome());
    const out = join(freshDir(), "台本.txt");
    d.answer(out);
    await exportThroughDialog(app, "txt");
    await waitFor("text file written", () => existsSync(out), 30_000);
    expect(d.questions()).toEqual([
      expect.objectContaining({ type: "save", defaultPath: "夏の終わりの駅（第二稿）.txt", filters: [{ name: "Text", extensions: ["txt"] }] }),
    ]);
    const written = readFileSync(out, "utf8");
    expect(written).toBe(plainTextExport(sampleProject().drafts[0].body));
    expect(written.split("\n").slice(0, 5)).toEqual([
      "◯駅前のロータリー（夜）",
      "台本の締め切りは12月。花子、傘を閉じる。",
      "花子「おはよう。今日は朝から雨が降っていて、駅までの道がとても長く感じられたの。」",
      "佐々木小次郎太「それは大変だったね。僕のほうは傘を忘れてしまって、コンビニで一本買ったところだよ。」",
      "■ホーム（夜）",
    ]);
    expect(written).toContain("\n□回想・夏の海\n");
  });

  it("reports a place that cannot be written and leaves nothing behind; a cancelled dialog writes nothing", async () => {
    const d = scriptedDialogs();
    const app = await openSample(d.env, await japaneseHome());
    d.answer(null);
    await exportThroughDialog(app, "word");
    await waitFor("save question", () => d.questions().length === 1);
    const dir = freshDir();
    const blocked = join(dir, "no-such-folder", "台本.docx");
    d.answer(blocked);
    await exportThroughDialog(app, "word");
    await waitFor("error dialog", () => d.questions().some((q) => q.type === "message"), 30_000);
    expect(d.questions().at(-1)).toMatchObject({ type: "message", kind: "error", title: "書き出しエラー", message: expect.stringContaining("(os error 2)") });
    expect(readdirSync(dir)).toEqual([]);
    expect(await app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`)).toBe(true);
  });
});

/** The blocks our reader makes of a Word fixture, as the open flow loads them. */
async function fixtureBlocks(name: string): Promise<Block[]> {
  return parsePlainText(await readWordFile(join(fixtures, name), async (p) => readFileSync(p)));
}

/** Waits until the editor shows exactly the blocks' lines: one line element per block, each holding its text. */
async function editorShowsBlocks(app: Program, blocks: Block[]): Promise<void> {
  const expected = blocks.map((b) => ({ type: b.type, text: (b.character ?? "") + b.text }));
  await waitFor(
    `editor lines ${expected.map((e) => e.text).join(" / ")}`,
    async () => {
      const shown = await app.execute<{ type: string; text: string }[]>(`
        return [...document.querySelectorAll(".qrl-app-shell .ProseMirror .pm-line")].map((el) => ({
          type: ["scene", "dialog", "action"].find((t) => el.classList.contains("pm-line--" + t)) ?? "?",
          text: el.textContent.replace(/[\\u200b]/g, ""),
        }));`);
      return (
        shown.length === expected.length &&
        shown.every((s, i) => s.type === expected[i].type && s.text.replace(/\s/g, "").includes(expected[i].text.replace(/\s/g, "")))
      );
    },
    15_000,
  );
}

const windowTitle = (app: Program, title: string) =>
  waitFor(`window title ${title}`, async () => (await app.invoke("plugin:window|title")).ok === title);

describe("Word files in the window", () => {
  it("open from the open dialog and by dropping them, .docx and .doc alike", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env, dataHome: await japaneseHome() });
    await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`));
    const dir = freshDir();
    const place = (fixture: string, name: string) => {
      copyFileSync(join(fixtures, fixture), join(dir, name));
      return join(dir, name);
    };
    const script = await fixtureBlocks("script.docx");
    expect(script.filter((b) => b.type === "scene").map((b) => b.text)).toEqual(["公園", "教室・朝"]);
    const english = await fixtureBlocks("english.doc");
    expect(english.length).toBeGreaterThan(1);

    d.answer(place("script.docx", "公園の台本.docx"));
    press("ctrl+o");
    await editorShowsBlocks(app, script);
    await windowTitle(app, "公園の台本 - Quorlin Writer");
    expect(d.questions().at(-1)).toMatchObject({ type: "open", filters: [{ name: "Quorlin Writer", extensions: ["qrlproj", "txt", "docx", "doc"] }] });

    d.answer(place("english.doc", "park.doc"));
    press("ctrl+o");
    await editorShowsBlocks(app, english);
    await windowTitle(app, "park - Quorlin Writer");
    await new Promise((r) => setTimeout(r, 500));
    await app.screenshot("word-open-doc.png");

    await dropFiles([place("script.doc", "落とした台本.doc")]);
    await editorShowsBlocks(app, await fixtureBlocks("script.doc"));
    await windowTitle(app, "落とした台本 - Quorlin Writer");

    await dropFiles([place("english.docx", "dropped.docx")]);
    await editorShowsBlocks(app, await fixtureBlocks("english.docx"));
    await windowTitle(app, "dropped - Quorlin Writer");
    // Every file opened as an unedited project: no save question was asked on the way.
    expect(d.questions().filter((q) => q.type === "message")).toEqual([]);
  });

  it("a damaged Word file shows the read error and keeps the open script", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env, dataHome: await japaneseHome() });
    await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`));
    const dir = freshDir();
    const good = join(dir, "台本.docx");
    copyFileSync(join(fixtures, "script.docx"), good);
    d.answer(good);
    press("ctrl+o");
    await editorShowsBlocks(app, await fixtureBlocks("script.docx"));
    const broken = join(dir, "壊れた.docx");
    writeFileSync(broken, readFileSync(good).subarray(0, 600));
    await dropFiles([broken]);
    await waitFor("error dialog", () => d.questions().some((q) => q.type === "message"));
    expect(d.questions().at(-1)).toMatchObject({ type: "message", kind: "error", title: "ファイル読み込みエラー", message: expect.stringMatching(/^Error: /) });
    await editorShowsBlocks(app, await fixtureBlocks("script.docx"));
    await windowTitle(app, "台本 - Quorlin Writer");
  });

  it("draft import takes only draft files: a Word file chosen there is refused and the drafts stay as they were", async () => {
    const d = scriptedDialogs();
    const app = await openSample(d.env, await japaneseHome());
    const docx = join(freshDir(), "台本.docx");
    copyFileSync(join(fixtures, "script.docx"), docx);
    // Lines far from the screen are drawn as empty boxes, so the script is compared by its lines and the drafts.
    const script = () =>
      app.execute<string>(
        `return [document.querySelectorAll(".qrl-app-shell .ProseMirror > .pm-line").length, document.querySelector(".qrl-draft-switcher")?.textContent].join("|")`,
      );
    const before = await script();
    d.answer(docx);
    await app.invoke("plugin:menu|activate", { id: "importDraft" });
    await waitFor("refusal", () => d.questions().some((q) => q.type === "message"));
    expect(d.questions()).toEqual([
      expect.objectContaining({ type: "open", filters: [{ name: "Quorlin Writer 稿", extensions: ["qrldraft"] }] }),
      expect.objectContaining({
        type: "message",
        kind: "error",
        title: "稿を読み込めませんでした",
        message: "このファイルは稿ファイル（.qrldraft）ではないようです。",
      }),
    ]);
    expect(await script()).toBe(before);
    await windowTitle(app, "夏の終わりの駅 - Quorlin Writer");
  });
});
