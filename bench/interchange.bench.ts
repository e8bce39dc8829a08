// Word and text export of a 200-page script (6,000 lines) with title page and cast section.
// Prints medians and p99 of buildWordDocument with its archive (target: at most 200 ms), of plainTextExport
// (target: at most 20 ms), and the CRC-32 throughput (target: at least 300 MB/s), each against a baseline measured
// in the same run: encoding the same script as its body text, decoding the body alone, Node's native zlib.crc32.

import * as zlib from "node:zlib";
import { expect, it } from "vitest";
import { castSheetToRuns } from "../web/interchange/castLines";
import { crc32 } from "../web/interchange/crc32";
import { plainTextExport } from "../web/interchange/plainTextExport";
import { buildWordDocument, wordDocumentParts } from "../web/interchange/wordDocument";
import { defaultWordExportOptions } from "../web/interchange/wordOptions";
import { writeZip } from "../web/interchange/zipWriter";
import { decodeBody, encodeBody } from "../web/model/body";
import { allSuffixes } from "../web/model/records";
import { syntheticProject } from "./fixtures";

interface Timing {
  median: number;
  p99: number;
}

function measure(fn: () => unknown, runs = 60): Timing {
  for (let i = 0; i < 5; i++) fn();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    fn();
    samples.push(performance.now() - t);
  }
  samples.sort((a, b) => a - b);
  return { median: samples[samples.length >> 1], p99: samples[Math.min(samples.length - 1, Math.floor(samples.length * 0.99))] };
}

function show(t: Timing): string {
  return `median ${t.median.toFixed(2)} ms, p99 ${t.p99.toFixed(2)} ms`;
}

const project = syntheticProject(1, 6000);
const draft = project.drafts[0];
const blocks = decodeBody(draft.body);

it("builds the Word document of a 200-page script", () => {
  const cast = castSheetToRuns(draft.castSheet, draft.cast, allSuffixes(draft.suffixes));
  const build = () => buildWordDocument(draft.body, project.title, defaultWordExportOptions, draft.cover, cast);
  const bytes = build();
  const parts = wordDocumentParts(draft.body, project.title, defaultWordExportOptions, draft.cover, cast);

  const whole = measure(build);
  const xml = measure(() => wordDocumentParts(draft.body, project.title, defaultWordExportOptions, draft.cover, cast));
  const zip = measure(() => writeZip(parts));
  const baseline = measure(() => encodeBody(blocks));

  console.log(`Word export: ${blocks.length} lines → ${(bytes.length / 1024).toFixed(0)} KiB .docx`);
  console.log(`buildWordDocument + writeZip  ${show(whole)}  (target ≤ 200 ms; encodeBody of the same script ${baseline.median.toFixed(2)} ms, ratio ${(whole.median / baseline.median).toFixed(2)})`);
  console.log(`  the parts' XML               ${show(xml)}`);
  console.log(`  the archive (UTF-8 and CRC)  ${show(zip)}`);
  expect(bytes.length).toBeGreaterThan(1_000_000);
});

it("computes CRC-32 at archive speed", () => {
  const size = 16 * 1024 * 1024;
  const data = new Uint8Array(size);
  let x = 12345;
  for (let i = 0; i < size; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    data[i] = x >>> 24;
  }
  const mbps = (t: Timing) => size / 1e6 / (t.median / 1000);
  const ours = measure(() => crc32(data), 15);
  const native = measure(() => zlib.crc32(data), 15);
  console.log(`crc32 of 16 MiB  ${show(ours)}  → ${mbps(ours).toFixed(0)} MB/s (target ≥ 300 MB/s)`);
  console.log(`  zlib.crc32     ${show(native)}  → ${mbps(native).toFixed(0)} MB/s, ratio ${(ours.median / native.median).toFixed(2)}`);
  expect(crc32(data)).toBe(zlib.crc32(data));
});

it("exports a 200-page script as plain text", () => {
  const text = measure(() => plainTextExport(draft.body), 100);
  const decode = measure(() => decodeBody(draft.body), 100);
  console.log(`plainTextExport  ${show(text)}  (target ≤ 20 ms; decodeBody alone ${decode.median.toFixed(2)} ms, ratio ${(text.median / decode.median).toFixed(2)})`);
  expect(plainTextExport(draft.body).split("\n").length).toBe(blocks.length + 1);
});
