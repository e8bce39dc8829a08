// The cast sheet in the real program: a writer lays out the 人物表 on the page with real pointer and
// key events (under the zoom the window fits), saves, and finds it again as it was.
import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { encodeBody } from "../web/model/body";
import { emptyDraftContent, newDraft, parseProject, serializeProject, type Project } from "../web/model/project";
import { newCastMember } from "../web/model/records";
import { type Program, freshDir, programsClosedAfterEach, waitFor } from "./harness";

const launch = programsClosedAfterEach();

function press(combo: string): void {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  const id = ids.trim().split("\n").at(-1)!;
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", combo]);
}

function castProject(): Project {
  const draft = newDraft(
    {
      ...emptyDraftContent(),
      body: encodeBody([
        { type: "scene", text: "駅前（夜）" },
        { type: "dialog", character: "次郎", text: "遅いな。" },
        { type: "dialog", character: "山田", text: "すまん。" },
      ]),
      cast: [
        { ...newCastMember("山田"), givenName: "太郎", familyReading: "やまだ", givenReading: "たろう", age: "42", actor: "佐藤一" },
        { ...newCastMember("花子"), age: "17", note: "次郎の妹" },
      ],
    },
    "初稿",
  );
  return { title: "夜の駅", author: "", drafts: [draft], activeId: draft.id, snippets: [] };
}

/** A point in viewport pixels. */
interface Pt {
  x: number;
  y: number;
}

const mouse = (steps: object[]) => ({ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: steps });
const at = (p: Pt, duration = 0) => ({ type: "pointerMove", origin: "viewport", x: Math.round(p.x), y: Math.round(p.y), duration });
const keys = (...values: string[]) => ({
  type: "key",
  id: "keyboard",
  actions: values.flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]),
});

async function click(app: Program, p: Pt): Promise<void> {
  await app.actions([mouse([at(p), { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }])]);
}

/** Where a page's geometry puts things, from the unzoomed box around it (mm → viewport px). */
async function pageBox(app: Program, page: number): Promise<{ left: number; top: number; pxPerMm: number }> {
  return app.execute(
    `const r = document.querySelector('[data-cast-page="' + arguments[0] + '"]').getBoundingClientRect();
     return { left: r.left, top: r.top, pxPerMm: r.height / 257 };`,
    page,
  );
}

/** The centre of the cell of a row and column, in viewport px, from the sheet's stored geometry. */
async function cellCentre(app: Program, page: number, row: number, column: number, heights: number[], columns: number): Promise<Pt> {
  const box = await pageBox(app, page);
  const total = heights.reduce((a, b) => a + b, 0);
  const above = heights.slice(0, row).reduce((a, b) => a + b, 0);
  const yMm = 15 + (227 * (above + heights[row] / 2)) / total;
  const xMm = 15 + (152 * (columns - column - 0.5)) / columns;
  return { x: box.left + xMm * box.pxPerMm, y: box.top + yMm * box.pxPerMm };
}

const ARROW_DOWN = "\uE015";
const SPACE = "\uE00D";
const ESCAPE = "\uE00C";

async function chooseFromMenu(app: Program, name: string): Promise<void> {
  await app.execute(
    `[...document.querySelectorAll(".qrl-cast-person-menu button")].find((b) => b.textContent === arguments[0]).setAttribute("data-e2e", "pick");`,
    name,
  );
  const p = await app.execute<Pt>(
    `const r = document.querySelector('[data-e2e="pick"]').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
  );
  await click(app, p);
}

/** Hovers a column's cell, then presses its person button (at the place the page's geometry gives it). */
async function personButton(app: Program, page: number, column: number, columns: number, heights: number[]): Promise<Pt> {
  const cell = await cellCentre(app, page, 0, column, heights, columns);
  await app.actions([mouse([at(cell)])]);
  await waitFor("person button", () => app.execute<boolean>(`return !!document.querySelector('[data-cast-page="${page}"] .qrl-cast-person-button')`));
  const box = await pageBox(app, page);
  const p = { x: cell.x, y: box.top + (8.5 + 2.5) * box.pxPerMm };
  await click(app, p);
  return p;
}

const zoomAfter = (box: { pxPerMm: number }) => box.pxPerMm / (96 / 25.4);

/** The view's markup with each style's declarations sorted (a fresh page writes them in another order). */
const sheetHtml = (app: Program) =>
  app.execute<string>(
    `return [".qrl-cast-sheet", ".qrl-sidebar"].map((sel) => {
       const copy = document.querySelector(sel).cloneNode(true);
       for (const el of copy.querySelectorAll("[style]")) {
         el.setAttribute("style", el.getAttribute("style").split(";").map((d) => d.trim()).filter(Boolean).sort().join("; "));
       }
       return copy.outerHTML;
     }).join("")`,
  );

describe("the cast sheet in the real program", () => {
  it("is laid out with the pointer and keys, saved, and comes back identical", async () => {
    const dir = freshDir();
    const file = join(dir, "人物表.qrlproj");
    writeFileSync(file, serializeProject(castProject()));
    // The test machine speaks English; the writer here works in Japanese.
    const home = freshDir("qrl-data-");
    const setup = await launch({ dataHome: home });
    await setup.execute(`localStorage.setItem("qrl.language", JSON.stringify("ja"))`);
    void setup.invoke("quit_app").catch(() => undefined);
    await setup.exitCode();
    const app = await launch({ dataHome: home, args: [file] });
    await waitFor("script", () => app.execute<boolean>(`return (document.querySelector(".ProseMirror")?.textContent ?? "").includes("すまん")`));

    await app.click('[role=tab][data-view="characterTable"]');
    // A zoom other than 1, so that pointer positions and page geometry have to agree under CSS zoom.
    for (let i = 0; i < 3; i++) press("ctrl+minus");
    await waitFor("zoomed out", () => app.execute<boolean>(`return Number(document.querySelector(".qrl-cast-page")?.style.zoom) < 0.75`));
    await waitFor("cast-sheet view", () => app.execute<boolean>(`return !!document.querySelector(".qrl-cast-page") && !!document.querySelector(".qrl-sidebar")`));
    const zoom = await app.execute<number>(`return Number(document.querySelector(".qrl-cast-page").style.zoom)`);

    // What the engine reports for an element inside the zoomed page, against the unzoomed box around it.
    const rects = await app.execute<{ outer: number[]; grid: number[]; gridOffset: number[] }>(
      `const o = document.querySelector('[data-cast-page="0"]').getBoundingClientRect();
       const g = document.querySelector('[data-cast-page="0"] .qrl-cast-grid');
       const r = g.getBoundingClientRect();
       return { outer: [o.left, o.top, o.width, o.height], grid: [r.left, r.top, r.width, r.height], gridOffset: [g.offsetWidth, g.offsetHeight] };`,
    );
    console.log(`zoom ${zoom}; page box ${rects.outer.map((v) => v.toFixed(1))}; zoomed grid rect ${rects.grid.map((v) => v.toFixed(1))}; grid offset size ${rects.gridOffset}`);

    // Add a page; the screen scrolls to its left end, where the new page is.
    await app.execute(`[...document.querySelectorAll(".qrl-sidebar button")].find((b) => b.textContent.includes("ページ追加")).click()`);
    await waitFor("second page", () => app.execute<boolean>(`return document.querySelectorAll("[data-cast-page]").length === 2`));
    await waitFor("scrolled to the new page", () => app.execute<boolean>(`return document.querySelector(".qrl-editor-screen").scrollLeft < 2`));
    expect(await app.execute<string>(`return document.querySelector(".qrl-sidebar").textContent`)).toContain("人物表（2ページ）");

    // Eight columns, typed into the number field with the keyboard.
    await app.execute(`const i = document.querySelector("[data-cast-columns]"); i.focus(); i.select();`);
    await app.actions([keys("8", "\uE004")]); // 8, then Tab leaves the field
    await waitFor("8 columns", () => app.execute<boolean>(`return document.querySelectorAll('[data-cast-page="1"] .qrl-cast-cell--editable[data-row="0"]').length === 8`));
    expect(await app.execute<number>(`return document.querySelectorAll('[data-cast-page="0"] .qrl-cast-cell--editable[data-row="0"]').length`)).toBe(7);

    // Bring page 1 back and choose people with the pointer.
    await app.execute(`const s = document.querySelector(".qrl-editor-screen"); s.scrollLeft = s.scrollWidth;`);
    const heights = [4, 1, 5];
    const clickPoint = await personButton(app, 0, 1, 8, heights);
    const menuAt = await waitFor("person menu", () =>
      app.execute<Pt | null>(`const m = document.querySelector(".qrl-cast-person-menu"); if (!m) return null; const r = m.getBoundingClientRect(); return { x: r.left, y: r.top };`),
    );
    // The menu opens where the pointer pressed: client coordinates of events inside the zoomed page are viewport pixels.
    expect(Math.abs(menuAt.x - Math.round(clickPoint.x))).toBeLessThanOrEqual(1);
    expect(Math.abs(menuAt.y - Math.round(clickPoint.y))).toBeLessThanOrEqual(1);
    await chooseFromMenu(app, "山田");
    await personButton(app, 0, 2, 8, heights);
    await chooseFromMenu(app, "花子");
    // A person already placed is offered as taken.
    await personButton(app, 0, 3, 8, heights);
    const offered = await app.execute<string[]>(`return [...document.querySelectorAll(".qrl-cast-person-menu button")].map((b) => b.textContent + (b.disabled ? ":off" : ""))`);
    await app.screenshot("cast-sheet-person-menu.png");
    expect(offered).toEqual(["（なし）", "次郎", "山田（使用中）:off", "花子（使用中）:off"]);
    await chooseFromMenu(app, "次郎");

    // Two blank cells after 山田 in the name: click the cell, caret down twice, Space twice.
    await click(app, await cellCentre(app, 0, 0, 1, heights, 8));
    await app.actions([keys(ARROW_DOWN, ARROW_DOWN, SPACE, SPACE)]);
    const nameCell = `.qrl-cast-cell--editable[data-page="0"][data-row="0"][data-column="1"]`;
    expect(await app.execute<string>(`return document.querySelector('${nameCell} > span').textContent`)).toBe("\u3000山田やまだ\u3000\u3000\u3000太郎たろう");
    const caret = await app.execute<{ top: number; cellTop: number; em: number; pxPerMm: number }>(
      `const c = document.querySelector('${nameCell}'); const k = c.querySelector(".qrl-cast-caret");
       return { top: k.offsetTop, cellTop: 0, em: parseFloat(getComputedStyle(c).fontSize), pxPerMm: 96 / 25.4 };`,
    );
    // Indent 1, 山田, the separator, two blanks: 6 em below the padding.
    expect(Math.abs(caret.top - (1.5 * caret.pxPerMm + 6 * caret.em))).toBeLessThan(1); // offsetTop is whole pixels
    await new Promise((r) => setTimeout(r, 300));
    // The caret blinks: one of two shots half a blink apart shows it.
    await app.screenshot("cast-sheet-caret.png");
    await new Promise((r) => setTimeout(r, 530));
    await app.screenshot("cast-sheet-caret-2.png");
    await app.actions([keys(ESCAPE)]);

    // Row 3 shows the actor; row 2 gets a bottom border; all on both pages.
    // The closed drop-down takes the next kind from the arrow key, as on the desktop.
    await app.execute(`document.querySelector('[data-row="2"] select').focus();`);
    await app.actions([keys(ARROW_DOWN)]);
    const bottomToggle = await app.execute<Pt>(`const r = document.querySelector('[data-row="1"] [data-side="bottom"]').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
    await click(app, bottomToggle);
    await waitFor("actor row", () => app.execute<boolean>(`return document.querySelector('${nameCell.replace('data-row="0"', 'data-row="2"')}').textContent === "佐藤一"`));

    // Drag the first row boundary of page 1 up to 30 % of the grid.
    const box = await pageBox(app, 0);
    const from = { x: box.left + 91 * box.pxPerMm, y: box.top + (15 + 227 * 0.4) * box.pxPerMm };
    const to = { x: from.x, y: box.top + (15 + 227 * 0.3) * box.pxPerMm };
    await app.actions([mouse([at(from), { type: "pointerDown", button: 0 }, at({ x: to.x, y: (from.y + to.y) / 2 }, 50), at(to, 50), { type: "pointerUp", button: 0 }])]);
    // The handle ends under the pointer: pointer and page agree on the scale under zoom.
    const handle = await app.execute<{ rectY: number; layoutY: number }>(
      `const h = document.querySelector('[data-cast-page="0"] .qrl-cast-row-handle'); const r = h.getBoundingClientRect();
       return { rectY: r.top + r.height / 2, layoutY: h.offsetTop + h.offsetHeight / 2 };`,
    );
    const handleY = box.top + handle.layoutY * zoomAfter(box);
    // WebKitGTK answers rectangles inside a CSS-zoomed element in that element's own scale (divided by
    // the zoom), while pointer events give viewport pixels: the handle is placed from the unzoomed box.
    console.log(`drag released at y ${Math.round(to.y)}; handle centre from layout ${handleY.toFixed(1)}; its getBoundingClientRect centre ${handle.rectY.toFixed(1)} (× zoom = ${(handle.rectY * zoomAfter(box)).toFixed(1)})`);

    // The list marks the people on the sheet.
    const marks = await waitFor("marked people", () =>
      app.execute<string[]>(
        `const m = [...document.querySelectorAll("[data-qrl-character-list] li")].filter((r) => r.textContent.includes("済")).map((r) => r.dataset.name); return m.length === 3 ? m : null`,
      ),
    );
    expect(marks.sort()).toEqual(["次郎", "山田", "花子"].sort());

    await app.execute(`document.activeElement?.blur(); const s = document.querySelector(".qrl-editor-screen"); s.scrollLeft = s.scrollWidth;`);
    await app.actions([mouse([at({ x: 5, y: 5 })])]);
    await new Promise((r) => setTimeout(r, 300));
    await app.screenshot("cast-sheet-edited.png");
    const before = await sheetHtml(app);

    press("ctrl+s");
    await waitFor("saved", () => parseProject(readFileSync(file, "utf8")).drafts[0].castSheet.pages.length === 2);
    const saved = readFileSync(file, "utf8");
    const sheet = parseProject(saved).drafts[0].castSheet;
    expect(sheet.pages.map((p) => p.columns)).toEqual([
      [null, "山田", "花子", "次郎", null, null, null, null],
      Array(8).fill(null),
    ]);
    expect(sheet.pages.map((p) => p.rows)).toEqual([["name", "age", "actor"], ["name", "age", "actor"]]);
    expect(sheet.pages[0].nameGaps).toEqual({ "0,1": [0, 0, 2, 0, 0] });
    expect(sheet.pages[1].nameGaps).toBeUndefined();
    for (const p of sheet.pages) {
      expect(p.rowHeights[0]).toBeCloseTo(3, 1);
      expect(p.rowHeights[1]).toBeCloseTo(2, 1);
      expect(p.rowHeights[2]).toBe(5);
      expect(p.borders[1].every((b) => b.bottom)).toBe(true);
    }
    expect(Math.abs(handleY - to.y)).toBeLessThanOrEqual(2);

    // Reopened in a new program: the same sheet on screen, and saved again byte for byte.
    press("ctrl+q");
    await app.exitCode();
    const again = await launch({ dataHome: home, args: [file] });
    await waitFor("script again", () => again.execute<boolean>(`return (document.querySelector(".ProseMirror")?.textContent ?? "").includes("すまん")`));
    await again.click('[role=tab][data-view="characterTable"]'); // the zoom comes back from the settings
    await waitFor("cast-sheet view again", () => again.execute<boolean>(`return document.querySelectorAll("[data-cast-page]").length === 2`));
    await again.execute(`const s = document.querySelector(".qrl-editor-screen"); s.scrollLeft = s.scrollWidth;`);
    await again.actions([mouse([at({ x: 5, y: 5 })])]);
    await new Promise((r) => setTimeout(r, 300));
    await again.screenshot("cast-sheet-reopened.png");
    const after = await sheetHtml(again);
    const split = [...after].findIndex((ch, i) => ch !== before[i]);
    expect(split < 0 ? "" : after.slice(Math.max(0, split - 120), split + 120)).toBe(split < 0 ? "" : before.slice(Math.max(0, split - 120), split + 120));
    writeFileSync(file, "");
    press("ctrl+s");
    await waitFor("saved again", () => readFileSync(file, "utf8") !== "");
    expect(readFileSync(file, "utf8")).toBe(saved);
  });
});
