// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Block } from "../model/body";
import { breakColumns, columnCapacity, defaultMetrics, nameExtraCells } from "../manuscript/grid";
import { newDefaultSheetPage } from "../model/castSheet";
import { newCastMember, type CastMember } from "../model/records";
import { PrintLine } from "./PrintLine";
import { PrintCastPage } from "./PrintCastPage";
import { PrintCoverPage, coverFieldStyle } from "./PrintCoverPage";
import { toFullWidthDigits } from "./castCells";

afterEach(cleanup);

/** The line's column texts: its text split at the forced breaks (brackets and fillers left out). */
function columns(el: Element): string[] {
  const out = [""];
  const walk = (node: Node) => {
    for (const c of node.childNodes) {
      if (c instanceof Element && c.classList.contains("pm-col-break")) out.push("");
      else if (c instanceof Element && (c.classList.contains("pm-dialog-bracket") || c.tagName === "RT" || c.classList.contains("pm-dialog-character"))) continue;
      else if (c.nodeType === Node.TEXT_NODE) out[out.length - 1] += c.textContent;
      else walk(c);
    }
  };
  walk(el);
  return out;
}

const line = (block: Block, extra: { sceneNumber?: string; contBefore?: boolean; contAfter?: boolean; highlights?: { name: string; color: string }[] } = {}) =>
  render(<PrintLine block={block} highlights={extra.highlights ?? []} sceneNumber={extra.sceneNumber} contBefore={extra.contBefore} contAfter={extra.contAfter} />).container.firstElementChild!;

const cut = (text: string, breaks: number[]) => [0, ...breaks].map((b, i) => text.slice(b, [...breaks, text.length][i]));

describe("PrintLine", () => {
  it.each([
    { type: "action", text: "雨".repeat(30) + "。」" + "晴".repeat(30), reduce: 0 },
    { type: "scene", text: "駅前のロータリー（夜）".repeat(4), reduce: 0 },
    { type: "dialog", text: "あ".repeat(60), character: "花子", reduce: 0 },
    { type: "dialog", text: "あ".repeat(60), character: "佐々木小次郎太", reduce: nameExtraCells("佐々木小次郎太") },
  ] as const)("$type ends every column where the breaker does (name cells $reduce)", (c) => {
    const block: Block = { type: c.type, text: c.text, ...("character" in c ? { character: c.character } : {}) };
    const el = line(block);
    const body = c.type === "dialog" ? el.querySelector(".pm-dialog-body")! : el;
    expect(columns(body)).toEqual(cut(c.text, breakColumns(c.text, columnCapacity(c.type, defaultMetrics, c.reduce))));
    expect(el.classList.contains(`pm-line--${c.type}`)).toBe(true);
  });

  it("keeps ruby, tate-chu-yoko and the other marks on their pieces and never splits a tate-chu-yoko run", () => {
    const text = "台本" + "あ".repeat(20) + "123" + "月";
    const el = line({
      type: "action",
      text,
      runs: [
        { text: "台本", ruby: "だいほん", marks: ["bold", "underline"] },
        { text: "あ".repeat(20), color: "#dc2626" },
        { text: "123", marks: ["tcy"] },
        { text: "月", marks: ["italic", "strike"] },
      ],
    });
    expect(el.querySelector("ruby > u > strong")?.textContent).toBe("台本");
    expect(el.querySelector("ruby > rt")?.textContent).toBe("だいほん");
    expect(el.querySelector(".pm-tcy")?.textContent).toBe("123");
    expect(el.querySelector('span[style*="color"]')?.textContent).toBe("あ".repeat(20));
    expect(el.querySelector("s > em")?.textContent).toBe("月");
    // 23 cells a column and half a cell per digit: the column fills inside "123", so the whole run moves on.
    expect(columns(el)).toEqual(["台本" + "あ".repeat(20), "123月"]);
  });

  it("prints the scene label, the cross of a crossed heading, and a zero-width space for an empty line", () => {
    const crossed = line({ type: "scene", text: "ホーム", variant: "normal-cross" }, { sceneNumber: "2" });
    expect(crossed.getAttribute("data-scene-no")).toBe("2");
    expect(crossed.className).toContain("pm-scene--normal-cross");
    expect(crossed.querySelectorAll(".pm-scene-cross line")).toHaveLength(2);
    const plain = line({ type: "scene", text: "駅" }, { sceneNumber: "" });
    expect(plain.querySelector(".pm-scene-cross")).toBeNull();
    expect(plain.getAttribute("data-scene-no")).toBe("");
    expect(line({ type: "action", text: "" }).textContent).toBe("\u200b");
  });

  it.each([
    { contBefore: false, contAfter: false, name: "花\u3000子", brackets: "「」", indent: "" },
    { contBefore: false, contAfter: true, name: "花\u3000子", brackets: "「", indent: "" },
    { contBefore: true, contAfter: false, name: "", brackets: "」", indent: "0px" },
  ])("a dialogue piece (before $contBefore, after $contAfter) prints its name and brackets only at its ends", (c) => {
    const el = line({ type: "dialog", character: "花子", text: "おはよう" }, c);
    expect(el.querySelector(".pm-dialog-character")?.textContent).toBe(c.name);
    expect([...el.querySelectorAll(".pm-dialog-bracket")].map((b) => b.textContent).join("")).toBe(c.brackets);
    expect((el.querySelector(".pm-dialog-body") as HTMLElement).style.textIndent).toBe(c.indent);
    expect((el as HTMLElement).style.getPropertyValue("--name-cells")).toBe("3");
  });

  it("splits pieces where a highlighted name begins and ends, keeping the run's marks", () => {
    const el = line(
      { type: "action", text: "今日花子が来た", runs: [{ text: "今日花子が来た", marks: ["bold"] }] },
      { highlights: [{ name: "花子", color: "#fde047" }] },
    );
    const lit = [...el.querySelectorAll('span[style*="background"]')];
    expect(lit.map((s) => s.textContent)).toEqual(["花子"]);
    expect(el.querySelectorAll("strong")).toHaveLength(3);
    // The speaker's name is highlighted character by character.
    const d = line({ type: "dialog", character: "花子", text: "はい" }, { highlights: [{ name: "花子", color: "#86efac" }] });
    expect([...d.querySelectorAll('.pm-dialog-character span[style*="background"]')].map((s) => s.textContent)).toEqual(["花", "子"]);
  });
});

describe("printed title page and cast page", () => {
  it.each([
    { side: "right", align: "top", props: { right: "24mm", top: "28mm", maxWidth: "59mm" }, transform: "" },
    { side: "left", align: "bottom", props: { left: "24mm", bottom: "28mm", maxWidth: "59mm" }, transform: "" },
    { side: "center", align: "center", props: { left: "50%", top: "50%" }, transform: "translate(-50%, -50%)" },
    { side: "center", align: "top", props: { left: "50%", top: "28mm" }, transform: "translate(-50%, 0)" },
    { side: "right", align: "center", props: { right: "24mm", top: "50%" }, transform: "translate(0, -50%)" },
  ] as const)("field $side / $align", ({ side, align, props, transform }) => {
    const style = coverFieldStyle({ content: [], fontSize: 18, align }, side);
    expect(style).toMatchObject({ ...props, fontSize: "18pt", maxHeight: "201mm", writingMode: "vertical-rl" });
    expect(style.transform ?? "").toBe(transform);
  });

  it("prints each field's lines with marks, and nothing for an empty field", () => {
    const { container } = render(
      <PrintCoverPage
        cover={{
          right: { content: [], fontSize: 12, align: "top" },
          title: { content: [[{ text: "夏の駅", marks: ["bold"] }], [{ text: "第" }, { text: "3", marks: ["tcy"] }, { text: "話" }]], fontSize: 28, align: "center" },
          left: { content: [[{ text: "山田", ruby: "やまだ" }]], fontSize: 12, align: "bottom" },
        }}
      />,
    );
    const fields = container.querySelectorAll(".qrl-cover-field");
    expect([...fields].map((f) => f.textContent)).toEqual(["", "夏の駅第3話", "山田やまだ"]);
    expect(fields[1].querySelectorAll("br")).toHaveLength(1);
    expect(fields[1].querySelector("strong")?.textContent).toBe("夏の駅");
  });

  it("draws the title column on the first page, the members' records and the page mark", () => {
    const page = newDefaultSheetPage();
    page.columns = [null, "花子", "謎の男", null];
    page.rows = ["name", "age", "note"];
    const hanako: CastMember = { ...newCastMember("山田"), givenName: "花子", displayGiven: true, familyReading: "やまだ", givenReading: "はなこ", age: "28歳", note: "駅員" };
    const memberOf = (name: string) => (name === "花子" ? hanako : null);
    const { container } = render(<PrintCastPage page={page} pageNumber={12} isFirst memberOf={memberOf} />);
    const cells = [...container.querySelectorAll(".qrl-cast-cell")];
    const title = cells.at(-1)!;
    expect(title.textContent).toBe("\u3000".repeat(7) + "登\u3000場\u3000人\u3000物");
    // Column 0 gives way to the title; three rows by three other columns remain.
    expect(cells).toHaveLength(3 * 3 + 1);
    const hanakoName = cells.find((c) => c.textContent?.includes("花子"))!;
    expect([...hanakoName.querySelectorAll("rt")].map((r) => r.textContent)).toEqual(["やまだ", "はなこ"]);
    // Row 0 starts one blank in by default; a name with no record prints as it stands.
    expect(cells.some((c) => c.textContent === "\u3000謎の男")).toBe(true);
    expect(cells.find((c) => c.textContent?.includes("歳"))?.querySelector(".pm-tcy")?.textContent).toBe("28");
    expect(container.textContent).toContain("（人—１２）");
    expect(toFullWidthDigits("No.12")).toBe("No.１２");
  });
});
