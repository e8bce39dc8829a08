import { describe, expect, it } from "vitest";
import type { Dependency } from "rollup-plugin-license";
import { assembleNotices, nativeLibraries, nativeNotice, npmNotice } from "./notices";

const dep = (over: Partial<Dependency>): Dependency =>
  ({
    name: "pkg",
    version: "1.0.0",
    license: "MIT",
    licenseText: null,
    noticeText: null,
    author: null,
    contributors: [],
    repository: null,
    maintainers: [],
    description: null,
    homepage: null,
    private: false,
    text: () => "",
    ...over,
  }) as Dependency;

describe("the notices file", () => {
  it("shares identical texts and keeps the packages' order", () => {
    const file = assembleNotices([
      { source: "npm", name: "a", version: "1", authors: [], repository: null, text: "T1" },
      { source: "npm", name: "b", version: "1", authors: [], repository: null, text: null },
      { source: "npm", name: "c", version: "1", authors: [], repository: null, text: "T1" },
      { source: "npm", name: "d", version: "1", authors: [], repository: null, text: "T2", inherited: true },
    ]);
    expect(file.texts).toEqual(["T1", "T2"]);
    expect(file.packages.map((p) => [p.name, p.textId, p.inherited])).toEqual([
      ["a", 0, undefined],
      ["b", undefined, undefined],
      ["c", 0, undefined],
      ["d", 1, true],
    ]);
  });

  it.each([
    ["its own licence and notice", dep({ licenseText: "Own", noticeText: "Notice" }), "Own\n\nNotice", false],
    ["no file, a known licence", dep({ license: "ISC" }), /^ISC License/, true],
    ["no file, an expression", dep({ license: "(MIT OR Apache-2.0)" }), null, false],
    ["no file, no licence", dep({ license: null }), null, false],
  ])("a package with %s", (_, d, text, inherited) => {
    const n = npmNotice(d);
    if (text instanceof RegExp) expect(n.text).toMatch(text);
    else expect(n.text).toBe(text);
    expect(n.inherited).toBe(inherited);
  });

  it("names authors once and gives web addresses for repositories", () => {
    const person = (name: string) => ({ name, email: null, url: null, text: () => name });
    const n = npmNotice(dep({ author: person("A"), contributors: [person("B"), person("A")], repository: { type: "git", url: "git+https://github.com/x/y.git" } }));
    expect(n.authors).toEqual(["A", "B"]);
    expect(n.repository).toBe("https://github.com/x/y");
  });

  it("finds every linked native library with its Debian copyright text", () => {
    for (const lib of nativeLibraries) {
      const n = nativeNotice(lib);
      expect(n.version).not.toBe("");
      expect(n.text).toMatch(/Copyright|License/i);
    }
  });
});
