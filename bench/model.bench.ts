// Reading and writing a whole project file: a 200-page script (6,000 lines) in each of 5 drafts.
// Prints the medians of parseProject and serializeProject (target: at most 30 ms each) and their ratio to
// plain JSON.parse / JSON.stringify of the same lines.

import { expect, it } from "vitest";
import { columnCapacity, breakColumns, nameExtraCells, packPages } from "../web/editor/grid";
import { decodeBody } from "../web/model/body";
import { parseProject, serializeProject } from "../web/model/project";
import { syntheticProject } from "./fixtures";

function median(samples: number[]): number {
  const s = [...samples].sort((a, b) => a - b);
  return s[s.length >> 1];
}

function measure(fn: () => unknown, runs = 25): number {
  for (let i = 0; i < 5; i++) fn();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    fn();
    samples.push(performance.now() - t);
  }
  return median(samples);
}

it("parses and serialises a five-draft, 200-page project", () => {
  const project = syntheticProject(5, 6000);
  const text = serializeProject(project);
  const lines = text.slice(0, -1).split("\n");
  const values = lines.map((l) => JSON.parse(l) as unknown);

  const blocks = decodeBody(project.drafts[0].body);
  const pages = packPages(
    blocks.map((b) => {
      const cols = breakColumns(b.text, columnCapacity(b.type, undefined, b.type === "dialog" ? nameExtraCells(b.character ?? "") : 0)).length;
      return { cols: cols + 1, splittable: b.type !== "scene" && cols > 0 };
    }),
  ).length;

  const parse = measure(() => parseProject(text));
  const serialize = measure(() => serializeProject(project));
  const jsonParse = measure(() => lines.map((l) => JSON.parse(l) as unknown));
  const jsonStringify = measure(() => values.map((v) => JSON.stringify(v)).join("\n"));

  console.log(
    `project: ${project.drafts.length} drafts × ${blocks.length} lines (≈${pages} pages), ${lines.length} lines, ` +
      `${(text.length / 1024).toFixed(0)} KiB`,
  );
  console.log(`parseProject      median ${parse.toFixed(2)} ms  (JSON.parse of the lines ${jsonParse.toFixed(2)} ms, ratio ${(parse / jsonParse).toFixed(2)})`);
  console.log(`serializeProject  median ${serialize.toFixed(2)} ms  (JSON.stringify of the lines ${jsonStringify.toFixed(2)} ms, ratio ${(serialize / jsonStringify).toFixed(2)})`);

  expect(parseProject(text)).toEqual(project);
});
