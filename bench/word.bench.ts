// Word import speed. Inflate: a deflated script of about 10 MB, decoded by inflateRaw and by Node's zlib in the same
// run (target: at least 50 MB/s of output). Reading: a 200-page .docx (6,000 paragraphs) to text (target: 100 ms).
import { deflateRawSync, inflateRawSync } from "node:zlib";
import { expect, it } from "vitest";
import { inflateRaw } from "../web/interchange/inflate";
import { buildZip } from "../web/testing/wordFiles";
import { readWordText } from "../web/interchange/wordReader";

function generator(seed: number): () => number {
  let s = seed >>> 0;
  return () => (s = (Math.imul(s, 1103515245) + 12345) >>> 0) / 4294967296;
}

// Words of kana and kanji drawn from a vocabulary, so the text compresses about as well as a real script.
function scriptLines(count: number, seed: number): string[] {
  const random = generator(seed);
  const chars = (from: number, n: number) => String.fromCharCode(from + Math.floor(random() * n));
  const vocabulary = Array.from({ length: 4000 }, () => {
    let w = "";
    for (let n = 1 + Math.floor(random() * 4); n > 0; n--) w += random() < 0.5 ? chars(0x3041, 83) : chars(0x4e00, 3000);
    return w;
  });
  const names = ["太郎", "花子", "先生", "次郎", "母", "刑事"];
  const word = () => vocabulary[Math.floor(random() * vocabulary.length)];
  return Array.from({ length: count }, (_, i) => {
    if (i % 30 === 0) return `◯${word()}${word()}・${random() < 0.5 ? "昼" : "夜"}`;
    let text = "";
    for (let n = 3 + Math.floor(random() * 12); n > 0; n--) text += word() + (random() < 0.2 ? "、" : "");
    return random() < 0.6 ? `${names[Math.floor(random() * names.length)]}「${text}」` : `　${text}。`;
  });
}

function median(fn: () => unknown, runs: number): number {
  fn();
  const samples: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    fn();
    samples.push(performance.now() - t);
  }
  samples.sort((a, b) => a - b);
  return samples[runs >> 1];
}

it("inflates a 10 MB deflated stream", () => {
  const raw = Buffer.from(scriptLines(330_000, 7).join("\n"));
  const packed = deflateRawSync(raw, { level: 6 });
  expect(Buffer.from(inflateRaw(packed)).equals(raw)).toBe(true);
  const ours = median(() => inflateRaw(packed), 7);
  const zlib = median(() => inflateRawSync(packed), 7);
  const rate = raw.length / 1e6 / (ours / 1000);
  console.log(
    `inflate: ${(packed.length / 1e6).toFixed(1)} MB deflated → ${(raw.length / 1e6).toFixed(1)} MB; ` +
      `inflateRaw median ${ours.toFixed(0)} ms = ${rate.toFixed(0)} MB/s out (${(packed.length / 1e6 / (ours / 1000)).toFixed(0)} MB/s in); ` +
      `zlib.inflateRawSync median ${zlib.toFixed(0)} ms = ${(raw.length / 1e6 / (zlib / 1000)).toFixed(0)} MB/s out; ` +
      `inflateRaw takes ${(ours / zlib).toFixed(2)}× zlib's time (target ≥ 50 MB/s)`,
  );
  expect(packed.length).toBeGreaterThan(9.5e6);
});

it("reads a 200-page .docx", () => {
  const random = generator(11);
  const paragraphs = scriptLines(6000, 3).map((line, i) => {
    const run = (t: string) => `<w:r><w:rPr><w:rFonts w:eastAsia="ＭＳ 明朝"/><w:sz w:val="24"/></w:rPr><w:t xml:space="preserve">${t}</w:t></w:r>`;
    const ruby =
      random() < 0.1
        ? '<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/><w:hps w:val="12"/></w:rubyPr><w:rt><w:r><w:t>かんじ</w:t></w:r></w:rt>' +
          "<w:rubyBase><w:r><w:t>漢字</w:t></w:r></w:rubyBase></w:ruby></w:r>"
        : "";
    const half = line.length >> 1;
    return (
      `<w:p w:rsidR="00${(i * 7919).toString(16).padStart(6, "0")}"><w:pPr><w:ind w:firstLine="${i % 3}"/></w:pPr>` +
      run(line.slice(0, half)) + ruby + run(line.slice(half)) + "</w:p>"
    );
  });
  const xml =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">' +
    `<w:body>${paragraphs.join("")}<w:sectPr/></w:body></w:document>`;
  const docx = buildZip([
    { name: "[Content_Types].xml", data: "<Types/>" },
    { name: "word/styles.xml", data: "<w:styles/>".repeat(2000) },
    { name: "word/document.xml", data: xml },
  ]);
  expect(readWordText(docx).split("\n").length).toBe(6000);
  const ms = median(() => readWordText(docx), 15);
  console.log(
    `docx: 6,000 paragraphs, ${(xml.length / 1e6).toFixed(1)} M characters of XML in a ${(docx.length / 1e3).toFixed(0)} kB file; ` +
      `readWordText median ${ms.toFixed(1)} ms (target ≤ 100 ms)`,
  );
});
