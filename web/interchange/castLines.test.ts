import { describe, expect, it } from "vitest";
import { type CastSheet, type CastSheetRowKind, newDefaultSheetPage } from "../model/castSheet";
import { type CastMember, allSuffixes, newCastMember } from "../model/records";
import { ageRuns, castSheetToRuns } from "./castLines";

const sheet = (columns: Array<string | null>, rows: CastSheetRowKind[], pages = 1): CastSheet => ({
  pages: Array.from({ length: pages }, () => ({ ...newDefaultSheetPage(), columns, rows })),
});

const yamada: CastMember = { ...newCastMember("山田"), familyReading: "やまだ", givenName: "太郎", age: "30歳", note: "主人公" };

describe("castSheetToRuns", () => {
  const suffixes = allSuffixes([]);

  it("joins the rows of a column with full-width spaces, readings and age digits kept", () => {
    expect(castSheetToRuns(sheet(["山田"], ["name", "age", "note"]), [yamada], suffixes)).toEqual([
      [
        { text: "山田", ruby: "やまだ" },
        { text: "太郎" },
        { text: "　" },
        { text: "（" },
        { text: "30", tcy: true },
        { text: "歳" },
        { text: "）" },
        { text: "　" },
        { text: "主人公" },
      ],
    ]);
  });

  it("gives no lines for a sheet without pages", () => {
    expect(castSheetToRuns({ pages: [] }, [yamada], suffixes)).toEqual([]);
  });

  it("skips empty columns and empty rows, and names an unknown person by the column", () => {
    const lines = castSheetToRuns(sheet([null, "", "通行人", "山田"], ["empty", "name", "actor", "age"]), [yamada], suffixes);
    expect(lines).toEqual([
      [{ text: "通行人" }],
      [{ text: "山田", ruby: "やまだ" }, { text: "太郎" }, { text: "　" }, { text: "（" }, { text: "30", tcy: true }, { text: "歳" }, { text: "）" }],
    ]);
  });

  it("gives an empty line when no row of a column shows anything", () => {
    expect(castSheetToRuns(sheet(["通行人"], ["age", "note"]), [], suffixes)).toEqual([[]]);
  });

  it("takes the first of two members with one name and finds a member by the name without its suffix", () => {
    const first = { ...newCastMember("花子（Ｍ）"), note: "一人目" };
    const second = { ...newCastMember("花子"), note: "二人目" };
    const lines = castSheetToRuns(sheet(["花子", "花子"], ["name", "note"], 2), [first, second], suffixes);
    expect(lines).toHaveLength(4);
    for (const line of lines) expect(line).toEqual([{ text: "花子（Ｍ）" }, { text: "　" }, { text: "一人目" }]);
  });

  it("finds a member shown by the given name", () => {
    const m: CastMember = { ...newCastMember("佐藤"), givenName: "健", givenReading: "けん", displayGiven: true, actor: "俳優A" };
    expect(castSheetToRuns(sheet(["健"], ["name", "actor"]), [m], suffixes)).toEqual([
      [{ text: "佐藤" }, { text: "健", ruby: "けん" }, { text: "　" }, { text: "俳優A" }],
    ]);
  });
});

describe("ageRuns", () => {
  it.each([
    ["30歳", [{ text: "30", tcy: true }, { text: "歳" }]],
    ["２０代後半", [{ text: "２０", tcy: true }, { text: "代後半" }]],
    ["約7〜8歳", [{ text: "約" }, { text: "7", tcy: true }, { text: "〜" }, { text: "8", tcy: true }, { text: "歳" }]],
    ["不詳", [{ text: "不詳" }]],
    ["", []],
  ])("%s", (age, runs) => {
    expect(ageRuns(age)).toEqual(runs);
  });
});
