import { describe, expect, it } from "vitest";
import { isJsonText } from "./jsonSyntax";

const parses = (s: string) => {
  try {
    JSON.parse(s);
    return true;
  } catch {
    return false;
  }
};

describe("isJsonText", () => {
  it.each([
    ['{"a":[1,-2.5e+3,true,false,null,"\\u00e9\\n"]}', true],
    [" [ ] ", true],
    ["0", true],
    ['"\\ud800"', true],
    ["{", false],
    ["{x}", false],
    ["01", false],
    ["1.", false],
    ["-", false],
    ['"a\tb"', false],
    ['"\\x"', false],
    ['"\\u12"', false],
    ["[1,]", false],
    ['{"a" 1}', false],
    ['{"a":1,}', false],
    ["tru", false],
    ["1 2", false],
    ["", false],
    ["\u00a0{}", false],
  ])("%j → %s, as JSON.parse decides", (text, expected) => {
    expect(isJsonText(text)).toBe(expected);
    expect(parses(text)).toBe(expected);
  });

  it("agrees with JSON.parse on mutated texts", () => {
    let s = 25;
    const rand = () => ((s = (s * 1103515245 + 12345) >>> 0) / 2 ** 32);
    const seeds = ['{"type":"dialog","content":[{"text":"a","marks":["bold"]}],"character":"花子"}', '[1.5e-3,{"k":null}]', '"\\u3042\\""'];
    const alphabet = '{}[]":,0123456789.eE+-tfnul\\ \tabx';
    for (let i = 0; i < 4_000; i++) {
      const chars = [...seeds[i % seeds.length]];
      for (let k = 1 + Math.floor(rand() * 3); k > 0; k--) {
        const at = Math.floor(rand() * (chars.length + 1));
        const c = alphabet[Math.floor(rand() * alphabet.length)];
        const op = rand();
        if (op < 0.4) chars.splice(at, 1);
        else if (op < 0.7) chars.splice(at, 0, c);
        else chars[at] = c;
      }
      const text = chars.join("");
      expect(isJsonText(text), text).toBe(parses(text));
    }
  }, 60_000);
});
