import { describe, expect, it } from "vitest";
import {
  type Block,
  type Run,
  type SceneVariant,
  decodeBlock,
  decodeBody,
  encodeBlock,
  encodeBody,
  isCrossVariant,
  letterSuffix,
  nextSceneVariant,
  numberScenes,
  readRun,
  runTcyRanges,
  sceneVariants,
  speakersOf,
  variantForMark,
} from "./body";

describe("encodeBody", () => {
  const cases: Array<[string, Block, string]> = [
    ["dialogue", { type: "dialog", text: "はい", character: "太郎" }, '{"type":"dialog","text":"はい","character":"太郎"}'],
    ["dialogue without speaker", { type: "dialog", text: "x" }, '{"type":"dialog","text":"x","character":""}'],
    ["lettered scene", { type: "scene", text: "駅", variant: "alpha" }, '{"type":"scene","text":"駅","variant":"alpha"}'],
    ["normal scene", { type: "scene", text: "駅", variant: "normal" }, '{"type":"scene","text":"駅"}'],
    ["action", { type: "action", text: "走る" }, '{"type":"action","text":"走る"}'],
    [
      "action with a bold word",
      { type: "action", text: "ab", runs: [{ text: "a", marks: ["bold"] }, { text: "b" }] },
      '{"type":"action","content":[{"text":"a","marks":["bold"]},{"text":"b"}]}',
    ],
    [
      "unformatted runs fall back to text",
      { type: "action", text: "ab", runs: [{ text: "a" }, { text: "b", color: "" }] },
      '{"type":"action","text":"ab"}',
    ],
    [
      "scene with ruby keeps variant after content",
      { type: "scene", text: "東京", runs: [{ text: "東京", ruby: "とうきょう" }], variant: "skip" },
      '{"type":"scene","content":[{"text":"東京","ruby":"とうきょう"}],"variant":"skip"}',
    ],
    [
      "variant on a non-scene is not written",
      { type: "action", text: "a", variant: "alpha" },
      '{"type":"action","text":"a"}',
    ],
  ];
  it.each(cases)("%s", (_name, block, line) => {
    expect(encodeBody([block])).toBe(line);
  });

  it("joins lines with a line feed and none after the last; empty list is empty text", () => {
    expect(encodeBody([])).toBe("");
    expect(encodeBody([{ type: "action", text: "a" }, { type: "action", text: "b" }])).toBe(
      '{"type":"action","text":"a"}\n{"type":"action","text":"b"}',
    );
  });

  it("writes run keys text first, whatever the in-memory order", () => {
    const run = { ruby: "よ", color: "#fff", marks: ["tcy"], text: "12" } as Run;
    expect(JSON.stringify(encodeBlock({ type: "action", text: "12", runs: [run] }))).toBe(
      '{"type":"action","content":[{"text":"12","marks":["tcy"],"color":"#fff","ruby":"よ"}]}',
    );
  });
});

describe("decodeBody", () => {
  it("reads nothing from empty or blank text", () => {
    expect(decodeBody("")).toEqual([]);
    expect(decodeBody("\n  \n\r\n")).toEqual([]);
    expect(decodeBody(undefined)).toEqual([]);
  });

  it("drops bad lines and keeps the others in order", () => {
    const text = [
      '{"type":"action","text":"1"}',
      '{"type":"note","text":"x"}',
      "not json",
      '["type","action"]',
      '{"type":"action","text":5}',
      "null",
      '{"type":"scene","text":"2"}',
    ].join("\n");
    expect(decodeBody(text).map((b) => b.text)).toEqual(["1", "2"]);
  });

  it("reads CRLF like LF and trims surrounding blanks", () => {
    const lf = '{"type":"action","text":"a"}\n{"type":"dialog","text":"b","character":"c"}';
    expect(decodeBody(lf.replace(/\n/g, "\r\n") + "\r\n")).toEqual(decodeBody(lf));
    expect(decodeBody('  {"type":"action","text":"a"}\t')).toEqual([{ type: "action", text: "a" }]);
  });

  it("gives dialogue without a speaker the empty speaker, and ignores speakers on other types", () => {
    expect(decodeBlock('{"type":"dialog","text":"a"}')).toEqual({ type: "dialog", text: "a", character: "" });
    expect(decodeBlock('{"type":"dialog","text":"a","character":3}')).toEqual({ type: "dialog", text: "a", character: "" });
    expect(decodeBlock('{"type":"action","text":"a","character":"x"}')).toEqual({ type: "action", text: "a" });
  });

  it("keeps a normal variant when read and omits it when written", () => {
    const b = decodeBlock('{"type":"scene","text":"a","variant":"normal"}');
    expect(b).toEqual({ type: "scene", text: "a", variant: "normal" });
    expect(encodeBody([b!])).toBe('{"type":"scene","text":"a"}');
    expect(decodeBlock('{"type":"scene","text":"a","variant":"bogus"}')).toEqual({ type: "scene", text: "a" });
  });

  it("reads content runs: formatted lists are kept, unformatted ones collapse to text", () => {
    expect(decodeBlock('{"type":"action","content":[{"text":"a"},{"text":"b","color":"#f00"}]}')).toEqual({
      type: "action",
      text: "ab",
      runs: [{ text: "a" }, { text: "b", color: "#f00" }],
    });
    const plain = decodeBlock('{"type":"action","content":[{"text":"a"},{"text":"b"}]}');
    expect(plain).toEqual({ type: "action", text: "ab" });
    expect(encodeBody([plain!])).toBe('{"type":"action","text":"ab"}');
  });

  it("prefers content over text and drops runs that are not runs", () => {
    expect(decodeBlock('{"type":"action","text":"zzz","content":[{"text":"a","marks":["bold"]},5,{"x":1}]}')).toEqual({
      type: "action",
      text: "a",
      runs: [{ text: "a", marks: ["bold"] }],
    });
  });

  it("normalises on a round trip: unknown keys and key order", () => {
    const text = '{"text":"a","extra":1,"type":"dialog","character":"b"}';
    expect(encodeBody(decodeBody(text))).toBe('{"type":"dialog","text":"a","character":"b"}');
  });
});

describe("readRun", () => {
  const cases: Array<[string, unknown, Run | undefined]> = [
    ["unknown marks dropped", { text: "a", marks: ["bold", "shadow", "tcy"] }, { text: "a", marks: ["bold", "tcy"] }],
    ["only unknown marks", { text: "a", marks: ["shadow"] }, { text: "a" }],
    ["empty ruby dropped", { text: "a", ruby: "" }, { text: "a" }],
    ["empty color kept", { text: "a", color: "" }, { text: "a", color: "" }],
    ["empty text allowed", { text: "" }, { text: "" }],
    ["text not a string", { text: 1 }, undefined],
    ["not an object", "a", undefined],
    ["null", null, undefined],
  ];
  it.each(cases)("%s", (_n, value, expected) => {
    expect(readRun(value)).toEqual(expected);
  });

  it("an empty colour alone does not make the line formatted", () => {
    expect(decodeBlock('{"type":"action","content":[{"text":"a","color":""}]}')).toEqual({ type: "action", text: "a" });
  });
});

describe("numberScenes", () => {
  const n = (...v: SceneVariant[]) => numberScenes(v);
  it.each([
    [["normal", "alpha", "alpha", "normal"] as SceneVariant[], ["1", "1A", "1B", "2"]],
    [["alpha", "normal"] as SceneVariant[], ["1A", "1"]],
    [["skip", "normal"] as SceneVariant[], ["", "1"]],
    [["normal", "skip", "alpha"] as SceneVariant[], ["1", "", "1A"]],
    [["normal-noframe", "alpha-cross", "normal-cross", "alpha-noframe"] as SceneVariant[], ["1", "1A", "2", "2A"]],
    [[] as SceneVariant[], []],
  ])("%j", (variants, labels) => {
    expect(n(...variants)).toEqual(labels);
  });

  it("continues the letters past Z", () => {
    const labels = n("normal", ...Array<SceneVariant>(27).fill("alpha"));
    expect(labels.slice(-2)).toEqual(["1Z", "1AA"]);
  });

  it.each([
    [0, "A"],
    [25, "Z"],
    [26, "AA"],
    [27, "AB"],
    [701, "ZZ"],
    [702, "AAA"],
  ])("letter suffix %i is %s", (i, s) => {
    expect(letterSuffix(i)).toBe(s);
  });
});

describe("runTcyRanges", () => {
  it("gives one range per tcy run in UTF-16 offsets", () => {
    const runs: Run[] = [{ text: "ab" }, { text: "12", marks: ["tcy"] }, { text: "c" }, { text: "34", marks: ["bold", "tcy"] }];
    expect(runTcyRanges(runs)).toEqual([
      [2, 4],
      [5, 7],
    ]);
  });
  it("keeps adjacent tcy runs apart and counts surrogate pairs as two", () => {
    expect(runTcyRanges([{ text: "𠮷" }, { text: "1", marks: ["tcy"] }, { text: "2", marks: ["tcy"] }])).toEqual([
      [2, 3],
      [3, 4],
    ]);
    expect(runTcyRanges(undefined)).toEqual([]);
  });
});

describe("scene variants", () => {
  it("cycles in order and wraps", () => {
    let v: SceneVariant = "normal";
    const seen: SceneVariant[] = [];
    for (let i = 0; i < 7; i++) {
      seen.push(v);
      v = nextSceneVariant(v);
    }
    expect(seen).toEqual(sceneVariants);
    expect(nextSceneVariant("alpha-cross")).toBe("normal");
  });
  it("maps marks to variants, including the extra circles", () => {
    expect(variantForMark("〇")).toBe("normal");
    expect(variantForMark("○")).toBe("normal");
    expect(variantForMark("◎")).toBe("normal");
    expect(variantForMark("◯")).toBe("normal");
    expect(variantForMark("▲")).toBe("alpha-cross");
    expect(variantForMark("□")).toBe("skip");
    expect(variantForMark("あ")).toBeUndefined();
    expect(variantForMark("")).toBeUndefined();
  });
  it("knows the crossed variants", () => {
    expect(sceneVariants.filter(isCrossVariant)).toEqual(["normal-cross", "alpha-cross"]);
  });
});

describe("speakersOf", () => {
  it("lists distinct non-empty speakers in order of first appearance", () => {
    const blocks: Block[] = [
      { type: "dialog", text: "", character: "B" },
      { type: "action", text: "A" },
      { type: "dialog", text: "", character: "" },
      { type: "dialog", text: "", character: "A" },
      { type: "dialog", text: "", character: "B" },
    ];
    expect(speakersOf(blocks)).toEqual(["B", "A"]);
  });
});

describe("lines that are not blocks", () => {
  it("cost little: a large body of them decodes fast", () => {
    const bad = ["x", "{x}", "{\"type\":\"action\"", "　雨が降っている。", "[1,2]", "{\"type\":\"action\",\"text\":\"a\"}}"];
    const text = Array.from({ length: 120_000 }, (_, i) => bad[i % bad.length]).join("\n");
    const t0 = performance.now();
    const blocks = decodeBody(text);
    const elapsed = performance.now() - t0;
    expect(blocks).toEqual([]);
    // Linear and without exceptions this takes a few tens of milliseconds; a thrown parse per line took seconds.
    expect(elapsed).toBeLessThan(2_500);
  });

  it("still reads every valid line among them", () => {
    const text = ['{"type":"action","text":"雨"}', "{x}", ' {"type":"scene","text":"駅"} ', "{\"type\":\"dialog\",\"text\":\"\\u3042\",\"character\":\"花子\"}"].join("\n");
    expect(decodeBody(text)).toEqual([
      { type: "action", text: "雨" },
      { type: "scene", text: "駅" },
      { type: "dialog", text: "あ", character: "花子" },
    ]);
  });
});
