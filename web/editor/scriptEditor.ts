// The script editor behind `ProseEditor`: one editor view over the script document, the reports it
// sends after every change, the viewport it tells the page layout, and the handle the frame drives.

import { TextSelection, type EditorState, type Transaction } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import type { StoreApi } from "zustand";
import type { BlockType, FormatMark } from "../model/body";
import { allSuffixes } from "../model/records";
import type { AppStore } from "../store";
import { scrollCaretIntoView } from "./caretGeometry";
import { patchTextUpdates } from "./decorationSetInternals";
import { fastLineUpdates } from "./topLevelUpdates";
import { copyWholeLine, handlePaste, pastePlainText } from "./clipboard";
import {
  clearColorCommand,
  clearRubyCommand,
  insertSnippetCommand,
  setColorCommand,
  setLineTypeCommand,
  setRubyCommand,
  toggleFormatCommand,
  toggleTcyCommand,
} from "./commands";
import { compositionState } from "./composition";
import { bodyText } from "./bodyText";
import { decorationsKey, type FlushMeta, type LineRange, type OpeningPages, type RevealMeta } from "./decorations";
import { deriveDocument, derivedSignature, type DerivedDocument } from "../manuscript/derived";
import { sizeEditorToPages } from "./editorWidth";
import { hideDrawnCaret, updateDrawnCaret } from "./drawnCaret";
import { contextsEqual, markAtCaret, readEditorContext, type EditorContext } from "./editorContext";
import {
  countSuffixUsage,
  renameCharacterTr,
  renameSuffixTr,
  type EditorHandle,
} from "./editorHandle";
import { installCaptureKeys } from "./keymap";
import { pageBlockRange } from "../manuscript/layout";
import { lineNodeViews } from "./lineViews";
import { updateNamePopup } from "./nameAutocomplete";
import { connectSceneMenu } from "./sceneMenu";
import { createEditorState, type EditorPluginSlots } from "./state";
import { closeHistory } from "prosemirror-history";
import {
  characterHighlightKey,
  characterHighlightPlugin,
  narrativeOccurrences,
  renameHighlightKey,
  renameHighlightPlugin,
  replaceNameInNarrativeTr,
  type NameColor,
} from "./highlights";
import { replaceAllTr, replaceCurrentTr, searchKey, searchPlugin, searchReport, type SearchMessage } from "./search";
import { compositionRules, ImeRepair } from "./imeRepair";
import { verticalKeymap } from "./verticalCaret";
import { pagesToDraw, viewportPages, visiblePages } from "../manuscript/viewport";
import { PACE_WINDOW_MS, ScrollPace } from "./scrollPace";
import { markOpen } from "../lib/openTiming";
import { visibleSpan } from "./visibleSpan";

/** The find state reported to the find bar. */
export interface SearchReport {
  count: number;
  current: number;
}

/** The editor's reports; read afresh on every call, so a caller may change them at any time. */
export interface ScriptEditorCallbacks {
  onChange(text: string): void;
  onContextChange?(context: EditorContext): void;
  onSearchState?(state: SearchReport): void;
}

type Command = (state: EditorState, dispatch?: (tr: Transaction) => void, view?: EditorView) => boolean;

/** The editor's reading of the find plugin, when the document has one. */
export type SearchStateReader = (state: EditorState) => SearchReport | null;

function sameLineRange(a: LineRange | null, b: LineRange): boolean {
  return a !== null && a.lo === b.lo && a.hi === b.hi;
}

/**
 * Without CSS scroll anchoring (WebKit has none) the toolkit keeps the page's vertical scroll steady
 * across every update by hit-testing down the editor before it and reading the layout again after
 * it: two synchronous layouts of the whole script per keystroke. The manuscript never moves
 * vertically when text changes, so it is told that anchoring is there.
 */
function skipScrollPreserving(view: EditorView): void {
  const style = (view.dom as HTMLElement).style as CSSStyleDeclaration & { overflowAnchor?: string | null };
  if (style.overflowAnchor == null) style.overflowAnchor = "none";
}

/**
 * Whether an edit is a key's worth: a line split or joined at most, and the text a few characters
 * longer or shorter. What moves the lines after an edit is how much the text grew or shrank: Enter
 * moves the rest of a long line to a new one, which replaces much and moves nothing.
 */
export function isSmallEdit(tr: Transaction): boolean {
  if (Math.abs(tr.doc.childCount - tr.before.childCount) > 1) return false;
  return Math.abs(tr.doc.content.size - tr.before.content.size) <= 64;
}

/** What the scene list shows of each scene but its place. */
function sceneNames(derived: DerivedDocument): string {
  return derived.scenes.map((s) => `${s.number}:${s.variant}:${s.text}`).join("\n");
}

/** Quiet time after an edit before the pages beyond the screen are placed anew, and lines per task. */
const flushPauseMs = 150;
/** Longest a viewport update waits for the writer to pause. */
const viewportMaxWaitMs = 500;
const flushLines = 120;

export class ScriptEditor implements EditorHandle {
  /** The editor view while mounted. */
  view: EditorView | null = null;
  /** The editor container (class "qrl-prose"). */
  container: HTMLElement | null = null;
  /** The scrolling editor screen around the paper, when there is one. */
  screen: HTMLElement | null = null;
  /** When the last composition in this editor ended (ms since the epoch). */
  lastCompositionEnd = 0;
  /** Page count of the last derived document. */
  pageCount = 1;

  private lastSignature = "";
  private lastScenes = "";
  private derivedTimer = 0;
  private derivedWaitSince = 0;
  private lastContext: EditorContext | null = null;
  private lastSearch: SearchReport | null = null;
  private lastRange: LineRange | null = null;
  /** The pages last reported as on screen (with their margins), or null before the first report. */
  private lastPages: { first: number; last: number } | null = null;
  private viewportFrame = 0;
  /** Redraws the pages a quick scroll stopped at, once it has slowed down. */
  private settleTimer: ReturnType<typeof setTimeout> | 0 = 0;
  private readonly pace = new ScrollPace();
  private caretFrame = 0;
  private flushTimer = 0;
  private viewportPauseTimer = 0;
  private viewportWaitSince = 0;
  private wantScroll = false;
  /** A new script was set and its first layout is not yet read. */
  private openPending = false;
  private readonly bar: HTMLSpanElement;
  private sceneMenu: ReturnType<typeof connectSceneMenu> | null = null;
  private readonly teardown: Array<() => void> = [];
  private readonly ime = new ImeRepair({
    hideCaret: () => this.hideCaret(),
    redrawCaret: () => this.updateCaret(),
    requestRebuild: () => this.requestRebuild(),
  });

  constructor(
    private readonly store: StoreApi<AppStore>,
    private readonly callbacks: () => ScriptEditorCallbacks,
    private readonly readSearch: SearchStateReader = searchReport,
    private readonly slots: () => EditorPluginSlots = () => ({}),
  ) {
    this.bar = document.createElement("span");
    this.bar.className = "pm-drawn-caret";
  }

  /** Builds the view inside `container` with the document of `initialText`. */
  mount(container: HTMLElement, initialText: string): void {
    if (this.view) return;
    this.container = container;
    this.screen = container.closest<HTMLElement>(".qrl-editor-screen");
    // The drawn caret's bar goes in before the script does, hidden: put in later, it would cost a
    // layout of the whole script the first time the caret reaches a column break.
    this.bar.style.display = "none";
    container.appendChild(this.bar);

    if (this.screen) {
      const screen = this.screen;
      const onScroll = () => this.scheduleViewport();
      screen.addEventListener("scroll", onScroll, { passive: true });
      this.teardown.push(() => screen.removeEventListener("scroll", onScroll));
    }
    let zoom = this.store.getState().zoom;
    const unsubscribe = this.store.subscribe((s) => {
      if (s.zoom !== zoom) {
        zoom = s.zoom;
        this.scheduleViewport();
      }
    });
    this.teardown.push(unsubscribe);
    this.scheduleViewport();

    const view = new EditorView(container, {
      state: this.newState(initialText),
      dispatchTransaction: (tr) => this.dispatch(tr),
      nodeViews: lineNodeViews,
      handleDOMEvents: {
        compositionstart: (v) => {
          if (markAtCaret(v.state, "tcy")) container.classList.add("qrl-composing-tcy");
          return false;
        },
        compositionend: () => {
          container.classList.remove("qrl-composing-tcy");
          this.lastCompositionEnd = Date.now();
          return false;
        },
      },
      handleKeyDown: (v, event) => this.ime.handleKeyDown(v, event),
      handleTextInput: (v, from, to, text) => this.ime.handleTextInput(v, from, to, text),
      transformCopied: (slice, v) => copyWholeLine(v.state, slice),
      handleScrollToSelection: () => {
        if (!this.screen) return false;
        this.scheduleCaretWork(true);
        return true;
      },
      handlePaste: (v, event) => handlePaste(v, event),
    });
    this.view = view;
    fastLineUpdates(view);
    skipScrollPreserving(view);

    this.publishDerived();

    const onFocusChange = () => this.updateCaret();
    view.dom.addEventListener("focus", onFocusChange);
    view.dom.addEventListener("blur", onFocusChange);
    this.teardown.push(() => {
      view.dom.removeEventListener("focus", onFocusChange);
      view.dom.removeEventListener("blur", onFocusChange);
    });

    this.updateWidth();
    this.reportContext();
    this.scheduleCaretWork(true);

    if (typeof ResizeObserver !== "undefined") {
      const observer = new ResizeObserver(() => this.updateWidth());
      observer.observe(view.dom);
      this.teardown.push(() => observer.disconnect());
      // A larger window shows more pages: they are drawn in full like those scrolled to.
      if (this.screen) {
        const screenObserver = new ResizeObserver(() => this.scheduleViewport());
        screenObserver.observe(this.screen);
        this.teardown.push(() => screenObserver.disconnect());
      }
    }

    this.teardown.push(this.ime.install(view, this.screen));
    this.teardown.push(installCaptureKeys(view, (event) => this.ime.onEnterKeyDown(event)));

    const sceneMenu = connectSceneMenu(view);
    this.sceneMenu = sceneMenu;
    this.teardown.push(() => {
      sceneMenu.disconnect();
      this.sceneMenu = null;
    });

    // A paste can leave WebKit's vertical text unpainted until something forces a new layer.
    const onPaste = () => {
      requestAnimationFrame(() => {
        const el = view.dom as HTMLElement;
        el.style.transform = "translateZ(0)";
        void el.offsetWidth;
        requestAnimationFrame(() => {
          el.style.transform = "";
        });
      });
    };
    view.dom.addEventListener("paste", onPaste);
    this.teardown.push(() => view.dom.removeEventListener("paste", onPaste));
  }

  private readonly ownPlugins = {
    search: searchPlugin(),
    renameHighlight: renameHighlightPlugin(),
    characterHighlight: characterHighlightPlugin(),
  };

  private newState(text: string, opening: OpeningPages | null = null): EditorState {
    return createEditorState(
      text,
      {
        verticalCaret: verticalKeymap(),
        compositionRules: compositionRules(),
        ...this.ownPlugins,
        ...this.slots(),
      },
      opening,
    );
  }

  /** Undoes everything `mount` did and destroys the view. */
  destroy(): void {
    while (this.teardown.length) this.teardown.pop()!();
    if (this.viewportFrame) cancelAnimationFrame(this.viewportFrame);
    if (this.flushTimer) clearTimeout(this.flushTimer);
    this.flushTimer = 0;
    if (this.viewportPauseTimer) clearTimeout(this.viewportPauseTimer);
    this.viewportPauseTimer = 0;
    if (this.derivedTimer) clearTimeout(this.derivedTimer);
    this.derivedTimer = 0;
    if (this.settleTimer) clearTimeout(this.settleTimer);
    this.settleTimer = 0;
    if (this.caretFrame) cancelAnimationFrame(this.caretFrame);
    if (this.revealFrame) cancelAnimationFrame(this.revealFrame);
    this.revealFrame = 0;
    this.viewportFrame = 0;
    this.caretFrame = 0;
    this.wantScroll = false;
    if (this.container) hideDrawnCaret(this.container, this.bar);
    this.bar.remove();
    this.view?.destroy();
    this.view = null;
    this.container = null;
    this.screen = null;
  }

  private dispatch(tr: Transaction): void {
    const view = this.view;
    if (!view) return;
    const before = view.state.doc;
    patchTextUpdates(view);
    view.updateState(view.state.apply(tr));
    if (view.state.doc !== before) {
      this.callbacks().onChange(bodyText(view.state.doc));
      const small = isSmallEdit(tr);
      this.publishDerived(small);
      // A key moves the pages on screen by a column or a line, which the pages drawn beside the
      // screen take up: the drawn range follows once the writer pauses, so the key's frame neither
      // measures the screen nor draws the lines coming into range. Larger edits move it at once.
      if (small) this.scheduleViewportAfterPause();
      else this.scheduleViewport();
      this.scheduleFlush(flushPauseMs);
    } else if ((tr.getMeta(decorationsKey) as Partial<FlushMeta> | undefined)?.flush) {
      this.scheduleFlush(0);
    }
    this.reportContext();
    this.reportSearch();
    this.updateWidth();
    this.updateCaret();
    this.sceneMenu?.afterTransaction();
  }

  /**
   * Derives the page data and puts it into the store when it changed. After a key's worth of
   * editing (`afterPause`) that only moved scenes (a line split moves every later one), the store
   * waits for the writer to pause, as the drawn range does: redrawing the page furniture and the
   * scene list in the key's own frame delays its pixels. A changed page count goes at once, with
   * the sheets it needs, and so does a scene added, removed or renamed.
   */
  private publishDerived(afterPause = false): void {
    if (!this.view) return;
    const derived = deriveDocument(this.view.state.doc);
    this.pageCount = derived.pageCount;
    const signature = derivedSignature(derived);
    const now = performance.now();
    if (this.derivedTimer) clearTimeout(this.derivedTimer);
    else this.derivedWaitSince = now;
    this.derivedTimer = 0;
    if (signature === this.lastSignature) return;
    const scenes = sceneNames(derived);
    const publish = () => {
      this.derivedTimer = 0;
      this.lastSignature = signature;
      this.lastScenes = scenes;
      this.store.getState().setDocDerived(derived);
    };
    const onlyMoved = derived.pageCount === this.store.getState().docDerived?.pageCount && scenes === this.lastScenes;
    if (!afterPause || !onlyMoved || now - this.derivedWaitSince >= viewportMaxWaitMs) publish();
    else this.derivedTimer = window.setTimeout(publish, flushPauseMs);
  }

  private reportContext(): void {
    if (!this.view) return;
    const context = readEditorContext(this.view.state);
    if (this.lastContext && contextsEqual(context, this.lastContext)) return;
    this.lastContext = context;
    this.callbacks().onContextChange?.(context);
  }

  private reportSearch(): void {
    if (!this.view) return;
    const search = this.readSearch(this.view.state);
    if (!search) return;
    if (this.lastSearch && this.lastSearch.count === search.count && this.lastSearch.current === search.current) return;
    this.lastSearch = { count: search.count, current: search.current };
    this.callbacks().onSearchState?.(this.lastSearch);
  }

  /** Sizes the container and the editable element to the page count; the editor grows to the left. */
  private updateWidth(): void {
    if (!this.view || !this.container) return;
    sizeEditorToPages(this.container, this.view.dom as HTMLElement, this.pageCount);
  }

  /** Shows, moves or hides the drawn caret for the present state (in the next frame). */
  updateCaret(): void {
    this.scheduleCaretWork(false);
  }

  /**
   * Caret scrolling and the drawn caret read the layout. They wait for the next frame and run
   * before it is drawn, so they share its layout instead of forcing one more per keystroke, which
   * costs a full layout of a long script.
   */
  private scheduleCaretWork(scroll: boolean): void {
    if (scroll) this.wantScroll = true;
    if (this.caretFrame) return;
    this.caretFrame = requestAnimationFrame(() => {
      this.caretFrame = 0;
      const { view, container } = this;
      if (!view || !container) return;
      if (this.wantScroll) {
        this.wantScroll = false;
        scrollCaretIntoView(view, this.screen, Math.max(this.lastCompositionEnd, compositionState.lastEnd));
      }
      if (this.openPending) {
        // Scrolling to the caret has read the layout of the new script.
        this.openPending = false;
        markOpen("laidOut");
        this.updateViewport();
      }
      updateDrawnCaret(view, container, this.bar, decorationsKey.getState(view.state)?.set);
    });
  }

  /**
   * Places the pages beyond the screen anew after an edit moved them: a few lines per task once the
   * writer pauses, so a key costs only what the screen shows.
   */
  private scheduleFlush(delay: number): void {
    const view = this.view;
    if (!view || !decorationsKey.getState(view.state)?.stale.length) return;
    if (this.flushTimer) clearTimeout(this.flushTimer);
    this.flushTimer = window.setTimeout(() => {
      this.flushTimer = 0;
      const v = this.view;
      if (!v) return;
      if (compositionState.composing) {
        this.scheduleFlush(flushPauseMs);
        return;
      }
      v.dispatch(v.state.tr.setMeta(decorationsKey, { flush: flushLines } satisfies FlushMeta));
    }, delay);
  }

  /** Asks the page layout to rebuild every line's decorations (after a composition settles). */
  requestRebuild(): void {
    const view = this.view;
    if (view) view.dispatch(view.state.tr.setMeta(decorationsKey, "rebuild"));
  }

  /** Hides the drawn caret (while a composition draws its own). */
  hideCaret(): void {
    if (this.container) hideDrawnCaret(this.container, this.bar);
  }

  /**
   * Asks for a viewport update once the writer has paused; each ask starts the pause again, but
   * typing without a pause waits no longer than `viewportMaxWaitMs` (a held Enter would otherwise
   * carry the drawn lines off the screen).
   */
  private scheduleViewportAfterPause(): void {
    const now = performance.now();
    if (this.viewportPauseTimer) clearTimeout(this.viewportPauseTimer);
    else this.viewportWaitSince = now;
    this.viewportPauseTimer = 0;
    if (now - this.viewportWaitSince >= viewportMaxWaitMs) {
      this.scheduleViewport();
      return;
    }
    this.viewportPauseTimer = window.setTimeout(() => {
      this.viewportPauseTimer = 0;
      this.scheduleViewport();
    }, flushPauseMs);
  }

  /** Asks for a viewport update in the next animation frame; many asks make one update. */
  scheduleViewport(): void {
    if (this.viewportFrame) return;
    this.viewportFrame = requestAnimationFrame(() => {
      this.viewportFrame = 0;
      this.updateViewport();
    });
  }

  /** Tells the page layout which lines to draw in full: those near the screen (see `pagesToDraw`). */
  updateViewport(): void {
    const { view, container, screen } = this;
    if (!view || !container || !screen) return;
    // A script just set is still scrolled where the one before it stood: its pages there would be
    // drawn and hidden again a frame later. Scrolling to its caret reports the viewport instead.
    if (this.openPending) return;
    const span = visibleSpan(container, screen);
    if (!span) return;
    const now = performance.now();
    this.pace.record(now, span.left);
    let pages = pagesToDraw(visiblePages(span.width, span.left, span.right), this.lastPages);
    if (this.lastPages && this.pace.fast(now) && (pages.first !== this.lastPages.first || pages.last !== this.lastPages.last)) {
      // Running past the pages: redrawing lines every frame would halve the frame rate. The pages
      // drawn stay (their lines still follow edits) until the screen slows down.
      pages = this.lastPages;
      if (this.settleTimer) clearTimeout(this.settleTimer);
      this.settleTimer = setTimeout(() => {
        this.settleTimer = 0;
        this.scheduleViewport();
      }, PACE_WINDOW_MS + 10);
    }
    const { first, last } = pages;
    this.lastPages = { first, last };
    this.store.getState().setDrawnPages(this.lastPages);
    const range = pageBlockRange(view.state.doc, first, last);
    if (!range || sameLineRange(this.lastRange, range)) return;
    this.lastRange = range;
    view.dispatch(view.state.tr.setMeta(decorationsKey, range));
  }

  /** Runs a command on the present state after focusing the editor. */
  private run(command: Command): void {
    const view = this.view;
    if (!view) return;
    view.focus();
    command(view.state, (tr) => view.dispatch(tr), view);
  }

  // ---- The handle ----

  setText(text: string): void {
    const view = this.view;
    if (!view) return;
    // A script opens at its first page: as many pages as the screen showed, from the first, stand in
    // for the viewport until the next frame reports it. The new state is built with that range before
    // the view draws it: the toolkit reads the layout as it resets the scroll position, which would
    // otherwise lay out the whole new script.
    const span = this.container && this.screen ? visibleSpan(this.container, this.screen) : null;
    const opening = span ? viewportPages(span.width, span.width - (span.right - span.left), span.width) : this.lastPages;
    const state = this.newState(text, opening);
    this.lastPages = opening;
    this.store.getState().setDrawnPages(opening);
    view.updateState(state);
    this.lastRange = null;
    this.callbacks().onChange(text);
    this.reportContext();
    this.publishDerived();
    this.updateWidth();
    markOpen("built");
    this.scheduleViewport();
    // A script opens at its first page, where the caret is.
    this.openPending = true;
    this.scheduleCaretWork(true);
  }

  focus(): void {
    this.view?.focus();
  }

  toggleDecoration(mark: FormatMark): void {
    this.run(toggleFormatCommand(mark));
  }

  setColor(color: string): void {
    this.run(setColorCommand(color));
  }

  clearColor(): void {
    this.run(clearColorCommand);
  }

  toggleTcy(): void {
    this.run(toggleTcyCommand);
  }

  setRuby(reading: string): void {
    this.run(setRubyCommand(reading));
  }

  clearRuby(): void {
    this.run(clearRubyCommand);
  }

  setLineType(type: BlockType): void {
    this.run(setLineTypeCommand(type));
  }

  insertSnippet(type: BlockType, text: string): void {
    this.run(insertSnippetCommand(type, text));
  }

  pastePlain(text: string): void {
    if (this.view) pastePlainText(this.view, text);
  }

  goToBlock(index: number): void {
    const view = this.view;
    if (!view) return;
    const doc = view.state.doc;
    if (!Number.isInteger(index) || index < 0 || index >= doc.childCount) return;
    let offset = 0;
    for (let i = 0; i < index; i++) offset += doc.child(i).nodeSize;
    const $pos = doc.resolve(offset + 1);
    view.dispatch(view.state.tr.setSelection(TextSelection.near($pos)).scrollIntoView());
    view.focus();
  }

  renameCharacter(oldName: string, newName: string): void {
    const view = this.view;
    if (!view) return;
    const tr = renameCharacterTr(view.state, oldName, newName, allSuffixes(this.store.getState().characterSuffixes));
    if (tr) view.dispatch(tr);
  }

  refreshAutocomplete(): void {
    if (!this.view) return;
    this.view.focus();
    updateNamePopup(this.view);
  }

  countSuffixUsage(suffix: string): number {
    return this.view ? countSuffixUsage(this.view.state, suffix) : 0;
  }

  renameSuffix(oldSuffix: string, newSuffix: string): void {
    const view = this.view;
    if (!view) return;
    const tr = renameSuffixTr(view.state, oldSuffix, newSuffix);
    if (tr) view.dispatch(tr);
  }

  countNameInNarrative(name: string): number {
    return this.view ? narrativeOccurrences(this.view.state.doc, name).length : 0;
  }

  replaceNameInNarrative(name: string, newName: string): void {
    const view = this.view;
    if (!view) return;
    const tr = replaceNameInNarrativeTr(view.state, name, newName);
    if (tr) this.dispatchAsOwnStep(tr);
  }

  clearRenameHighlight(): void {
    const view = this.view;
    if (view) view.dispatch(view.state.tr.setMeta(renameHighlightKey, { clear: true }));
  }

  setCharacterHighlights(list: ReadonlyArray<NameColor>): void {
    const view = this.view;
    if (view) view.dispatch(view.state.tr.setMeta(characterHighlightKey, list.slice()));
  }

  private sendSearch(msg: SearchMessage): void {
    const view = this.view;
    if (view) view.dispatch(view.state.tr.setMeta(searchKey, msg));
  }

  searchSetTerm(term: string): void {
    this.sendSearch({ kind: "set", term });
    this.revealCurrentMatch();
  }

  searchStep(dir: 1 | -1): void {
    this.sendSearch({ kind: "step", dir });
    this.revealCurrentMatch();
  }

  searchReplace(replacement: string): void {
    const view = this.view;
    if (!view) return;
    const tr = replaceCurrentTr(view.state, replacement);
    if (!tr) return;
    view.dispatch(tr);
    this.revealCurrentMatch();
  }

  searchReplaceAll(replacement: string): void {
    const view = this.view;
    if (!view) return;
    const tr = replaceAllTr(view.state, replacement);
    if (tr) this.dispatchAsOwnStep(tr);
  }

  searchClear(): void {
    this.sendSearch({ kind: "clear" });
  }

  /** Dispatches a change that undo takes back on its own, apart from typing before or after it. */
  private dispatchAsOwnStep(tr: Transaction): void {
    const view = this.view;
    if (!view) return;
    view.dispatch(tr);
    view.dispatch(closeHistory(view.state.tr));
  }

  private revealFrame = 0;

  /**
   * Scrolls the current match's element into view, in the next frame before it is drawn: reading
   * the layout there shares the frame's own layout of the new marks and counter instead of forcing
   * one more of the whole script. A line far from the screen is an empty box until the viewport
   * reaches it: the box is scrolled to first, and the match itself once the line is drawn.
   */
  private revealCurrentMatch(): void {
    if (this.revealFrame) return;
    let frames = 0;
    const run = () => {
      this.revealFrame = 0;
      const view = this.view;
      if (!view) return;
      const s = searchKey.getState(view.state);
      if (!s || s.current < 0) return;
      const pos = s.matches[s.current].from;
      // A line after the screen, or before it and the caret, takes no room until it is to be shown.
      const line = view.state.doc.resolve(pos).index(0);
      const layout = decorationsKey.getState(view.state);
      if (layout && (line >= layout.hideFrom || line < layout.drawFrom)) {
        view.dispatch(view.state.tr.setMeta(decorationsKey, { reveal: line } satisfies RevealMeta));
      }
      let el: Element | null = null;
      try {
        const { node } = view.domAtPos(pos);
        const at = node.nodeType === Node.TEXT_NODE ? node.parentElement : (node as Element);
        el = at && at !== view.dom && view.dom.contains(at) ? at : (view.nodeDOM(view.state.doc.resolve(pos).before(1)) as Element | null);
      } catch {
        el = null;
      }
      if (!el) return;
      el.scrollIntoView?.({ block: "nearest", inline: "nearest" });
      // One frame for the viewport to see the new scroll position, one for the line to be drawn.
      if (el.closest(".pm-line--placeholder") && ++frames <= 4) this.revealFrame = requestAnimationFrame(run);
    };
    this.revealFrame = requestAnimationFrame(run);
  }
}
