// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { encodeBody } from "../../../model/body";
import { addSheetPage, type CastSheetPage, emptyCastSheet, readCastSheet, setSheetColumnCount, toggleRowBorder, updateSheetPage } from "../../../model/castSheet";
import { newCastMember } from "../../../model/records";
import { appStore } from "../../../store";
import { CastSheetPanel } from "../../panels/castSheet/CastSheetPanel";
import { CastSheetEditor } from "./CastSheetEditor";

const yamada = { ...newCastMember("山田"), givenName: "太郎", familyReading: "やまだ", givenReading: "たろう", age: "42" };

beforeEach(() => {
  localStorage.clear();
  appStore.setState({
    castSheet: emptyCastSheet(),
    cast: [yamada, newCastMember("花子")],
    text: encodeBody([{ type: "dialog", character: "次郎", text: "はい。" }]),
    characterSuffixes: [],
    characterOrder: [],
    zoom: 1,
    lang: "ja",
    isJa: true,
  });
});
afterEach(cleanup);

const cells = (container: HTMLElement, page = 0) =>
  [...container.querySelectorAll<HTMLElement>(`.qrl-cast-cell--editable[data-page="${page}"]`)];
const cell = (container: HTMLElement, page: number, row: number, column: number) =>
  container.querySelector<HTMLElement>(`.qrl-cast-cell--editable[data-page="${page}"][data-row="${row}"][data-column="${column}"]`)!;

describe("the cast-sheet editor", () => {
  it("shows one default page for a sheet without pages and stores exactly that page with the first change", () => {
    const { container } = render(<CastSheetEditor />);
    expect(container.querySelectorAll("[data-cast-page]")).toHaveLength(1);
    // 10 columns, the first under the title column: 9 × 3 editable cells.
    expect(cells(container)).toHaveLength(27);
    expect(container.querySelector(".qrl-cast-title")!.textContent).toBe("\u3000".repeat(7) + "登\u3000場\u3000人\u3000物");
    expect(container.querySelector(".qrl-cast-page-mark")!.textContent).toBe("（人—１）");
    const note = cell(container, 0, 2, 3);
    act(() => note.focus());
    fireEvent.keyDown(note, { key: " ", code: "Space" });
    const pages = appStore.getState().castSheet.pages;
    expect(pages).toHaveLength(1);
    expect(pages[0].indents[2][3]).toBe(1);
    expect(pages[0].columns).toHaveLength(10);
    expect(pages[0].rows).toEqual(["name", "age", "note"]);
  });

  it("never shows the first page's column-0 entry and gives it no button", () => {
    appStore.getState().setCastSheet(readCastSheet({ pages: [{ columns: ["表題に残った名前", null] }] }));
    const { container } = render(<CastSheetEditor />);
    expect(container.textContent).not.toContain("表題に残った名前");
    expect(container.querySelector('[data-column="0"]')).toBeNull();
    fireEvent.mouseOver(cell(container, 0, 0, 1));
    expect(container.querySelectorAll(".qrl-cast-person-button")).toHaveLength(1);
  });

  it("spreads 山田 太郎 with two blank cells after the family name and puts the caret after them", () => {
    appStore.getState().setCastSheet(updateSheetPage(emptyCastSheet(), 0, (p) => void (p.columns[1] = "山田")));
    const { container } = render(<CastSheetEditor />);
    const name = cell(container, 0, 0, 1);
    act(() => name.focus());
    for (const key of ["ArrowDown", "ArrowDown", " ", " "]) fireEvent.keyDown(name, { key, code: key === " " ? "Space" : "" });
    expect(appStore.getState().castSheet.pages[0].nameGaps).toEqual({ "0,1": [0, 0, 2, 0, 0] });
    // Indent 1 of row 0, then 山田, the separator and two blanks: 1 + 2 + 1 + 2.
    expect(name.querySelector<HTMLElement>(".qrl-cast-caret")!.style.top).toMatch(/^calc\(6em \+ 5\.669\d*px\)$/);
    expect(name.textContent).toBe("\u3000山田やまだ\u3000\u3000\u3000太郎たろう");
    expect(cell(container, 0, 1, 1).textContent).toBe("（42）");
    expect(cell(container, 0, 1, 1).querySelector(".pm-tcy")!.textContent).toBe("42");
  });

  it("offers each person once: a name placed on page 2 is taken in every other column and bold in its own", () => {
    let sheet = setSheetColumnCount(emptyCastSheet(), 3);
    sheet = { pages: [sheet.pages[0], { ...sheet.pages[0], columns: [null, "花子", null] }] };
    appStore.getState().setCastSheet(sheet);
    const { container } = render(<CastSheetEditor />);
    const menuItems = () => [...document.querySelectorAll<HTMLButtonElement>(".qrl-cast-person-menu button")];

    fireEvent.mouseOver(cell(container, 0, 0, 2));
    fireEvent.click(container.querySelector(".qrl-cast-person-button")!, { clientX: 40, clientY: 50 });
    const menu = document.querySelector<HTMLElement>(".qrl-cast-person-menu")!;
    expect([menu.style.left, menu.style.top]).toEqual(["40px", "50px"]);
    expect(menuItems().map((b) => [b.textContent, b.disabled])).toEqual([
      ["（なし）", false],
      ["次郎", false],
      ["山田", false],
      ["花子（使用中）", true],
    ]);
    fireEvent.click(menuItems()[2]);
    expect(appStore.getState().castSheet.pages[0].columns).toEqual([null, null, "山田"]);
    expect(document.querySelector(".qrl-cast-person-menu")).toBeNull();

    // Page 2, column 1 holds 花子: its button clears; an empty column's menu shows 花子 bold only in her own column.
    fireEvent.mouseOver(cell(container, 1, 0, 0));
    fireEvent.click(container.querySelector('[data-cast-page="1"] .qrl-cast-person-button')!, { clientX: 1, clientY: 1 });
    expect(menuItems().find((b) => b.textContent?.startsWith("花子"))!.className).not.toContain("font-bold");
    fireEvent.mouseDown(document.body);
    expect(document.querySelector(".qrl-cast-person-menu")).toBeNull();
    fireEvent.mouseOver(cell(container, 1, 0, 1));
    const clear = container.querySelector<HTMLElement>('[data-cast-page="1"] .qrl-cast-person-button')!;
    expect(clear.textContent).toBe("×");
    fireEvent.click(clear);
    expect(appStore.getState().castSheet.pages[1].columns).toEqual([null, null, null]);
  });

  it("draws each row's borders once: shared column lines as the right side, a toggled bottom over the row below's top", () => {
    let sheet = setSheetColumnCount(emptyCastSheet(), 3);
    sheet = toggleRowBorder(sheet, 0, "bottom");
    sheet = toggleRowBorder(sheet, 1, "top");
    appStore.getState().setCastSheet(sheet);
    const { container } = render(<CastSheetEditor />);
    const sides = (r: number, c: number) => {
      const s = cell(container, 0, r, c).style;
      return [s.borderTop, s.borderRight, s.borderBottom, s.borderLeft].map((v) => (v ? 1 : 0)).join("");
    };
    expect(sides(0, 1)).toBe("1110"); // top, right and the toggled bottom; the left is column 2's right
    expect(sides(0, 2)).toBe("1111"); // the last column draws its left side
    expect(sides(1, 1)).toBe("0100"); // its top is row 0's bottom
    expect(sides(2, 2)).toBe("0111");
    const title = container.querySelector<HTMLElement>(".qrl-cast-title")!.style;
    expect([title.borderTop, title.borderRight, title.borderBottom, title.borderLeft].map((v) => (v ? 1 : 0))).toEqual([1, 1, 1, 0]);
  });

  it("draws the title column's left side only on a single-column first page", () => {
    appStore.getState().setCastSheet(setSheetColumnCount(emptyCastSheet(), 1));
    const { container } = render(<CastSheetEditor />);
    expect(container.querySelector<HTMLElement>(".qrl-cast-title")!.style.borderLeft).not.toBe("");
    expect(cells(container)).toHaveLength(0);
  });
});

describe("pages", () => {
  it("deletes any page but the first at once, and marks each page with its number", () => {
    let sheet = addSheetPage(addSheetPage(emptyCastSheet()));
    sheet = updateSheetPage(sheet, 2, (p) => void (p.columns[0] = "花子"));
    appStore.getState().setCastSheet(sheet);
    const { container } = render(<CastSheetEditor />);
    const deletes = () => [...container.querySelectorAll<HTMLElement>(".qrl-cast-page-delete")];
    expect(deletes().map((b) => b.closest("[data-cast-page]")!.getAttribute("data-cast-page"))).toEqual(["1", "2"]);
    expect(deletes()[0].textContent).toBe("× ページ削除");
    fireEvent.click(deletes()[0]);
    const pages = appStore.getState().castSheet.pages;
    expect(pages.map((p) => p.columns[0])).toEqual([null, "花子"]);
    expect([...container.querySelectorAll(".qrl-cast-page-mark")].map((m) => m.textContent)).toEqual(["（人—１）", "（人—２）"]);
  });
});

describe("the cast-sheet panel", () => {
  it("applies structure to every page but the person placement to one", () => {
    const { container } = render(<CastSheetPanel onRenameCharacter={() => {}} />);
    fireEvent.click(container.querySelector("button")!); // ＋ページ追加
    expect(container.textContent).toContain("人物表（2ページ）");
    const columns = container.querySelector<HTMLInputElement>("[data-cast-columns]")!;
    fireEvent.change(columns, { target: { value: "５" } });
    const kind = container.querySelector<HTMLSelectElement>('[data-row="1"] select')!;
    fireEvent.change(kind, { target: { value: "actor" } });
    fireEvent.click(container.querySelector<HTMLElement>('[data-row="2"] [data-side="left"]')!);
    const pages = appStore.getState().castSheet.pages;
    expect(pages.map((p) => p.columns.length)).toEqual([5, 5]);
    expect(pages.map((p) => p.rows)).toEqual([["name", "actor", "note"], ["name", "actor", "note"]]);
    expect(pages.every((p) => p.borders[2].every((b) => b.left === false))).toBe(true);
    expect(container.querySelector('[data-row="2"] [data-side="left"]')!.getAttribute("aria-pressed")).toBe("false");
  });

  it("marks the names on the sheet as done, but not a leftover under the title column", () => {
    appStore.getState().setCastSheet(readCastSheet({ pages: [{ columns: ["花子", "山田"] }] }));
    const { container } = render(<CastSheetPanel onRenameCharacter={() => {}} />);
    const rows = [...container.querySelectorAll<HTMLElement>("[data-qrl-character-list] li")].map((r) => [
      r.dataset.name,
      (r.textContent ?? "").includes("済"),
    ]);
    expect(rows).toEqual([
      ["次郎", false],
      ["山田", true],
      ["花子", false],
    ]);
  });
});

describe("what reaches one page and what reaches every page", () => {
  type Step = (c: HTMLElement) => void;
  const panelButton = (c: HTMLElement, sel: string) => fireEvent.click(c.querySelector<HTMLElement>(sel)!);
  const keyIn = (page: number, row: number, column: number, ...keys: string[]): Step => (c) => {
    const el = cell(c, page, row, column);
    act(() => el.focus());
    for (const key of keys) fireEvent.keyDown(el, { key, code: key === " " ? "Space" : "" });
  };
  // Each step, then for pages 0 and 1 whether it changed them.
  const cases: [string, Step, boolean, boolean][] = [
    ["a row added", (c) => panelButton(c, '[aria-label="行を追加"]'), true, true],
    ["a row deleted", (c) => panelButton(c, '[data-row="1"] [title="この行を削除"]'), true, true],
    ["a row's kind", (c) => fireEvent.change(c.querySelector('[data-row="2"] select')!, { target: { value: "age" } }), true, true],
    ["a row's indent", (c) => fireEvent.change(c.querySelector('[data-row="2"] input')!, { target: { value: "3" } }), true, true],
    ["a row's border", (c) => panelButton(c, '[data-row="0"] [data-side="top"]'), true, true],
    ["the column count", (c) => fireEvent.change(c.querySelector("[data-cast-columns]")!, { target: { value: "4" } }), true, true],
    ["a cell's indent on page 2", keyIn(1, 2, 0, " "), false, true],
    ["a cell's name gaps on page 1", keyIn(0, 0, 1, " "), true, false],
  ];

  it.each(cases)("%s", (_, step, first, second) => {
    appStore.getState().setCastSheet(
      updateSheetPage(addSheetPage(emptyCastSheet()), 0, (p) => void (p.columns[1] = "花子")),
    );
    const before = appStore.getState().castSheet.pages;
    const { container } = render(
      <>
        <CastSheetPanel onRenameCharacter={() => {}} />
        <CastSheetEditor />
      </>,
    );
    step(container);
    const after = appStore.getState().castSheet.pages;
    const changed = (i: number) => JSON.stringify(after[i] as CastSheetPage) !== JSON.stringify(before[i]);
    expect([changed(0), changed(1)]).toEqual([first, second]);
  });
});
