// Reading and writing a whole project file: a 200-page script (6,000 lines) in each of 5 drafts.
// Prints the medians of parseProject and serializeProject (target: at most 30 ms each) with their spread, their
// ratio to plain JSON.parse / JSON.stringify of the same lines, and the phases they spend their time in.

import { expect, it } from "vitest";
import { columnCapacity, breakColumns, nameExtraCells, packPages } from "../web/manuscript/grid";
import { decodeBody, normalizeBodyText } from "../web/model/body";
import { parseDrafts, parseProject, serializeProject } from "../web/model/project";
import { syntheticProject } from "./fixtures";

interface Timing {
  median: number;
  low: number;
  high: number;
}

function measure(fn: () => unknown, runs = 25): Timing {
  for (let i = 0; i < 5; i++) fn();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    fn();
    samples.push(performance.now() - t);
  }
  samples.sort((a, b) => a - b);
  // The quartiles: a loaded machine shows up as a wide spread rather than as a slower median.
  return { median: samples[samples.length >> 1], low: samples[runs >> 2], high: samples[(3 * runs) >> 2] };
}

function show(t: Timing): string {
  return `median ${t.median.toFixed(2)} ms (quartiles ${t.low.toFixed(2)}–${t.high.toFixed(2)})`;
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
  // The written text is built from pieces; its first use (here a search) copies them into one string.
  const serializeUsed = measure(() => serializeProject(project).indexOf("\u0000"));
  const jsonParse = measure(() => lines.map((l) => JSON.parse(l) as unknown));
  const jsonStringify = measure(() => values.map((v) => JSON.stringify(v)).join("\n"));

  const draftLines = text.slice(text.indexOf("\n") + 1);
  const splitDrafts = measure(() => parseDrafts(draftLines));
  const normalize = measure(() => project.drafts.map((d) => normalizeBodyText(d.body)));

  console.log(
    `project: ${project.drafts.length} drafts × ${blocks.length} lines (≈${pages} pages), ${lines.length} lines, ` +
      `${(text.length / 1024).toFixed(0)} KiB`,
  );
  console.log(`parseProject      ${show(parse)}  (JSON.parse of the lines ${jsonParse.median.toFixed(2)} ms, ratio ${(parse.median / jsonParse.median).toFixed(2)})`);
  console.log(`serializeProject  ${show(serialize)}  (JSON.stringify of the lines ${jsonStringify.median.toFixed(2)} ms, ratio ${(serialize.median / jsonStringify.median).toFixed(2)})`);
  console.log(`  …and first use of its text     ${show(serializeUsed)}`);
  console.log(`  drafts from their lines         ${show(splitDrafts)}`);
  console.log(`  normalising the five bodies     ${show(normalize)}`);

  expect(parseProject(text)).toEqual(project);
});
