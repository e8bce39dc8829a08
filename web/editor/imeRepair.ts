// Repairs for what input-method compositions do to the vertical, editable manuscript in the web
// view: lines doubled or swallowed next to a composition, a scene heading turned into an action, a
// commit landing in the next line or name, a speech pulled into an empty name, doubled text, the
// confirming Enter leaking through as a line break, scroll jumps and commits without an end event.
// Every repair is an ordinary transaction and lands in the undo history like typing.

import type { Node as PMNode } from "prosemirror-model";
import { Plugin, PluginKey, Selection, TextSelection, type EditorState, type Transaction } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { compositionState, nearComposition, type CompositionState } from "./composition";
import { forgetCompositionEnd } from "./decorationSetInternals";
import { ScreenplaySchema } from "../manuscript/schema";

const ZERO_WIDTH = /[\u200b\u200c\u200d\ufeff]/g;

/** Position before top-level block `index`. */
function blockPos(doc: PMNode, index: number): number {
  let pos = 0;
  for (let i = 0; i < index; i++) pos += doc.child(i).nodeSize;
  return pos;
}

function isEmptyLine(node: PMNode): boolean {
  return (node.type.name === "action" || node.type.name === "scene") && node.content.size === 0;
}

/** Takes the start fields of a new composition from the caret. */
export function takeStartFields(state: EditorState, cs: CompositionState = compositionState): void {
  const doc = state.doc;
  const $head = state.selection.$head;
  const index = $head.depth >= 1 ? $head.index(0) : -1;
  const block = index >= 0 ? doc.child(index) : null;
  cs.startChildCount = doc.childCount;
  cs.startBlockIndex = index;
  cs.startBlockType = block ? block.type.name : "";
  cs.startVariant = block && typeof block.attrs.variant === "string" ? block.attrs.variant : "normal";
  cs.startBlockEmpty = block ? block.content.size === 0 : false;
  cs.heldBlockIndex = index;
  cs.heldName = block && block.type.name === "dialog" ? block.child(0).textContent : null;
  const next = index >= 0 && index + 1 < doc.childCount ? doc.child(index + 1) : null;
  cs.nextEmptyBlock = next && next.content.size === 0 ? next : null;
  const inName = $head.depth >= 2 && $head.node(2).type.name === "dialogCharacter";
  cs.startDialogBody =
    block && block.type.name === "dialog" && inName && block.child(0).content.size === 0 && block.child(1).content.size > 0
      ? block.child(1)
      : null;
}

/**
 * The range the transactions changed, in the final document: each transaction first carries the
 * range gathered so far, then every step widens it by what it changed (mark and attribute steps by
 * their own span).
 */
export function changedRange(trs: readonly Transaction[]): { from: number; to: number } | null {
  let range: { from: number; to: number } | null = null;
  const widen = (from: number, to: number) => {
    range = range ? { from: Math.min(range.from, from), to: Math.max(range.to, to) } : { from, to };
  };
  for (const tr of trs) {
    if (!tr.docChanged) continue;
    if (range) {
      const r: { from: number; to: number } = range;
      range = { from: tr.mapping.map(r.from, -1), to: tr.mapping.map(r.to, 1) };
    }
    tr.steps.forEach((step, i) => {
      const rest = tr.mapping.slice(i + 1);
      let reported = false;
      step.getMap().forEach((_os, _oe, ns, ne) => {
        reported = true;
        widen(rest.map(ns, -1), rest.map(ne, 1));
      });
      if (!reported) {
        const s = step as unknown as { from?: number; to?: number; pos?: number };
        const from = s.from ?? s.pos;
        const to = s.to ?? (s.pos !== undefined ? s.pos + 1 : undefined);
        if (from !== undefined && to !== undefined) widen(rest.map(from, -1), rest.map(to, 1));
      }
    });
  }
  return range;
}

/** Text nodes overlapping the range, with their positions. */
function textNodesIn(doc: PMNode, from: number, to: number): { node: PMNode; pos: number }[] {
  const found: { node: PMNode; pos: number }[] = [];
  const lo = Math.max(0, Math.min(from, doc.content.size));
  const hi = Math.max(lo, Math.min(to, doc.content.size));
  doc.nodesBetween(lo, hi, (node, pos) => {
    if (node.isText) found.push({ node, pos });
    return !node.isText;
  });
  return found;
}

/** Deletes the line after a composition that repeats it, or one empty line the composition added. */
export function dedupeCompositionBlocks(): Plugin {
  return new Plugin({
    key: new PluginKey("imeDedupe"),
    appendTransaction(trs, _old, state) {
      const cs = compositionState;
      if (!trs.some((t) => t.docChanged) || !nearComposition()) return null;
      const doc = state.doc;
      if (doc.childCount <= cs.startChildCount || cs.lastInputType === "deleteCompositionText") return null;
      const i = cs.startBlockIndex;
      if (i >= 0 && i + 1 < doc.childCount) {
        const start = doc.child(i);
        const after = doc.child(i + 1);
        if (after.type.name === "action" && after.content.size > 0 && after.textContent === start.textContent) {
          const pos = blockPos(doc, i);
          const tr = state.tr.delete(pos + start.nodeSize, pos + start.nodeSize + after.nodeSize);
          return tr.setSelection(Selection.near(tr.doc.resolve(pos + start.nodeSize - 1), -1));
        }
      }
      const $head = state.selection.$head;
      if ($head.depth < 1) return null;
      const f = $head.index(0);
      for (const j of [f - 1, f + 1]) {
        if (j < 0 || j >= doc.childCount || !isEmptyLine(doc.child(j))) continue;
        const pos = blockPos(doc, j);
        return state.tr.delete(pos, pos + doc.child(j).nodeSize);
      }
      return null;
    },
  });
}

/** Turns the line a composition started in back into a scene heading when it became an action. */
export function keepSceneDuringComposition(): Plugin {
  return new Plugin({
    key: new PluginKey("imeKeepScene"),
    appendTransaction(trs, _old, state) {
      const cs = compositionState;
      if (!trs.some((t) => t.docChanged) || !nearComposition()) return null;
      if (cs.lastInputType === "deleteCompositionText" || cs.startBlockType !== "scene") return null;
      // With a line fewer the heading itself was swallowed and the line at its index is the next one.
      if (state.doc.childCount < cs.startChildCount) return null;
      const i = cs.startBlockIndex;
      if (i < 0 || i >= state.doc.childCount || state.doc.child(i).type.name !== "action") return null;
      return state.tr.setNodeMarkup(blockPos(state.doc, i), ScreenplaySchema.nodes.scene, { variant: cs.startVariant });
    },
  });
}

/** Removes zero-width characters from the text that changed. */
export function stripZeroWidth(): Plugin {
  return new Plugin({
    key: new PluginKey("imeZeroWidth"),
    appendTransaction(trs, _old, state) {
      const range = changedRange(trs);
      if (!range) return null;
      const hits: number[] = [];
      for (const { node, pos } of textNodesIn(state.doc, range.from, range.to)) {
        const text = node.text ?? "";
        for (const m of text.matchAll(ZERO_WIDTH)) hits.push(pos + m.index);
      }
      if (hits.length === 0) return null;
      const tr = state.tr;
      for (let k = hits.length - 1; k >= 0; k--) tr.delete(hits[k], hits[k] + 1);
      return tr;
    },
  });
}

/** Keeps tate-chu-yoko on ASCII only, in the text that changed. */
export function tcyAsciiOnly(): Plugin {
  const tcy = ScreenplaySchema.marks.tcy;
  return new Plugin({
    key: new PluginKey("imeTcyAscii"),
    appendTransaction(trs, _old, state) {
      const range = changedRange(trs);
      if (!range) return null;
      let tr: Transaction | null = null;
      for (const { node, pos } of textNodesIn(state.doc, range.from, range.to)) {
        if (!tcy.isInSet(node.marks)) continue;
        const text = node.text ?? "";
        let k = 0;
        while (k < text.length) {
          if (text.charCodeAt(k) <= 0x7f) {
            k++;
            continue;
          }
          let end = k;
          while (end < text.length && text.charCodeAt(end) > 0x7f) end++;
          tr = (tr ?? state.tr).removeMark(pos + k, pos + end, tcy);
          k = end;
        }
      }
      return tr;
    },
  });
}

/** The four after-transaction rules, in their order in the plugin list. */
export function compositionRules(): Plugin[] {
  return [dedupeCompositionBlocks(), keepSceneDuringComposition(), stripZeroWidth(), tcyAsciiOnly()];
}

/** A speech pulled into the empty speaker name being typed goes back into the speech. */
export function restoreDialogBody(state: EditorState, text: string, cs: CompositionState): Transaction | null {
  const body = cs.startDialogBody;
  if (!body || body.content.size === 0 || !text) return null;
  const doc = state.doc;
  const i = cs.startBlockIndex;
  if (i < 0 || i >= doc.childCount) return null;
  const block = doc.child(i);
  if (block.type.name !== "dialog" || block.child(1).content.size > 0) return null;
  const name = block.child(0).textContent;
  const old = body.textContent;
  if (!name.endsWith(old)) return null;
  const kept = name.slice(0, name.length - old.length);
  const s = ScreenplaySchema;
  const dialog = s.nodes.dialog.create(null, [s.nodes.dialogCharacter.create(null, kept ? s.text(kept) : null), body]);
  const pos = blockPos(doc, i);
  const tr = state.tr.replaceWith(pos, pos + block.nodeSize, dialog);
  return tr.setSelection(TextSelection.create(tr.doc, pos + 2 + kept.length));
}

/** A commit in an empty line that swallowed the following line is split off again. */
export function splitMergedCommit(state: EditorState, text: string, cs: CompositionState): Transaction | null {
  const doc = state.doc;
  const i = cs.startBlockIndex;
  if (!cs.startBlockEmpty || !text || i < 0 || i >= doc.childCount || doc.childCount >= cs.startChildCount) return null;
  const block = doc.child(i);
  const pos = blockPos(doc, i);
  const s = ScreenplaySchema;
  if (block.type.name === "dialog") {
    if (!block.child(0).textContent.startsWith(text)) return null;
    const tr = state.tr.delete(pos + 2, pos + 2 + text.length);
    tr.insert(pos, s.nodes.action.create(null, s.text(text)));
    return tr.setSelection(TextSelection.create(tr.doc, pos + 1 + text.length));
  }
  if (!block.isTextblock) return null;
  const current = block.textContent;
  if (current === text && cs.nextEmptyBlock) {
    const tr = state.tr.insert(pos + block.nodeSize, cs.nextEmptyBlock);
    return tr.setSelection(TextSelection.create(tr.doc, pos + 1 + text.length));
  }
  if (current.length > text.length && current.startsWith(text)) {
    const tr = state.tr.split(pos + 1 + text.length);
    if (block.type.name !== "action") tr.setNodeMarkup(pos, s.nodes.action, null);
    return tr.setSelection(TextSelection.create(tr.doc, pos + 1 + text.length));
  }
  return null;
}

/**
 * The committed text repeated after itself in the line that was empty when the composition began
 * is cut back to one copy. Only that line, and only a real repetition: anything else after the
 * commit is the writer's own text.
 */
export function trimDuplicatedTail(state: EditorState, text: string, cs: CompositionState): Transaction | null {
  if (!cs.startBlockEmpty || !text) return null;
  const $head = state.selection.$head;
  if (!$head.parent.isTextblock || $head.depth < 1 || $head.index(0) !== cs.startBlockIndex) return null;
  const current = $head.parent.textContent;
  if (current.length <= text.length || !current.startsWith(text)) return null;
  const tail = current.slice(text.length);
  if (tail.length % text.length !== 0 || tail !== text.repeat(tail.length / text.length)) return null;
  const start = $head.start();
  const tr = state.tr.delete(start + text.length, $head.end());
  return tr.setSelection(TextSelection.create(tr.doc, start + text.length));
}

/**
 * A commit that landed before `expected` in the same textblock (where the caret stood when the
 * composition started) is moved there. The caret is after the committed text.
 */
export function moveMisplacedCommit(state: EditorState, text: string, expected: number): Transaction | null {
  const head = state.selection.head;
  const from = head - text.length;
  if (!text || from < 0 || !state.selection.empty) return null;
  if (state.doc.textBetween(from, head) !== text) return null;
  const target = expected + text.length;
  if (from >= expected || target > state.doc.content.size) return null;
  const $from = state.doc.resolve(from);
  const $target = state.doc.resolve(target);
  if ($from.parent !== $target.parent) return null;
  const slice = state.doc.slice(from, head);
  const tr = state.tr.delete(from, head);
  tr.insert(expected, slice.content);
  return tr.setSelection(TextSelection.create(tr.doc, expected + text.length));
}

/** Applies the three commit repairs in order, each to the state the one before left. */
export function runCommitFixes(view: EditorView, text: string): void {
  const fixes: [typeof restoreDialogBody, boolean][] = [
    [restoreDialogBody, true],
    [splitMergedCommit, true],
    [trimDuplicatedTail, false],
  ];
  for (const [fix, scroll] of fixes) {
    const tr = fix(view.state, text, compositionState);
    if (tr) view.dispatch(scroll ? tr.scrollIntoView() : tr);
  }
}

/**
 * After a cancelled composition in an empty scene heading: the line is a scene heading again and
 * the empty lines the composition added after it are removed (never a line with text).
 */
export function restoreSceneAfterCancel(state: EditorState, cs: CompositionState = compositionState): Transaction | null {
  const doc = state.doc;
  const i = cs.startBlockIndex;
  if (i < 0 || i >= doc.childCount) return null;
  const pos = blockPos(doc, i);
  if (cs.startBlockEmpty && doc.childCount < cs.startChildCount) {
    // The cancel removed the empty heading and left the caret in the next line: put it back.
    const tr = state.tr.insert(pos, ScreenplaySchema.nodes.scene.create({ variant: cs.startVariant }));
    return tr.setSelection(TextSelection.create(tr.doc, pos + 1));
  }
  let tr: Transaction | null = null;
  let block = doc.child(i);
  if (block.type.name === "action") {
    tr = state.tr.setNodeMarkup(pos, ScreenplaySchema.nodes.scene, { variant: cs.startVariant });
    block = tr.doc.child(i);
  }
  if (block.type.name !== "scene") return tr;
  const current = tr ? tr.doc : doc;
  const extra = current.childCount - cs.startChildCount;
  let end = pos + block.nodeSize;
  for (let j = i + 1; j <= i + extra && j < current.childCount && current.child(j).content.size === 0; j++) {
    end += current.child(j).nodeSize;
  }
  if (end > pos + block.nodeSize) tr = (tr ?? state.tr).delete(pos + block.nodeSize, end);
  return tr;
}

/** What the repair asks of the editor that hosts it. */
export interface ImeRepairHost {
  hideCaret(): void;
  redrawCaret(): void;
  /** Lays every line out again (the held speaker name is released). */
  requestRebuild(): void;
}

const ENTER_WINDOW = 100;
const COLLAPSE_WINDOW = 1500;
const HELD_NAME_DELAY = 150;
const SCENE_RESTORE_DELAY = 150;
const SYNTH_END_DELAY = 100;
const SCROLL_WINDOW = 200;
const SCROLL_JUMP = 150;
const QUICK_RESTART = 50;

function isEnter(event: KeyboardEvent): boolean {
  return event.key === "Enter";
}

function imeKey(event: KeyboardEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}

/** The listeners and timers of one editor's input-method repair. */
export class ImeRepair {
  /** When this editor's last composition ended (ms since the epoch). */
  lastEnd = 0;
  private textCounter = 0;
  private imeEnter = false;
  private pendingEnter: KeyboardEvent | null = null;
  private sceneTimer: ReturnType<typeof setTimeout> | undefined;
  private nameTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();
  private scrollLeft = 0;
  private scrollTop = 0;
  private view: EditorView | null = null;
  /** Where the caret stood after the last commit, and when. */
  private commitHead = -1;
  private commitAt = 0;
  /** Where a composition opened right after a commit should have opened; −1 when none. */
  private expectedStart = -1;

  constructor(private readonly host: ImeRepairHost) {}

  /** Adds the capture listeners to the view and the scroll guard to the screen; returns their removal. */
  install(view: EditorView, screen: HTMLElement | null): () => void {
    this.view = view;
    const dom = view.dom;
    const onStart = () => this.compositionStart();
    const onEnd = (e: Event) => this.compositionEnd((e as CompositionEvent).data ?? "");
    const onBeforeInput = (e: Event) => this.beforeInput(e as InputEvent);
    const onKeyUp = (e: Event) => this.onEnterKeyUp(e as KeyboardEvent);
    dom.addEventListener("keyup", onKeyUp, true);
    // After the toolkit's own start handling, which may redraw the caret's line.
    const afterStart = () => this.placePageSelection(view);
    dom.addEventListener("compositionstart", onStart, true);
    dom.addEventListener("compositionstart", afterStart);
    dom.addEventListener("compositionend", onEnd, true);
    dom.addEventListener("beforeinput", onBeforeInput, true);
    let onScroll: (() => void) | null = null;
    if (screen) {
      this.scrollLeft = screen.scrollLeft;
      this.scrollTop = screen.scrollTop;
      onScroll = () => this.holdScroll(screen);
      screen.addEventListener("scroll", onScroll, { passive: true });
    }
    return () => {
      dom.removeEventListener("compositionstart", onStart, true);
      dom.removeEventListener("compositionstart", afterStart);
      dom.removeEventListener("compositionend", onEnd, true);
      dom.removeEventListener("beforeinput", onBeforeInput, true);
      dom.removeEventListener("keyup", onKeyUp, true);
      if (screen && onScroll) screen.removeEventListener("scroll", onScroll);
      clearTimeout(this.sceneTimer);
      clearTimeout(this.nameTimer);
      for (const t of this.timers) clearTimeout(t);
      this.timers.clear();
      this.view = null;
    };
  }

  private later(ms: number, f: () => void): ReturnType<typeof setTimeout> {
    const t = setTimeout(() => {
      this.timers.delete(t);
      if (this.view) f();
    }, ms);
    this.timers.add(t);
    return t;
  }

  private composingNow(): boolean {
    return compositionState.composing || (this.view?.composing ?? false);
  }

  private compositionStart(): void {
    const view = this.view;
    if (!view) return;
    clearTimeout(this.sceneTimer);
    clearTimeout(this.nameTimer);
    const wasOpen = compositionState.composing;
    compositionState.composing = true;
    this.textCounter++;
    this.imeEnter = false;
    this.pendingEnter = null;
    this.host.hideCaret();
    if (wasOpen) return;
    takeStartFields(view.state);
    // A letter that commits a conversion opens the next composition within a few ms; the engine
    // may open it at the line's start instead of at the caret.
    this.expectedStart = Date.now() - this.commitAt < QUICK_RESTART && view.state.selection.head === this.commitHead ? this.commitHead : -1;
  }

  /**
   * A letter typed while a conversion shows commits it and opens the next composition a few ms
   * later. The toolkit redraws the caret's line as the new composition starts, and the engine then
   * opens it where the selection fell, at the line's start. So the page's selection is put back.
   */
  private placePageSelection(view: EditorView): void {
    const sel = view.dom.ownerDocument.getSelection();
    const state = view.state;
    if (!sel || !sel.focusNode || !state.selection.empty || !view.dom.contains(sel.focusNode)) return;
    let at: number;
    try {
      at = view.posAtDOM(sel.focusNode, sel.focusOffset);
    } catch {
      return;
    }
    if (at === state.selection.head) return;
    const { node, offset } = view.domAtPos(state.selection.head);
    sel.collapse(node, offset);
  }

  private compositionEnd(text: string): void {
    const view = this.view;
    if (!view) return;
    const now = Date.now();
    this.lastEnd = now;
    compositionState.lastEnd = now;
    compositionState.composing = false;
    this.placePageSelection(view);
    // The toolkit ignores Enter for a while after a composition in this engine; the Enter rules
    // below decide instead.
    this.later(0, () => forgetCompositionEnd(view));
    this.releaseHeldName();
    view.dom.parentElement?.classList.remove("qrl-composing-tcy");
    this.host.redrawCaret();
    this.later(0, () => this.host.redrawCaret());
    this.later(80, () => this.host.redrawCaret());
    if (text) {
      const expected = this.expectedStart;
      this.expectedStart = -1;
      this.commitAt = now;
      this.commitHead = view.state.selection.head;
      this.later(0, () => {
        const v = this.view;
        if (this.composingNow() || !v) return;
        const moved = expected >= 0 ? moveMisplacedCommit(v.state, text, expected) : null;
        if (moved) v.dispatch(moved.scrollIntoView());
        runCommitFixes(v, text);
        this.commitHead = v.state.selection.head;
      });
    } else if (compositionState.startBlockType === "scene" && compositionState.startBlockEmpty) {
      clearTimeout(this.sceneTimer);
      this.sceneTimer = this.later(SCENE_RESTORE_DELAY, () => {
        if (this.composingNow() || !this.view) return;
        const tr = restoreSceneAfterCancel(this.view.state);
        if (tr) this.view.dispatch(tr);
      });
    }
  }

  private releaseHeldName(): void {
    clearTimeout(this.nameTimer);
    if (compositionState.heldBlockIndex < 0) return;
    this.nameTimer = this.later(HELD_NAME_DELAY, () => {
      if (this.composingNow()) return;
      compositionState.heldBlockIndex = -1;
      compositionState.heldName = null;
      this.host.requestRebuild();
    });
  }

  private beforeInput(event: InputEvent): void {
    const type = event.inputType;
    compositionState.lastInputType = type;
    if (type.startsWith("insert")) clearTimeout(this.sceneTimer);
    if (type === "insertCompositionText") this.textCounter++;
    if (type === "insertText" && compositionState.composing) {
      // Some input methods commit with a plain text input and never end the composition.
      const data = typeof event.data === "string" ? event.data : "";
      const counter = this.textCounter;
      this.later(SYNTH_END_DELAY, () => {
        if (!compositionState.composing || this.textCounter !== counter || !this.view) return;
        this.view.dom.dispatchEvent(new CompositionEvent("compositionend", { data, bubbles: true }));
      });
    }
  }

  /** Every Enter key-down, ahead of the toolkit: notes the Enter that belongs to a conversion. */
  onEnterKeyDown(event: KeyboardEvent): void {
    if (!isEnter(event)) return;
    if (imeKey(event)) {
      this.imeEnter = true;
      this.pendingEnter = null;
    } else if (Date.now() - this.lastEnd < ENTER_WINDOW && !this.imeEnter) {
      this.imeEnter = true;
      this.pendingEnter = event;
    }
  }

  /**
   * WebKitGTK reports the Enter that confirms a conversion as an unnamed key-down (key code 229)
   * and names it only at key-up: an Enter key-up right after a commit marks that commit as
   * confirmed by Enter, so the writer's next Enter is not swallowed.
   */
  private onEnterKeyUp(event: KeyboardEvent): void {
    if (!isEnter(event) || Date.now() - this.lastEnd >= ENTER_WINDOW || this.pendingEnter) return;
    this.imeEnter = true;
  }

  /** The toolkit's key-down hook: collapse a converted selection, then swallow conversion Enters. */
  handleKeyDown(view: EditorView, event: KeyboardEvent): boolean {
    return this.collapseAfterConversion(view, event) || this.swallowImeEnter(event);
  }

  private collapseAfterConversion(view: EditorView, event: KeyboardEvent): boolean {
    if (!isEnter(event) || imeKey(event) || event.shiftKey || event.ctrlKey || event.metaKey || event.altKey) return false;
    if (Date.now() - this.lastEnd > COLLAPSE_WINDOW) return false;
    const sel = view.state.selection;
    if (sel.empty || !(sel instanceof TextSelection) || !sel.$from.sameParent(sel.$to)) return false;
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, sel.to)).scrollIntoView());
    return true;
  }

  private swallowImeEnter(event: KeyboardEvent): boolean {
    if (!isEnter(event)) return false;
    if (imeKey(event)) return true;
    if (this.pendingEnter === event) {
      this.pendingEnter = null;
      return true;
    }
    return false;
  }

  /** The toolkit's text-input hook: text reported for a range away from the caret goes to the caret. */
  handleTextInput(view: EditorView, from: number, to: number, text: string): boolean {
    if (view.composing || Date.now() - this.lastEnd < ENTER_WINDOW) return false;
    const sel = view.state.selection;
    if (!sel.empty || (from === sel.from && to === sel.to)) return false;
    view.dispatch(view.state.tr.insertText(text).scrollIntoView());
    return true;
  }

  private holdScroll(screen: HTMLElement): void {
    const guarded = (this.view?.composing ?? false) || Date.now() - compositionState.lastEnd < SCROLL_WINDOW;
    const jumped =
      Math.abs(screen.scrollLeft - this.scrollLeft) > SCROLL_JUMP || Math.abs(screen.scrollTop - this.scrollTop) > SCROLL_JUMP;
    if (guarded && jumped) {
      screen.scrollLeft = this.scrollLeft;
      screen.scrollTop = this.scrollTop;
      return;
    }
    this.scrollLeft = screen.scrollLeft;
    this.scrollTop = screen.scrollTop;
  }
}
