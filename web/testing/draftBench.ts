// Measuring hooks for the drafts and the completion popup, installed with the editor's own by "/bench-hooks.js".

import { afterNextPaint, sampleScript } from "./editorBench";
import { decodeBody, encodeBody } from "../model/body";
import { createDraft, emptyDraftContent, newProject } from "../model/project";

/** Lines of the measuring script that are dialogues with an empty speaker name. */
export const emptyNameLines = [3, 701];

function scriptWithEmptyNames(pages: number): string {
  const blocks = decodeBody(sampleScript(pages));
  for (const line of emptyNameLines) blocks.splice(line, 0, { type: "dialog", character: "", text: "間" });
  return encodeBody(blocks);
}
import { appStore } from "../store";

export interface DraftBench {
  /** Loads a project of two drafts of about `pages` pages, with empty speaker names at `emptyNameLines`. */
  setup(pages: number): Promise<void>;
  /** Ms from asking for the comparison to the painted frame (the pane closed first). */
  openCompare(): Promise<number>;
  closeCompare(): Promise<void>;
  /** Ms from asking for the other draft to the painted frame. */
  switchDraft(): Promise<number>;
  /**
   * Types one character into the empty speaker name of line `line` (and deletes it again, untimed), `count` times: per key,
   * ms from the input event until the editor (and the popup) handled it, and to the painted frame,
   * and how often the popup showed. `dismiss` presses Escape first, so the popup stays away.
   */
  nameTyping(line: number, count: number, dismiss: boolean): Promise<{ sync: number[]; frame: number[]; shown: number }>;
}

/** Deletes the typed character of the speaker name in line `line` again, untimed. */
async function emptyName(line: number): Promise<void> {
  const name = document.querySelectorAll(".qrl-editor-screen .ProseMirror > .pm-line")[line]?.querySelector(".pm-dialog-character");
  if (!name) return;
  // The name's spacing is drawn by widgets between its characters: select the typed character itself.
  const walker = document.createTreeWalker(name, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const at = n.textContent?.indexOf("太") ?? -1;
    if (at < 0 || n.parentElement?.closest("[contenteditable=false]")) continue;
    const range = document.createRange();
    range.setStart(n, at);
    range.setEnd(n, at + 1);
    const sel = getSelection();
    sel?.removeAllRanges();
    sel?.addRange(range);
    document.execCommand("delete", false);
    break;
  }
  await new Promise((r) => setTimeout(r, 0));
  await afterNextPaint();
}

export function createDraftBench(): DraftBench {
  const both = { body: true, chars: true, cover: true, castSheet: true };
  return {
    async setup(pages) {
      const p = newProject();
      const a = createDraft("初稿", { ...emptyDraftContent(), body: scriptWithEmptyNames(pages) }, both);
      const b = createDraft("第2稿", { ...emptyDraftContent(), body: scriptWithEmptyNames(pages + 1) }, both);
      appStore.getState().loadProject({ ...p, drafts: [a, b], activeId: a.id }, null);
      await afterNextPaint();
      await afterNextPaint();
    },
    async openCompare() {
      const s = appStore.getState();
      s.setCompareDraft(null);
      await afterNextPaint();
      const other = s.drafts.find((d) => d.id !== appStore.getState().activeId)!;
      const t0 = performance.now();
      appStore.getState().setCompareDraft(other.id);
      return (await afterNextPaint()) - t0;
    },
    async closeCompare() {
      appStore.getState().setCompareDraft(null);
      await afterNextPaint();
    },
    async switchDraft() {
      await afterNextPaint();
      const s = appStore.getState();
      const other = s.drafts.find((d) => d.id !== s.activeId)!;
      const t0 = performance.now();
      s.switchDraft(other.id);
      return (await afterNextPaint()) - t0;
    },
    async nameTyping(line, count, dismiss) {
      const editor = document.querySelector<HTMLElement>(".qrl-editor-screen .ProseMirror");
      if (!editor) throw new Error("editor not mounted");
      window.__qrlEditorBench?.typing(0, line);
      await afterNextPaint();
      await afterNextPaint();
      if (dismiss) editor.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
      const sync: number[] = [];
      const frame: number[] = [];
      let shown = 0;
      for (let i = 0; i < count; i++) {
        let t0 = 0;
        document.addEventListener("input", () => (t0 = performance.now()), { capture: true, once: true });
        const before = performance.now();
        document.execCommand("insertText", false, "太");
        if (!t0) t0 = before;
        await new Promise((r) => setTimeout(r, 0));
        sync.push(performance.now() - t0);
        frame.push((await afterNextPaint()) - t0);
        const popup = document.querySelector<HTMLElement>(".qrl-char-autocomplete");
        if (popup && popup.style.display !== "none") shown++;
        await emptyName(line);
      }
      return { sync, frame, shown };
    },
  };
}

declare global {
  interface Window {
    __qrlDraftBench?: DraftBench;
  }
}
