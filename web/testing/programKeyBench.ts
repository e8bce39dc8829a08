// The program's side of the keystroke benchmark: its editor driven through the frame's handle, the text read
// back from the store the editor writes after every change.

import type { EditorHandle } from "../editor/editorHandle";
import { decodeBody } from "../model/body";
import { sampleScript } from "./editorBench";
import { editablePoint, installKeyTiming, settle, type KeyBenchTarget } from "./keyBench";

export function createProgramKeyTarget(handle: () => EditorHandle | null, text: () => string): KeyBenchTarget {
  const editor = () => {
    const e = handle();
    if (!e) throw new Error("editor not mounted");
    return e;
  };
  // Listening starts with the first caret put, so other measurements that load these hooks hear no keys.
  let takeKeyTimes: (() => Promise<number[]>) | null = null;
  const lines = () => decodeBody(text());
  return {
    async load(pages) {
      editor().setText(sampleScript(pages));
      await settle();
      return lines().length;
    },
    async caret(line, offset) {
      takeKeyTimes ??= installKeyTiming();
      editor().goToBlock(line);
      // The caret scrolls in one frame and the lines reached are drawn in the next.
      await settle();
      const el = document.querySelectorAll(".qrl-prose .ProseMirror > .pm-line")[line];
      const point = el && editablePoint(el, offset);
      if (!point) throw new Error(`no point ${offset} in line ${line}`);
      // The editor reads a selection set in the page as the writer's own.
      getSelection()?.collapse(point.node, point.offset);
      await settle();
    },
    lineText: (line) => lines()[line]?.text ?? "",
    lineCount: () => lines().length,
    takeKeyTimes: async () => (takeKeyTimes ? takeKeyTimes() : []),
  };
}
