// The writer's sidebar and find bar in the real program: the cast with counts, find and replace on a
// long script, renaming a character everywhere, a snippet by key, jumping to a scene, and the
// window with characters highlighted.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { countOccurrences, characterCounts } from "../web/manuscript/derived";
import { decodeBody, encodeBody, type Block } from "../web/model/body";
import { allSuffixes, newCastMember } from "../web/model/records";
import { emptyDraftContent, newDraft, parseProject, serializeProject } from "../web/model/project";
import { sampleScript } from "../web/testing/editorBench";
import { type Program, freshDir, programsClosedAfterEach, scriptedDialogs, waitFor } from "./harness";

const launch = programsClosedAfterEach();

function press(combo: string): void {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  const id = ids.trim().split("\n").at(-1)!;
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", combo]);
}

const pause = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** A data folder with Japanese as the interface language and one application snippet. */
async function preparedHome(): Promise<string> {
  const home = freshDir("qrl-data-");
  const app = await launch({ dataHome: home });
  await app.execute(
    `localStorage.setItem("qrl.language", JSON.stringify("ja"));
     localStorage.setItem("qrl.snippets", JSON.stringify([{ id: "s1", type: "action", text: "（間）", label: "間", scope: "app", order: 0 }]));`,
  );
  void app.invoke("quit_app").catch(() => undefined);
  expect(await app.exitCode()).toBe(0);
  await app.close();
  return home;
}

/** About 150 pages: the editor's sample rounds, with 太郎 named in the narrative here and there. */
function longScript(): string {
  const blocks = decodeBody(sampleScript(150));
  const out: Block[] = [];
  blocks.forEach((b, i) => {
    out.push(b);
    if (i % 60 === 1) out.push({ type: "action", text: "太郎が駅に走ってくる。" });
  });
  return encodeBody(out);
}

const click = (app: Program, selector: string) =>
  waitFor(`click ${selector}`, () =>
    app.execute<boolean>(`const el = document.querySelector(arguments[0]); if (!el) return false; el.click(); return true;`, selector),
  );

/** Clicks the first button whose text is exactly `label`. */
const clickButton = (app: Program, label: string) =>
  waitFor(`button ${label}`, () =>
    app.execute<boolean>(
      `const b = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === arguments[0] && !x.disabled);
       if (!b) return false; b.click(); return true;`,
      label,
    ),
  );

/** Sets a React-controlled field the way typing does. */
const setField = (app: Program, selector: string, value: string) =>
  app.execute(
    `const el = document.querySelector(arguments[0]);
     const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));`,
    selector,
    value,
  );

const counter = (app: Program) => app.execute<string>(`return document.querySelector("[data-find-counter]")?.textContent ?? null`);

/** Whether the element's box lies inside the editor screen's visible box. */
const inView = (app: Program, selector: string) =>
  app.execute<boolean>(
    `const el = document.querySelector(arguments[0]); if (!el) return false;
     const r = el.getBoundingClientRect(); const s = document.querySelector(".qrl-editor-screen").getBoundingClientRect();
     return r.width > 0 && r.left >= s.left && r.right <= s.right && r.top >= s.top && r.bottom <= s.bottom;`,
    selector,
  );

/** Saves in place and answers the active draft's body as written to the file. */
async function savedBody(file: string): Promise<string> {
  writeFileSync(file, "");
  press("ctrl+s");
  const text = await waitFor("file written", () => {
    const t = readFileSync(file, "utf8");
    return t === "" ? undefined : t;
  });
  const project = parseProject(text);
  return project.drafts.find((d) => d.id === project.activeId)!.body;
}

/** The number of the term's matches over every textblock, ignoring case. */
function matchesIn(body: string, term: string): number {
  let n = 0;
  for (const b of decodeBody(body)) n += countOccurrences((b.character ?? "").toLowerCase(), term) + countOccurrences(b.text.toLowerCase(), term);
  return n;
}

describe("the sidebar and the find bar", () => {
  it("lists the cast, finds and replaces, renames, inserts a snippet and jumps to a scene", async () => {
    const home = await preparedHome();
    const d = scriptedDialogs();
    const body = longScript();
    const file = join(freshDir(), "長い台本.qrlproj");
    const draft = newDraft({ ...emptyDraftContent(), body, cast: [newCastMember("駅員")] }, "初稿");
    writeFileSync(file, serializeProject({ title: "長い台本", author: "", drafts: [draft], activeId: draft.id, snippets: [] }));

    const app = await launch({ dataHome: home, env: d.env });
    await app.loadEditorBench();
    await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-sidebar .ProseMirror, .qrl-app-shell .ProseMirror")`));
    d.answer(file);
    press("ctrl+o");
    const pages = await waitFor("pages", () => app.execute<number>(`const n = window.__qrlEditorBench.pageCount(); return n > 100 ? n : null`), 20_000);
    expect(pages).toBeGreaterThan(100);

    // Every scroll box that overflows keeps a bar that takes room: WebKit's overlay bars fade out
    // frame by frame after a change, repainting the window while the writer types.
    const bars = await waitFor("scene list filled", async () => {
      const b = await app.execute<Array<[string, number]>>(
        `return [...document.querySelectorAll(".qrl-section-body, .qrl-editor-screen")]
           .filter((el) => el.scrollHeight > el.clientHeight || el.scrollWidth > el.clientWidth)
           .map((el) => { const cs = getComputedStyle(el); const bx = parseFloat(cs.borderLeftWidth) + parseFloat(cs.borderRightWidth);
             const by = parseFloat(cs.borderTopWidth) + parseFloat(cs.borderBottomWidth);
             return [el.className.split(" ")[0], Math.max(el.offsetWidth - el.clientWidth - bx, el.offsetHeight - el.clientHeight - by)]; })`,
      );
      return b.some(([name]) => name === "qrl-section-body") ? b : undefined;
    });
    for (const [name, room] of bars) expect(room, name).toBeGreaterThanOrEqual(8);

    // The characters pane: speakers without their suffix, then the cast, with their counts.
    const expected = characterCounts(body, ["駅員"], allSuffixes([]));
    await setField(app, ".qrl-sidebar select", "count");
    const listed = await waitFor("character rows", async () => {
      const rows = await app.execute<Array<[string, string]>>(
        `return [...document.querySelectorAll("[data-qrl-character-list] li")].map((li) => [li.dataset.name, li.querySelector(".tabular-nums")?.textContent ?? ""])`,
      );
      return rows.length === expected.length ? rows : undefined;
    });
    expect(new Map(listed)).toEqual(new Map(expected.map((e) => [e.name, String(e.count)])));
    expect(listed.map(([n]) => n)).toContain("看護師");
    await setField(app, ".qrl-sidebar select", "registration");

    // Find: ⌘F opens the bar with the focus in its field; the counter follows the term.
    press("ctrl+f");
    await waitFor("find field focused", () => app.execute<boolean>(`return document.activeElement?.matches("[data-find-field]") === true`));
    await app.type("[data-find-field]", "駅前");
    const total = matchesIn(body, "駅前");
    expect(total).toBeGreaterThan(100);
    await waitFor("counter 1/N", async () => (await counter(app)) === `1/${total}`);
    await app.type("[data-find-field]", "\uE007\uE007");
    await waitFor("counter 3/N", async () => (await counter(app)) === `3/${total}`);
    expect(await waitFor("current match in view", () => inView(app, ".qrl-search-current"))).toBe(true);
    await app.screenshot("find-bar.png");
    // Back past the first match: the last one, at the far end of the script, is scrolled to.
    await app.type("[data-find-field]", "\uE008\uE007\uE007\uE007\uE000");
    await waitFor("counter N/N", async () => (await counter(app)) === `${total}/${total}`);
    expect(await waitFor("last match in view", () => inView(app, ".qrl-search-current"), 5_000)).toBe(true);

    // Replace all in one step; one undo brings every match back.
    await click(app, ".qrl-find-bar button[aria-expanded]");
    await app.type("[data-replace-field]", "駅裏");
    await clickButton(app, "すべて置換");
    await waitFor("no matches left", async () => (await counter(app)) === "0/0");
    const replaced = await savedBody(file);
    expect(matchesIn(replaced, "駅前")).toBe(0);
    expect(matchesIn(replaced, "駅裏")).toBe(matchesIn(body, "駅裏") + total);
    await click(app, ".qrl-find-bar button[aria-label='閉じる (Esc)']");
    await waitFor("find bar closed", async () => (await counter(app)) === null);
    press("ctrl+z");
    await waitFor("undone", async () => matchesIn(await savedBody(file), "駅前") === total, 10_000);

    // Rename 太郎 to 健太: speakers at once, the narrative after the question, the changes marked.
    await click(app, `[data-qrl-character-list] li[data-name="太郎"] button[aria-label]:last-child`);
    await waitFor("settings dialog", () => app.execute<boolean>(`return !!document.querySelector("[data-field=familyName]")`));
    await setField(app, "[data-field=familyName]", "健太");
    await clickButton(app, "登録");
    await waitFor("rename question", () => app.execute<boolean>(`return document.body.textContent.includes("ト書き・シーンにも「太郎」が")`));
    await pause(300);
    await clickButton(app, "変更する");
    await waitFor("clear-marks button", () => app.execute<boolean>(`return !!document.querySelector(".qrl-clear-highlights")`));
    const renamed = await savedBody(file);
    const blocks = decodeBody(renamed);
    expect(blocks.some((b) => b.character === "太郎" || b.text.includes("太郎"))).toBe(false);
    expect(blocks.filter((b) => b.type === "dialog" && b.character === "健太").length).toBe(
      decodeBody(body).filter((b) => b.character === "太郎").length,
    );
    expect(blocks.filter((b) => b.type === "action" && b.text === "健太が駅に走ってくる。").length).toBe(
      decodeBody(body).filter((b) => b.text === "太郎が駅に走ってくる。").length,
    );

    // The list follows the script after its pause: 太郎 is gone, 健太 counted.
    await waitFor("list renamed", () =>
      app.execute<boolean>(
        `const names = [...document.querySelectorAll("[data-qrl-character-list] li")].map((li) => li.dataset.name);
         return !names.includes("太郎") && names.includes("健太");`,
      ),
    );
    // Highlights: 健太 and 花子 in their own colours.
    await click(app, `[data-qrl-character-list] li[data-name="健太"] button`);
    await click(app, `[data-qrl-character-list] li[data-name="花子"] button`);
    // Jump to the start so the marks and the highlights are on screen.
    await click(app, ".qrl-sidebar section:nth-of-type(2) li:nth-child(1) button");
    await waitFor("highlights drawn", () =>
      app.execute<boolean>(
        `return [...document.querySelectorAll(".ProseMirror [style*='background-color']")].some((e) => e.textContent === "健太") && !!document.querySelector(".qrl-rename-highlight")`,
      ),
    );
    await pause(400);
    await app.screenshot("sidebar-highlights.png");

    // A scene far down: the caret goes there and its heading is on screen.
    await click(app, ".qrl-sidebar section:nth-of-type(2) li:nth-child(40) button");
    await waitFor("scene 40 on screen", () =>
      app.execute<boolean>(
        `const line = window.getSelection().anchorNode?.parentElement?.closest(".pm-line--scene");
         if (!line || !line.textContent.includes("その40")) return false;
         const r = line.getBoundingClientRect(); const s = document.querySelector(".qrl-editor-screen").getBoundingClientRect();
         return r.left >= s.left && r.right <= s.right;`,
      ),
    );

    // ⌘0 inserts the first snippet after the caret's line.
    press("ctrl+0");
    await waitFor("snippet inserted", () =>
      app.execute<boolean>(`return [...document.querySelectorAll(".ProseMirror > .pm-line--action")].some((l) => l.textContent === "（間）")`),
    );
    const withSnippet = decodeBody(await savedBody(file));
    const at = withSnippet.findIndex((b) => b.type === "scene" && b.text.includes("その40"));
    expect(withSnippet[at + 1]).toMatchObject({ type: "action", text: "（間）" });
  }, 180_000);
});
