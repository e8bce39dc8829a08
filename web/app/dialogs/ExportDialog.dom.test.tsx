// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store";
import { ExportDialog, type ExportDialogProps } from "./ExportDialog";
import { NumericInput, clampNumber, digitsOnly } from "./NumericInput";

afterEach(cleanup);
beforeEach(() => {
  localStorage.clear();
  appStore.getState().setLangSetting("ja");
});

function open(props: Partial<ExportDialogProps> = {}) {
  const calls = { pdf: vi.fn(), word: vi.fn(), txt: vi.fn(), cancel: vi.fn() };
  render(
    <ExportDialog
      hasCastSheet
      onExportPdf={calls.pdf}
      onExportWord={calls.word}
      onExportTxt={calls.txt}
      onCancel={calls.cancel}
      {...props}
    />,
  );
  return calls;
}

const box = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const field = (key: string) => screen.getByLabelText(key) as HTMLInputElement;
const type = (el: HTMLInputElement, value: string) => fireEvent.change(el, { target: { value } });
const press = (key: string) => fireEvent.keyDown(document, { key });
const stored = () => JSON.parse(localStorage.getItem("qrl.wordExportLast") ?? "null");

describe("export dialog, PDF tab", () => {
  it("exports the chosen layout and pages", () => {
    const calls = open();
    fireEvent.click(document.querySelector("input[name=pdfLayout][value=a4-2up]")!);
    expect(document.querySelector("input[name=pdfLayout][value=a4-2up]")!.parentElement!.textContent).toBe("A4・横\u30002ページ");
    fireEvent.click(box("表紙を含める"));
    fireEvent.click(screen.getByText("書き出す"));
    expect(calls.pdf).toHaveBeenCalledWith("a4-2up", false, true);
  });

  it("without a cast sheet the cast box is unchecked and disabled, and false is passed", () => {
    const calls = open({ hasCastSheet: false });
    expect(box("人物表を含める")).toMatchObject({ checked: false, disabled: true });
    fireEvent.click(screen.getByText("書き出す"));
    expect(calls.pdf).toHaveBeenCalledWith("b5", true, false);
  });

  it("offers only the PDF tab until the Word and text exports are switched on; a veil click does nothing", () => {
    const calls = open({ wordAndTextAvailable: false });
    expect(document.getElementById("word-ex-type")).toBeNull();
    expect(document.getElementById("txt-ex-type")).toBeNull();
    fireEvent.mouseDown(document.querySelector("[data-qrl-overlay]")!);
    expect(calls.cancel).not.toHaveBeenCalled();
    press("Escape");
    expect(calls.cancel).toHaveBeenCalledTimes(1);
  });
});

describe("export dialog, Word and text tabs", () => {
  it("stores the defaults on the first showing and narrows the margins as the grid grows", () => {
    const calls = open();
    fireEvent.click(document.getElementById("word-ex-type")!);
    expect(stored()).toMatchObject({ columnChars: 20, marginTop: 70, marginBottom: 36 });
    type(field("columnChars"), "49");
    expect(stored()).toMatchObject({ columnChars: 49, marginTop: 2, marginBottom: 0 });
    expect(document.querySelector(".qrl-margin-note b")?.textContent).toBe("2");
    type(field("marginTop"), "9");
    expect(field("marginTop").value).toBe("2");
    fireEvent.click(screen.getByText("書き出す"));
    expect(calls.word).toHaveBeenCalledWith(expect.objectContaining({ columnChars: 49, marginTop: 2 }), true, true);
  });

  it("turning the scene circle on unchecks and disables the scene header; off enables it, still unchecked", () => {
    open();
    fireEvent.click(document.getElementById("word-ex-type")!);
    fireEvent.click(box("シーン番号を「〇」に置き換える"));
    expect(box("ヘッダーにシーン番号を入れる")).toMatchObject({ checked: false, disabled: true });
    fireEvent.click(box("シーン番号を「〇」に置き換える"));
    expect(box("ヘッダーにシーン番号を入れる")).toMatchObject({ checked: false, disabled: false });
  });

  it("saves, replaces, renames and deletes templates; Escape closes the sub-dialog before the dialog", () => {
    const calls = open();
    fireEvent.click(document.getElementById("word-ex-type")!);
    type(field("lineCount"), "30");
    fireEvent.click(screen.getByText("テンプレート保存"));
    type(screen.getByPlaceholderText("テンプレート名") as HTMLInputElement, "  A4縦  ");
    fireEvent.click(screen.getByText("保存"));
    expect(JSON.parse(localStorage.getItem("qrl.wordExportTemplates")!)).toEqual([{ name: "A4縦", options: expect.objectContaining({ lineCount: 30 }) }]);
    const select = document.querySelector("select") as HTMLSelectElement;
    expect(select.value).toBe("A4縦");

    // Saving under the same name warns first, then leaves one template with the current options.
    type(field("lineCount"), "40");
    fireEvent.click(screen.getByText("テンプレート保存"));
    const name = screen.getByPlaceholderText("テンプレート名") as HTMLInputElement;
    type(name, "A4縦");
    expect(screen.getByText("同名のテンプレートを上書きします。")).toBeTruthy();
    fireEvent.keyDown(name, { key: "Enter" });
    expect(JSON.parse(localStorage.getItem("qrl.wordExportTemplates")!)).toEqual([{ name: "A4縦", options: expect.objectContaining({ lineCount: 40 }) }]);

    // Another template, then a rename onto a taken name is refused.
    fireEvent.click(screen.getByText("テンプレート保存"));
    type(screen.getByPlaceholderText("テンプレート名") as HTMLInputElement, "B");
    fireEvent.click(screen.getByText("保存"));
    fireEvent.click(screen.getByLabelText("テンプレートの設定（名前の変更・削除）"));
    const rename = document.querySelectorAll("input.w-full")[0] as HTMLInputElement;
    type(rename, "A4縦");
    expect(screen.getByText("同じ名前のテンプレートが既にあります。")).toBeTruthy();
    expect((screen.getByText("更新") as HTMLButtonElement).disabled).toBe(true);
    press("Escape");
    expect(screen.queryByText("更新")).toBeNull();
    expect(calls.cancel).not.toHaveBeenCalled();

    fireEvent.click(screen.getByLabelText("テンプレートの設定（名前の変更・削除）"));
    type(document.querySelectorAll("input.w-full")[0] as HTMLInputElement, "C");
    fireEvent.click(screen.getByText("更新"));
    expect(JSON.parse(localStorage.getItem("qrl.wordExportTemplates")!).map((t: { name: string }) => t.name)).toEqual(["A4縦", "C"]);
    fireEvent.click(screen.getByLabelText("テンプレートの設定（名前の変更・削除）"));
    fireEvent.click(screen.getByText("削除"));
    expect(JSON.parse(localStorage.getItem("qrl.wordExportTemplates")!).map((t: { name: string }) => t.name)).toEqual(["A4縦"]);
    expect((screen.getByLabelText("テンプレートの設定（名前の変更・削除）") as HTMLButtonElement).disabled).toBe(true);
    press("Escape");
    expect(calls.cancel).toHaveBeenCalledTimes(1);
  });

  it("a stored template missing keys takes the defaults for them, never NaN", () => {
    localStorage.setItem("qrl.wordExportTemplates", JSON.stringify([{ name: "古い", options: { lineCount: 30, marginTop: 200 } }]));
    const calls = open();
    fireEvent.click(document.getElementById("word-ex-type")!);
    fireEvent.change(document.querySelector("select")!, { target: { value: "古い" } });
    const numbers = Array.from(document.querySelectorAll<HTMLInputElement>("input[inputmode=numeric]"));
    expect(numbers.length).toBeGreaterThan(0);
    for (const n of numbers) expect(n.value).toMatch(/^\d+$/);
    expect(field("columnChars").value).toBe("20");
    expect(field("marginTop").value).toBe("125");
    fireEvent.click(screen.getByText("書き出す"));
    const sent = calls.word.mock.calls[0][0];
    expect(sent).toMatchObject({ lineCount: 30, columnChars: 20, marginTop: 125, marginBottom: 0, actionIndent1: 3 });
    expect(Object.values(sent).every((v) => typeof v === "boolean" || Number.isFinite(v))).toBe(true);
  });

  it("the text tab shows no boxes and no template button and exports text", () => {
    const calls = open();
    fireEvent.click(document.getElementById("txt-ex-type")!);
    expect(screen.queryByLabelText("表紙を含める")).toBeNull();
    expect(screen.queryByText("テンプレート保存")).toBeNull();
    fireEvent.click(screen.getByText("書き出す"));
    expect(calls.txt).toHaveBeenCalledWith();
  });
});

describe("NumericInput", () => {
  function numberField(min = 1, max = 49) {
    const onChange = vi.fn();
    render(<NumericInput value={20} min={min} max={max} onChange={onChange} aria-label="n" />);
    const el = screen.getByLabelText("n") as HTMLInputElement;
    fireEvent.focus(el);
    return { el, onChange };
  }

  it.each([
    { typed: "１２", shown: "12", reported: 12 },
    { typed: "80", shown: "49", reported: 49 },
    { typed: "0", shown: "0", reported: 1 },
    { typed: "007", shown: "007", reported: 7 },
    { typed: "1a2", shown: "12", reported: 12 },
  ])("typing $typed shows $shown and reports $reported", ({ typed, shown, reported }) => {
    const { el, onChange } = numberField();
    type(el, typed);
    expect(el.value).toBe(shown);
    expect(onChange).toHaveBeenLastCalledWith(reported);
  });

  it("reports nothing for an empty field until it is left, then shows and reports the minimum", () => {
    const { el, onChange } = numberField();
    type(el, "");
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.blur(el);
    expect(el.value).toBe("1");
    expect(onChange).toHaveBeenCalledWith(1);
  });

  it("shows raw text while composing and commits at the end of the composition", () => {
    const { el, onChange } = numberField();
    fireEvent.compositionStart(el);
    type(el, "３ｓ");
    expect(el.value).toBe("３ｓ");
    expect(onChange).not.toHaveBeenCalled();
    act(() => {
      fireEvent.compositionEnd(el, { target: { value: "３" } });
    });
    expect(onChange).toHaveBeenLastCalledWith(3);
  });

  it("digitsOnly and clampNumber", () => {
    expect(digitsOnly("０１a2-３")).toBe("0123");
    expect([clampNumber(0, 1, 49), clampNumber(50, 1, 49), clampNumber(7, 1, 49)]).toEqual([1, 49, 7]);
  });
});
