// What the keystroke benchmark asks of every page it types into (the program and the bare editors alike),
// and the in-page timing of keys: keydown event time to the frame painted after it.

import { decodeBody } from "../model/body";
import { afterNextPaint, sampleScript } from "./editorBench";

export interface KeyBenchTarget {
  /** Loads the sample script of `pages` pages and answers its line count once the frame after it is painted. */
  load(pages: number): Promise<number>;
  /** Puts the caret `offset` characters into line `line`, on screen, with the editor focused. */
  caret(line: number, offset: number): Promise<void>;
  /** The text of line `line` as the editor's document holds it. */
  lineText(line: number): string;
  lineCount(): number;
  /** The key timings taken since the last call, in ms, once every pending one has its frame. */
  takeKeyTimes(): Promise<number[]>;
}

/** The sample script as plain lines, one per block: the speaker and the speech share a line. */
export function sampleLines(pages: number): string[] {
  return decodeBody(sampleScript(pages)).map((b) => (b.type === "dialog" && b.character ? `${b.character}　${b.text}` : b.text));
}

/**
 * Times every key from its keydown event (the event's own time stamp, taken when the engine got the key) to
 * the painted frame after it. Listens in the capture phase of the window, ahead of any editor.
 */
export function installKeyTiming(): () => Promise<number[]> {
  let times: number[] = [];
  let pending: Array<Promise<void>> = [];
  window.addEventListener(
    "keydown",
    (event) => {
      // The event's time, never later than when the page hears of it (both are coarsened to whole ms).
      const t0 = Math.min(event.timeStamp, performance.now());
      pending.push(afterNextPaint().then((t1) => void times.push(t1 - t0)));
    },
    { capture: true },
  );
  return async () => {
    while (pending.length) {
      const now = pending;
      pending = [];
      await Promise.all(now);
    }
    const out = times;
    times = [];
    return out;
  };
}

/** The text node and offset `offset` characters into an element's editable text (widgets skipped). */
export function editablePoint(el: Element, offset: number): { node: Text; offset: number } | null {
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => (n.parentElement?.closest("[contenteditable=false]") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  let left = offset;
  let last: Text | null = null;
  for (let n = walker.nextNode() as Text | null; n; n = walker.nextNode() as Text | null) {
    if (left <= n.data.length) return { node: n, offset: left };
    left -= n.data.length;
    last = n;
  }
  return last && left === 0 ? { node: last, offset: last.data.length } : null;
}

export async function settle(): Promise<void> {
  await afterNextPaint();
  await afterNextPaint();
}

declare global {
  interface Window {
    __qrlKeyBench?: KeyBenchTarget;
  }
}
