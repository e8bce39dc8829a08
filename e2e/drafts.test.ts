// Writing aids and drafts in the real program: page headers and footers, speaker-name completion by
// keys, a scene number's menu, drafts added, switched, compared, renamed, deleted and saved.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { decodeBody, encodeBody, type Block } from "../web/model/body";
import { parseProject } from "../web/model/project";
import { type Program, freshDir, programsClosedAfterEach, scriptedDialogs, waitFor } from "./harness";

const launch = programsClosedAfterEach();

/** Real key presses on the program's window. */
function press(combo: string): void {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  const id = ids.trim().split("\n").at(-1)!;
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", combo]);
}

/** Text at the editor's caret, committed the way an input method commits it. */
function type(app: Program, text: string): Promise<unknown> {
  return app.execute(`document.execCommand("insertText", false, arguments[0]);`, text);
}

const speech = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも";
const script: Block[] = [
  { type: "scene", text: "駅前ロータリー（夜）" },
  { type: "dialog", character: "太郎", text: speech },
  { type: "dialog", character: "花子", text: speech },
  { type: "dialog", character: "太一（ＯＳ）", text: speech },
  ...Array.from({ length: 14 }, (): Block => ({ type: "action", text: speech + speech })),
  { type: "scene", text: "病院・廊下" },
  { type: "scene", text: "屋上", variant: "normal-cross" },
  { type: "dialog", character: "", text: "" },
];
const emptyDialog = script.length - 1;

async function load(app: Program, blocks: Block[]): Promise<void> {
  await app.executeAsync(
    `const done = arguments[arguments.length - 1]; window.__qrlEditorBench.load(arguments[0]).then(() => done(null));`,
    encodeBody(blocks),
  );
}

const storeText = (app: Program) =>
  app.execute<string>(`return Array.from(document.querySelectorAll(".qrl-editor-screen .ProseMirror")).map((e) => e.textContent).join("")`);

async function goToLine(app: Program, line: number): Promise<void> {
  await app.execute(`document.querySelector(".qrl-app-shell .qrl-prose .ProseMirror").focus();`);
  await app.executeAsync(
    `const done = arguments[arguments.length - 1]; window.__qrlEditorBench.typing(0, arguments[0]).then(() => done(null));`,
    line,
  );
}

const sceneBoxes = (app: Program) =>
  app.execute<string[]>(`return Array.from(document.querySelectorAll(".qrl-editor-screen .qrl-scene-no")).map((e) => e.textContent)`);

describe("writing aids and drafts", () => {
  it("draws page furniture, completes a speaker, changes a scene's kind, and keeps drafts", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    await app.loadEditorBench();
    await waitFor("editor", () => app.execute<boolean>("return !!window.__qrlEditorBench && !!document.querySelector('.qrl-open-project-settings')"));
    await load(app, script);

    // Title through the project settings dialog; headers carry it.
    await app.click(".qrl-open-project-settings");
    await app.type("input[data-field=title]", "雨の駅");
    press("Escape");
    await waitFor("dialog closed", async () => !(await app.execute<boolean>(`return !!document.querySelector(".qrl-project-settings")`)));

    const chrome = await app.execute<{ headers: string[][]; footers: string[] }>(`
      const layer = document.querySelector(".qrl-editor-screen .qrl-page-chrome");
      return {
        headers: Array.from(layer.querySelectorAll(".qrl-sheet-header")).map((h) => Array.from(h.children).map((c) => c.textContent)),
        footers: Array.from(layer.querySelectorAll(".qrl-sheet-footer")).map((f) => f.textContent),
      };`);
    expect(chrome.footers.length).toBeGreaterThanOrEqual(2);
    expect(chrome.footers.slice(0, 2)).toEqual(["－1－", "－2－"]);
    expect(chrome.headers[0]).toEqual(["1", "雨の駅"]);
    expect(chrome.headers[1][0]).toBe("雨の駅");
    expect(await sceneBoxes(app)).toEqual(["1", "2", "3"]);
    await app.execute(`const s = document.querySelector(".qrl-editor-screen"); s.scrollLeft = s.scrollWidth;`);
    await app.screenshot("page-chrome.png");

    // Completion: the first character of a name offers the two names that start with it.
    await goToLine(app, emptyDialog);
    await type(app, "太");
    const items = await waitFor("name popup", async () => {
      const list = await app.execute<string[]>(
        `const p = document.querySelector(".qrl-char-autocomplete"); return p && p.style.display !== "none" ? Array.from(p.querySelectorAll(".qrl-char-autocomplete__item")).map((b) => b.textContent) : null`,
      );
      return list && list.length > 0 ? list : null;
    });
    expect(items).toEqual(["太郎", "太一"]);
    press("Down");
    await waitFor("second name active", () =>
      app.execute<boolean>(`return document.querySelector(".qrl-char-autocomplete .is-active")?.textContent === "太一"`),
    );
    press("Right");
    await waitFor("suffix level", () => app.execute<boolean>(`return !!document.querySelector(".qrl-char-autocomplete__back")`));
    await app.screenshot("name-popup.png");
    press("Down");
    press("Return");
    await waitFor("popup hidden", () =>
      app.execute<boolean>(`return document.querySelector(".qrl-char-autocomplete").style.display === "none"`),
    );
    await type(app, "はい");
    await waitFor("speaker and speech", async () => (await storeText(app)).endsWith("太一（ＯＳ）はい"));

    // The second scene's number opens the menu; "A番号" renumbers it and the one after.
    await app.click('.qrl-editor-screen .qrl-scene-no[data-block="18"]');
    await waitFor("scene menu", () => app.execute<boolean>(`return !!document.querySelector(".qrl-scene-menu")`));
    expect(await app.execute<string>(`return document.querySelector(".qrl-scene-menu .is-current").textContent`)).toBe("通常番号");
    await app.screenshot("scene-menu.png");
    await app.click('.qrl-scene-menu button[data-variant="alpha"]');
    await waitFor("renumbered", async () => JSON.stringify(await sceneBoxes(app)) === JSON.stringify(["1", "1A", "2"]));
    expect(await app.execute<boolean>(`return !document.querySelector(".qrl-scene-menu") && document.activeElement.classList.contains("ProseMirror")`)).toBe(true);

    // A second draft copied from the first, changed, then the first again with the second beside it.
    await app.click(".qrl-open-project-settings");
    await app.click('[data-action="add-draft"]');
    await app.execute(`document.querySelector("input[data-field=draft-name]").select()`);
    await app.type("input[data-field=draft-name]", "第二稿");
    await app.click('[data-action="create-draft"]');
    await waitFor("second draft active", () => app.execute<boolean>(`return document.querySelector(".qrl-draft-switcher button").textContent.includes("第二稿")`));
    await goToLine(app, 0);
    await type(app, "改");
    await waitFor("changed", async () => (await storeText(app)).startsWith("改"));

    await app.click(".qrl-draft-switcher > button");
    await app.click("[data-draft-switch]");
    await waitFor("first draft back", async () => (await storeText(app)).startsWith("駅前"));
    await app.click(".qrl-draft-switcher > button");
    await app.click("[data-draft-compare]");
    const paneText = await waitFor("compare pane", () =>
      app.execute<string | null>(`return document.querySelector(".qrl-compare-pane .qrl-compare-prose .ProseMirror")?.textContent ?? null`),
    );
    expect(paneText.startsWith("改駅前")).toBe(true);
    // The interface follows the system language, English under the test display.
    expect(["「第二稿」との比較を解除", "Stop comparing with “第二稿”"]).toContain(
      await app.execute<string>(`return document.querySelector(".qrl-stop-comparing").textContent`),
    );
    expect(await app.execute<boolean>(`return document.querySelector(".qrl-compare-prose .ProseMirror").contentEditable === "false"`)).toBe(true);
    // Both scroll; the pane draws the lines of the pages it reaches.
    await app.executeAsync(`
      const done = arguments[arguments.length - 1];
      const pane = document.querySelector(".qrl-compare-scroll");
      const screen = document.querySelector(".qrl-editor-screen");
      pane.scrollLeft = pane.scrollWidth;
      screen.scrollLeft = screen.scrollWidth;
      requestAnimationFrame(() => requestAnimationFrame(() => done(null)));`);
    const drawn = await app.execute<{ pane: number; screenAtEnd: boolean; paneAtEnd: boolean }>(`
      const pane = document.querySelector(".qrl-compare-scroll");
      const screen = document.querySelector(".qrl-editor-screen");
      return {
        pane: document.querySelectorAll(".qrl-compare-prose .ProseMirror > .pm-line:not(.pm-line--placeholder)").length,
        paneAtEnd: pane.scrollLeft + pane.clientWidth >= pane.scrollWidth - 1,
        screenAtEnd: screen.scrollLeft + screen.clientWidth >= screen.scrollWidth - 1,
      };`);
    expect(drawn.pane).toBeGreaterThan(0);
    expect(drawn.paneAtEnd && drawn.screenAtEnd).toBe(true);
    // Control and the wheel zoom both panes out; the page does not scroll meanwhile.
    const paperZoom = () => app.execute<number>(`return parseFloat(document.querySelector(".qrl-editor-screen .qrl-paper").style.zoom)`);
    expect(await paperZoom()).toBe(1);
    execFileSync("xdotool", ["mousemove", "900", "800", "keydown", "ctrl", "click", "--repeat", "10", "--delay", "30", "5", "keyup", "ctrl"]);
    await waitFor("zoomed out", async () => (await paperZoom()) < 0.8);
    expect(await app.execute<number>(`return parseFloat(document.querySelector(".qrl-compare-scroll .qrl-paper").style.zoom)`)).toBe(await paperZoom());
    // The pane's pages stand on its sheets as the editor's do: its width comes from its page count,
    // not from the lines it happens to draw (which once grew it frame by frame, past its sheets).
    const pane = await app.execute<{ width: number; sheets: number }>(
      `return { width: document.querySelector(".qrl-compare-prose").offsetWidth, sheets: document.querySelectorAll(".qrl-compare-scroll .qrl-sheet-bg").length }`,
    );
    expect(pane.sheets).toBeGreaterThan(1);
    expect(Math.abs(pane.width - (688 * pane.sheets - 86)), `pane width ${pane.width} for ${pane.sheets} sheets`).toBeLessThanOrEqual(1);
    await app.screenshot("compare-pane.png");

    // Rename the second draft, add a third and delete it, save: the file holds the drafts shown.
    await app.click(".qrl-open-project-settings");
    const rows = await app.execute<string[]>(`return Array.from(document.querySelectorAll("[data-draft-row]")).map((r) => r.dataset.draftRow)`);
    expect(rows).toHaveLength(2);
    await app.click(`[data-draft-row="${rows[1]}"] button:nth-of-type(3)`);
    await app.execute(`document.querySelector("input[data-draft-rename]").select()`);
    await app.type("input[data-draft-rename]", "決定稿");
    press("Return");
    await waitFor("renamed", () => app.execute<boolean>(`return document.querySelector('[data-draft-row="${rows[1]}"]').textContent.includes("決定稿")`));
    await app.click('[data-action="add-draft"]');
    await app.click('[data-action="create-draft"]');
    await app.click(".qrl-open-project-settings");
    await waitFor("three drafts", async () => (await app.execute<number>(`return document.querySelectorAll("[data-draft-row]").length`)) === 3);
    await app.click(`[data-draft-row]:last-child button:nth-of-type(4)`);
    await app.click(`[role=dialog] [role=dialog] button:last-child`);
    await waitFor("two drafts", async () => (await app.execute<number>(`return document.querySelectorAll("[data-draft-row]").length`)) === 2);
    const shown = await app.execute<string[]>(`return Array.from(document.querySelectorAll("[data-draft-row] .truncate")).map((e) => e.textContent)`);
    press("Escape");

    const file = join(freshDir(), "雨の駅.qrlproj");
    d.answer(file);
    press("ctrl+s");
    await waitFor("saved", () => existsSync(file) && readFileSync(file, "utf8") !== "");
    const saved = parseProject(readFileSync(file, "utf8"));
    expect(saved.drafts.map((x) => x.name)).toEqual(shown);
    expect(shown).toEqual(["初稿", "決定稿"]);
    const second = decodeBody(saved.drafts[1].body);
    expect(second[0].text.startsWith("改")).toBe(true);
    expect(decodeBody(saved.drafts[0].body).at(-1)).toMatchObject({ character: "太一（ＯＳ）", text: "はい" });
  });
});
