import { describe, expect, it } from "vitest";
import { type Block, type SceneVariant, encodeBody, sceneVariants } from "../model/body";
import { parsePlainText } from "../model/project";
import { plainTextExport, plainTextLine } from "./plainTextExport";

describe("plainTextExport", () => {
  it("writes one line per script line, each ended by a line feed, and reads back as the same lines", () => {
    const blocks: Block[] = [
      { type: "scene", text: "公園" },
      { type: "action", text: "朝。" },
      { type: "dialog", text: "おはよう", character: "太郎" },
      { type: "scene", text: "回想", variant: "skip" },
    ];
    const text = plainTextExport(encodeBody(blocks));
    expect(text).toBe("◯公園\n朝。\n太郎「おはよう」\n□回想\n");
    // The final line feed reads as one more, empty action line.
    expect(parsePlainText(text)).toEqual([...blocks, { type: "action", text: "" }]);
  });

  it.each<[SceneVariant | undefined, string]>([
    [undefined, "◯"],
    ["normal", "◯"],
    ["normal-noframe", "●"],
    ["normal-cross", "■"],
    ["skip", "□"],
    ["alpha", "△"],
    ["alpha-noframe", "◇"],
    ["alpha-cross", "▲"],
  ])("marks a %s scene with %s", (variant, mark) => {
    expect(plainTextLine(variant ? { type: "scene", text: "駅", variant } : { type: "scene", text: "駅" })).toBe(mark + "駅");
  });

  it("marks every variant so that the reader takes it back", () => {
    for (const variant of sceneVariants) {
      const [block] = parsePlainText(plainTextLine({ type: "scene", text: "駅", variant }));
      expect(block.variant ?? "normal").toBe(variant);
    }
  });

  it("writes bare text: no speaker, formatting and readings dropped", () => {
    const formatted: Block = {
      type: "action",
      text: "東京は赤",
      runs: [{ text: "東京", ruby: "とうきょう", marks: ["bold"] }, { text: "は" }, { text: "赤", color: "#f00" }],
    };
    expect(plainTextExport(encodeBody([{ type: "dialog", text: "え？" }, formatted]))).toBe("「え？」\n東京は赤\n");
  });

  it("gives one line feed for an empty body", () => {
    expect(plainTextExport("")).toBe("\n");
  });
});
