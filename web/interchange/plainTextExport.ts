// The script as a plain-text file: one line per script line, scene headings behind their variant's mark and
// dialogue as 名前「台詞」. Formatting, readings and everything outside the body are left out.

import { type Block, decodeBody, sceneVariantMarks } from "../model/body";

/** The text line of one script line. */
export function plainTextLine(block: Block): string {
  switch (block.type) {
    case "scene":
      return sceneVariantMarks[block.variant ?? "normal"] + block.text;
    case "dialog":
      return (block.character ?? "") + "「" + block.text + "」";
    default:
      return block.text;
  }
}

/** The file's text for a body (JSON Lines): every line followed by a line feed. */
export function plainTextExport(text: string): string {
  let out = "";
  for (const block of decodeBody(text)) out += plainTextLine(block) + "\n";
  return out === "" ? "\n" : out;
}
