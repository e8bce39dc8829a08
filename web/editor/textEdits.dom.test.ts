// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { editText } from "./decorationSetInternals";

describe("editText", () => {
  // [before, after, a range boundary before the edit, where it must stay]
  const cases: Array<[string, string, number]> = [
    ["あいうえお", "あいうえ", 2], // a character moved to the next column
    ["いうえお", "あいうえ", 0], // one came in from the column before and one left
    ["あいう", "あいうえ", 3],
    ["abc", "", 0],
    ["", "abc", 0],
    ["a😀b", "a😀cb", 3], // a character outside the BMP before the change
    ["aaaa", "aaa", 1], // repeats: only one unit goes
  ];
  it.each(cases)("%s → %s", (before, after, caret) => {
    const text = document.createTextNode(before);
    document.body.append(text);
    const range = document.createRange();
    range.setStart(text, caret);
    editText(text, after);
    expect(text.data).toBe(after);
    // The boundary before the changed part is where it was: a whole new value would put it at 0.
    if (caret <= Math.min(before.length, after.length)) expect(range.startOffset).toBe(caret);
    text.remove();
  });

  it("changes only the units that differ", () => {
    const text = document.createTextNode("あいうえおかきくけこ");
    const calls: Array<[number, number, string]> = [];
    const replace = text.replaceData.bind(text);
    text.replaceData = (offset, count, data) => {
      calls.push([offset, count, data]);
      replace(offset, count, data);
    };
    editText(text, "あいうXおかきくけこ");
    expect(calls).toEqual([[3, 1, "X"]]);
  });
});
