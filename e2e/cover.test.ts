// The title page in the real program, as a writer designs it: the cover tab, typing in the three
// fields, Enter, Backspace and the arrows between lines, size and position in the side panel, saving
// and reopening, and the printed title page compared with the screen.
import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { parseProject } from "../web/model/project";
import { type Program, artifactsDir, freshDir, programsClosedAfterEach, scriptedDialogs, waitFor } from "./harness";

const launch = programsClosedAfterEach();
const pxPerMm = 96 / 25.4;
const ptPerMm = 72 / 25.4;

function press(...keys: string[]): void {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  const id = ids.trim().split("\n").at(-1)!;
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", "--delay", "60", ...keys]);
}

const line = (field: string) => `.qrl-cover-field[data-field=${field}] .ProseMirror`;

async function openCoverView(app: Program): Promise<void> {
  await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror")`));
  await app.click(".qrl-statusbar [data-view=cover]");
  await waitFor("title page", () => app.execute<boolean>(`return !!document.querySelector(".qrl-cover-page .qrl-cover-field .ProseMirror")`));
}

/** The text of each line of a field. */
const fieldLines = (app: Program, field: string) =>
  app.execute<string[]>(
    `return [...document.querySelectorAll(".qrl-cover-field[data-field=" + arguments[0] + "] .qrl-cover-line .ProseMirror")].map((e) => e.textContent)`,
    field,
  );

/** Where the caret stands: the field, the line's index and the text offset in it. */
const caret = (app: Program) =>
  app.execute<{ field: string; line: number; offset: number } | null>(`
    const sel = getSelection();
    const pm = document.activeElement;
    const lineEl = pm && pm.closest(".qrl-cover-line");
    if (!lineEl || !sel.focusNode) return null;
    const r = document.createRange();
    r.setStart(pm, 0);
    r.setEnd(sel.focusNode, sel.focusOffset);
    return {
      field: lineEl.closest(".qrl-cover-field").dataset.field,
      line: [...lineEl.parentElement.children].indexOf(lineEl),
      offset: r.toString().length,
    };
  `);

async function caretIs(app: Program, field: string, lineNo: number, offset: number): Promise<void> {
  await waitFor(`caret at ${field} ${lineNo}:${offset}`, async () => {
    const c = await caret(app);
    return c && c.field === field && c.line === lineNo && c.offset === offset;
  }, 5_000).catch(async (e) => {
    throw new Error(`${String(e)}; caret is ${JSON.stringify(await caret(app))}`);
  });
}

async function linesAre(app: Program, field: string, lines: string[]): Promise<void> {
  await waitFor(`${field} lines ${JSON.stringify(lines)}`, async () => JSON.stringify(await fieldLines(app, field)) === JSON.stringify(lines), 5_000).catch(
    async (e) => {
      throw new Error(`${String(e)}; lines are ${JSON.stringify(await fieldLines(app, field))}`);
    },
  );
}

/** Everything the title page shows: each field's drawn lines and its placing style. */
const coverSnapshot = (app: Program) =>
  app.execute<unknown>(`
    return [...document.querySelectorAll(".qrl-cover-field")].map((f) => ({
      field: f.dataset.field,
      style: [f.style.fontSize, f.style.top, f.style.bottom, f.style.transform].join("|"),
      lines: [...f.querySelectorAll(".ProseMirror")].map((e) => e.innerHTML),
    }));
  `);

/** The text box of one line of a field on the page, in millimetres from the page's top left. */
const lineBoxMm = (app: Program, field: string, index: number) =>
  app.execute<{ left: number; top: number; right: number; bottom: number }>(
    `
    const page = document.querySelector(".qrl-cover-page").getBoundingClientRect();
    const zoom = page.width / (182 * ${pxPerMm});
    const text = document.querySelectorAll(".qrl-cover-field[data-field=" + arguments[0] + "] .ProseMirror p")[arguments[1]];
    const r = document.createRange();
    r.selectNodeContents(text);
    const b = r.getBoundingClientRect();
    const mm = (v) => v / zoom / ${pxPerMm};
    return { left: mm(b.left - page.left), top: mm(b.top - page.top), right: mm(b.right - page.left), bottom: mm(b.bottom - page.top) };
  `,
    field,
    index,
  );

/** The glyph boxes pdftotext finds on a page, in millimetres. */
function pdfWords(file: string, page: number): { text: string; left: number; top: number; right: number; bottom: number }[] {
  const xml = execFileSync("pdftotext", ["-bbox", "-f", String(page), "-l", String(page), file, "-"], { encoding: "utf8" });
  return [...xml.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g)].map((m) => ({
    text: m[5],
    left: Number(m[1]) / ptPerMm,
    top: Number(m[2]) / ptPerMm,
    right: Number(m[3]) / ptPerMm,
    bottom: Number(m[4]) / ptPerMm,
  }));
}

describe("the title page", () => {
  it("is designed on the sheet, saved, reopened identical and printed as shown", async () => {
    const d = scriptedDialogs();
    const home = freshDir("qrl-data-");
    const app = await launch({ env: d.env, dataHome: home });
    await openCoverView(app);
    expect(await app.execute<number>(`return document.querySelectorAll(".qrl-cover-panel section").length`)).toBe(3);
    // Every field starts empty, its first line showing the dashed box.
    expect(await app.execute<number>(`return document.querySelectorAll(".qrl-cover-placeholder").length`)).toBe(3);

    // The title: one line, Enter does nothing there.
    await app.type(line("title"), "夏の終わりの駅");
    await linesAre(app, "title", ["夏の終わりの駅"]);
    press("Return");
    await new Promise((r) => setTimeout(r, 300));
    await linesAre(app, "title", ["夏の終わりの駅"]);
    await caretIs(app, "title", 0, 7);

    await app.type(line("right"), "第二稿");
    await linesAre(app, "right", ["第二稿"]);

    // Enter in the middle of a line splits it, the caret at the start of the new line.
    await app.type(line("left"), "脚本：山田太郎令和八年");
    await caretIs(app, "left", 0, 11);
    press("Up", "Up", "Up", "Up");
    await caretIs(app, "left", 0, 7);
    press("Return");
    await linesAre(app, "left", ["脚本：山田太郎", "令和八年"]);
    await caretIs(app, "left", 1, 0);

    // Backspace at a line's start joins it to the line before, the caret where that line ended.
    press("BackSpace");
    await linesAre(app, "left", ["脚本：山田太郎令和八年"]);
    await caretIs(app, "left", 0, 7);
    // At the start of the first line it does nothing.
    press("Up", "Up", "Up", "Up", "Up", "Up", "Up", "BackSpace");
    await caretIs(app, "left", 0, 0);
    await linesAre(app, "left", ["脚本：山田太郎令和八年"]);
    press("Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return");
    await linesAre(app, "left", ["脚本：山田太郎", "令和八年"]);
    await caretIs(app, "left", 1, 0);

    // Arrows across lines: Right to the end of the line before, Left to the start of the next;
    // nothing beyond the last line.
    press("Right");
    await caretIs(app, "left", 0, 7);
    press("Left");
    await caretIs(app, "left", 1, 0);
    press("Left");
    await new Promise((r) => setTimeout(r, 200));
    await caretIs(app, "left", 1, 0);

    await app.execute(`
      const pm = document.querySelector(${JSON.stringify(line("right"))});
      pm.focus();
      getSelection().collapse(pm.querySelector("p"), pm.querySelector("p").childNodes.length);
    `);
    // Enter at the very start of a line leaves an empty line above, the caret staying in it.
    press("Up", "Up", "Up", "Return");
    await linesAre(app, "right", ["", "第二稿"]);
    await caretIs(app, "right", 0, 0);
    expect(await app.execute<number>(`return document.querySelectorAll(".qrl-cover-field[data-field=right] .qrl-cover-placeholder").length`)).toBe(0);
    // An input-method composition in the empty line is not broken by the keys that hand off to other
    // lines, nor by the drawn caret giving way to the text.
    await waitFor("drawn caret", () => app.execute<boolean>(`return !!document.querySelector(".qrl-cover-field[data-field=right] .qrl-cover-caret")`));
    await app.execute(`
      const pm = document.activeElement;
      pm.dispatchEvent(new CompositionEvent("compositionstart", { data: "", bubbles: true }));
      document.execCommand("insertText", false, "に");
      for (const key of ["Enter", "ArrowLeft", "ArrowRight", "Backspace"]) {
        pm.dispatchEvent(new KeyboardEvent("keydown", { key, code: key, isComposing: true, bubbles: true, cancelable: true }));
      }
      document.execCommand("insertText", false, "ほん");
      pm.dispatchEvent(new CompositionEvent("compositionend", { data: "にほん", bubbles: true }));
    `);
    await linesAre(app, "right", ["にほん", "第二稿"]);
    await caretIs(app, "right", 0, 3);
    expect(await app.execute<boolean>(`return !!document.querySelector(".qrl-cover-field[data-field=right] .qrl-cover-caret")`)).toBe(false);
    // Plain Backspace after the composition deletes again (the key was only held back while composing).
    press("BackSpace", "BackSpace", "BackSpace");
    await linesAre(app, "right", ["", "第二稿"]);
    press("Left", "BackSpace");
    await linesAre(app, "right", ["第二稿"]);
    await caretIs(app, "right", 0, 0);

    // Size and position in the side panel.
    await app.click("[data-cover-size=title]");
    press("ctrl+a", "3", "6", "Tab");
    await waitFor("title at 36 pt", () => app.execute<boolean>(`return document.querySelector(".qrl-cover-field[data-field=title]").style.fontSize === "36pt"`));
    await app.execute(`document.querySelector("[data-cover-align=right]").focus()`);
    press("Down");
    await waitFor("right field centred", () =>
      app.execute<boolean>(`return document.querySelector(".qrl-cover-field[data-field=right]").style.top === "50%"`),
    );
    await app.click(".qrl-cover-panel");
    await new Promise((r) => setTimeout(r, 300));
    const shown = await coverSnapshot(app);
    await app.screenshot("cover-screen.png");
    const titleBox = await lineBoxMm(app, "title", 0);
    const rightBox = await lineBoxMm(app, "right", 0);
    const leftBox = await lineBoxMm(app, "left", 1);

    // Saved with the draft.
    const file = join(freshDir(), "表紙.qrlproj");
    d.answer(file);
    press("ctrl+s");
    await waitFor("saved file", () => existsSync(file) && readFileSync(file, "utf8").length > 0);
    const saved = parseProject(readFileSync(file, "utf8"));
    const cover = saved.drafts.find((x) => x.id === saved.activeId)!.cover;
    expect(cover.title).toEqual({ content: [[{ text: "夏の終わりの駅" }]], fontSize: 36, align: "center" });
    expect(cover.right).toEqual({ content: [[{ text: "第二稿" }]], fontSize: 12, align: "center" });
    expect(cover.left).toEqual({ content: [[{ text: "脚本：山田太郎" }], [{ text: "令和八年" }]], fontSize: 12, align: "bottom" });

    // The printed title page: the text where the screen shows it.
    const pdf = join(freshDir(), "表紙.pdf");
    d.answer(pdf);
    press("ctrl+e");
    await app.click("label[for=pdf-ex-type]");
    await app.click("input[name=pdfLayout][value=b5]");
    await app.click("[role=dialog] .justify-end button:last-child");
    await waitFor("PDF written", () => existsSync(pdf), 60_000);
    mkdirSync(artifactsDir, { recursive: true });
    execFileSync("pdftoppm", ["-r", "100", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, join(artifactsDir, "cover-pdf")]);
    const words = pdfWords(pdf, 1);
    const printed = words.map((w) => w.text).join("");
    for (const ch of "夏の終わりの駅第二稿脚本山田太郎令和八年") expect(printed).toContain(ch);
    const boxOf = (chars: string) => {
      const ws = words.filter((w) => chars.includes(w.text));
      return {
        left: Math.min(...ws.map((w) => w.left)),
        right: Math.max(...ws.map((w) => w.right)),
        top: Math.min(...ws.map((w) => w.top)),
        bottom: Math.max(...ws.map((w) => w.bottom)),
      };
    };
    const near = (a: number, b: number, what: string) => expect(Math.abs(a - b), `${what}: printed ${a.toFixed(1)} mm, screen ${b.toFixed(1)} mm`).toBeLessThan(3);
    const pTitle = boxOf("夏終駅");
    near((pTitle.left + pTitle.right) / 2, (titleBox.left + titleBox.right) / 2, "title across");
    near(pTitle.top, titleBox.top, "title top");
    near(pTitle.bottom, titleBox.bottom, "title bottom");
    const pRight = boxOf("第二稿");
    near((pRight.left + pRight.right) / 2, (rightBox.left + rightBox.right) / 2, "right field across");
    near(pRight.top, rightBox.top, "right field top");
    const pLeft = boxOf("令和八年");
    near(pLeft.bottom, leftBox.bottom, "left field bottom");
    near((pLeft.left + pLeft.right) / 2, (leftBox.left + leftBox.right) / 2, "left field's second line across");
    near(pLeft.top, leftBox.top, "left field's second line top");

    // Reopened, the title page comes back as it was.
    press("ctrl+q");
    await app.exitCode();
    const again = await launch({ env: d.env, dataHome: home, args: [file] });
    await openCoverView(again);
    await linesAre(again, "left", ["脚本：山田太郎", "令和八年"]);
    expect(await coverSnapshot(again)).toEqual(shown);

    // In the title, Left and Right move by columns as in the script.
    await again.type(line("title"), "、そして誰もいなくなった夏休みの終わり");
    await again.execute(`
      const pm = document.querySelector(${JSON.stringify(line("title"))});
      pm.focus();
      getSelection().collapse(pm.querySelector("p").firstChild, 2);
    `);
    await caretIs(again, "title", 0, 2);
    const columns = await again.execute<number>(
      `const r = document.createRange(); r.selectNodeContents(document.querySelector(${JSON.stringify(line("title"))} + " p")); return new Set([...r.getClientRects()].map((b) => Math.round(b.left / 10))).size`,
    );
    expect(columns).toBeGreaterThanOrEqual(2);
    press("Left");
    await waitFor("caret in the next column", async () => ((await caret(again))?.offset ?? 0) > 6, 5_000);
    press("Right");
    await caretIs(again, "title", 0, 2);
    await again.screenshot("cover-title-columns.png");

    // Formatting keys by physical key: Ctrl+Shift+H sets two digits side by side, and refuses Japanese.
    await again.execute(`
      const pm = document.querySelector(${JSON.stringify(line("right"))});
      pm.focus();
      getSelection().collapse(pm.querySelector("p"), pm.querySelector("p").childNodes.length);
    `);
    press("1", "2");
    await caretIs(again, "right", 0, 5);
    press("shift+Up", "shift+Up", "ctrl+shift+h");
    await waitFor("tate-chu-yoko", () =>
      again.execute<boolean>(`return document.querySelector(".qrl-cover-field[data-field=right] .pm-tcy")?.textContent === "12"`),
    );
    press("shift+Up", "ctrl+shift+h", "ctrl+b");
    await waitFor("bold", () => again.execute<boolean>(`return document.querySelector(".qrl-cover-field[data-field=right] strong")?.textContent === "稿12"`));
    expect(await again.execute<string>(`return document.querySelector(".qrl-cover-field[data-field=right] .pm-tcy").textContent`)).toBe("12");
    // The toolbar shows the line's marks and its ruby button reaches the focused line.
    await waitFor("bold shown on the toolbar", () =>
      again.execute<boolean>(`return [...document.querySelectorAll(".qrl-command-palette button[aria-pressed=true]")].some((b) => b.querySelector("span")?.textContent === "B")`),
    );
    await again.execute(`
      const text = document.querySelector(".qrl-cover-field[data-field=right] .ProseMirror p").firstChild;
      getSelection().setBaseAndExtent(text, 0, text, 2);
    `);
    await waitFor("ruby button offered", () => again.execute<boolean>(`return !document.querySelector(".qrl-ruby-button").disabled`));
    await again.click(".qrl-ruby-button");
    await again.type("[role=dialog] input[type=text]", "だいに");
    press("Return");
    await waitFor("ruby on the line", () =>
      again.execute<boolean>(`return document.querySelector(".qrl-cover-field[data-field=right] ruby rt")?.textContent === "だいに"`),
    );
    expect(await fieldLines(again, "right")).toEqual(["第二だいに稿12"]);
  });
});
