// Speaker-name completion: while the caret stands in a speaker name, a popup on the document body
// offers the names already spoken and the cast's names in the character list's order, then on a
// second level the name with each suffix. Its keys win over the editing keys while it is open.

import type { Node as PMNode } from "prosemirror-model";
import { type EditorState, Plugin, TextSelection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import type { StoreApi } from "zustand";
import { type CharacterSort, countOccurrences, sortCharacters } from "../manuscript/derived";
import { allSuffixes, baseSpeakerName, builtinSuffixes, castDisplayName, type CastMember } from "../model/records";
import type { AppStore, SuffixEditorContext } from "../store";
import { readCharacterSort } from "../store/settings";
import { screenMapper } from "./screenMapper";

/** At most this many names are offered. */
export const maxNameCandidates = 10;

/** One entry of the suffix level. */
export interface SuffixEntry {
  label: string;
  value: string;
  suffix: string;
  custom: boolean;
  isAdd: boolean;
}

/** The popup's page-wide state. */
export interface AutocompleteState {
  el: HTMLDivElement | null;
  open: boolean;
  query: string;
  mode: "base" | "suffix";
  bases: string[];
  baseSel: number;
  variants: SuffixEntry[];
  varSel: number;
}

export const autocompleteState: AutocompleteState = {
  el: null,
  open: false,
  query: "",
  mode: "base",
  bases: [],
  baseSel: 0,
  variants: [],
  varSel: 0,
};

/** The dialogue where Escape was pressed; the popup stays away until the caret leaves it. */
let dismissedBlock: number | null = null;

/** The text "＋カスタム" is shown unchanged in every interface language. */
export const addSuffixLabel = "＋カスタム";

/** The speaker name under an empty caret, with the position before its dialogue. */
export function nameQueryAt(state: EditorState): { query: string; blockOffset: number } | null {
  const sel = state.selection;
  if (!sel.empty) return null;
  const $pos = sel.$from;
  if ($pos.depth < 2 || $pos.parent.type.name !== "dialogCharacter") return null;
  return { query: $pos.parent.textContent, blockOffset: $pos.before(1) };
}

/** What decides the character list's order besides the document. */
export interface SidebarOrder {
  cast: readonly CastMember[];
  /** The user suffixes; the built-in ones are added. */
  userSuffixes: readonly string[];
  characterOrder: readonly string[];
  sort: CharacterSort;
}

const noOrder: SidebarOrder = {
  cast: [],
  userSuffixes: [],
  characterOrder: [],
  sort: { mode: "registration", dir: "asc" },
};

/**
 * The character list as the sidebar orders it, read from the document. The editor reports the body
 * text to the store after its views are updated, so the document is the current script here.
 */
function sidebarNames(doc: PMNode, order: SidebarOrder): string[] {
  const suffixes = allSuffixes(order.userSuffixes);
  const names = new Set<string>();
  const texts: string[] = [];
  const wantCounts = order.sort.mode === "count";
  doc.forEach((line) => {
    if (line.type.name === "dialog") {
      const speaker = line.child(0).textContent;
      if (speaker) names.add(baseSpeakerName(speaker, suffixes));
      if (wantCounts) texts.push(speaker + line.child(1).textContent);
    } else if (wantCounts) texts.push(line.textContent);
  });
  for (const m of order.cast) {
    const base = baseSpeakerName(castDisplayName(m), suffixes);
    if (base) names.add(base);
  }
  const list = [...names].map((name) => ({
    name,
    count: wantCounts ? texts.reduce((n, t) => n + countOccurrences(t, name), 0) : 0,
  }));
  return sortCharacters(list, order.sort, order.characterOrder).map((e) => e.name);
}

/**
 * The names offered in the dialogue at `blockOffset`: every other dialogue's speaker and every cast
 * member, suffixes taken off, in the character list's order; names it does not hold come last.
 */
export function nameCandidates(
  doc: PMNode,
  suffixes: readonly string[],
  blockOffset: number,
  order: SidebarOrder = noOrder,
): string[] {
  const set = new Set<string>();
  doc.forEach((line, offset) => {
    if (line.type.name !== "dialog" || offset === blockOffset) return;
    const base = baseSpeakerName(line.child(0).textContent, suffixes);
    if (base) set.add(base);
  });
  for (const m of order.cast) {
    const base = baseSpeakerName(castDisplayName(m), suffixes);
    if (base) set.add(base);
  }
  const out: string[] = [];
  for (const name of sidebarNames(doc, order)) {
    if (set.delete(name)) out.push(name);
  }
  out.push(...set);
  return out;
}

// The candidates of one document and dialogue are asked for on every update while the caret stays
// in the name; they change only with the document or the list's settings.
let memo: { doc: PMNode; offset: number; key: string; order: SidebarOrder; names: string[] } | null = null;

function cachedCandidates(doc: PMNode, suffixes: readonly string[], offset: number, order: SidebarOrder): string[] {
  const key = `${suffixes.join("\u0000")}\u0001${order.sort.mode}:${order.sort.dir}`;
  if (
    memo &&
    memo.doc === doc &&
    memo.offset === offset &&
    memo.key === key &&
    memo.order.cast === order.cast &&
    memo.order.characterOrder === order.characterOrder
  ) {
    return memo.names;
  }
  const names = nameCandidates(doc, suffixes, offset, order);
  memo = { doc, offset, key, order, names };
  return names;
}

/** The suffix that ends the query (built-ins first), or "" when the query has none. */
function querySuffix(query: string, suffixes: readonly string[]): string {
  for (const s of suffixes) if (s !== "" && query.length > s.length && query.endsWith(s)) return s;
  return "";
}

/** Where the popup goes beside the caret, kept 8 px inside the window. */
export function placeNamePopup(
  caret: { left: number; right: number; top: number },
  size: { width: number; height: number },
  win: { width: number; height: number },
): { left: number; top: number } {
  let left = caret.right + 6;
  if (left + size.width > win.width - 8) left = caret.left - size.width - 6;
  left = Math.max(8, left);
  let top = caret.top;
  if (top + size.height > win.height - 8) top = win.height - size.height - 8;
  top = Math.max(8, top);
  return { left: Math.round(left), top: Math.round(top) };
}

/** What the popup needs of the editor's surroundings. */
export interface NamePopupHost {
  order(): SidebarOrder;
  openSuffixEditor(request: SuffixEditorContext): void;
}

const hosts = new WeakMap<EditorView, NamePopupHost>();

function hostOf(view: EditorView): NamePopupHost | undefined {
  return hosts.get(view);
}

function resetState(): void {
  autocompleteState.open = false;
  autocompleteState.query = "";
  autocompleteState.mode = "base";
  autocompleteState.bases = [];
  autocompleteState.baseSel = 0;
  autocompleteState.variants = [];
  autocompleteState.varSel = 0;
}

/** Hides the popup (its element stays in the document) and resets the state. */
export function hideNamePopup(): void {
  cancelPlacement();
  if (autocompleteState.el) autocompleteState.el.style.display = "none";
  resetState();
}

/** Brings the popup in line with the caret: shown with its candidates, or hidden. */
export function updateNamePopup(view: EditorView): void {
  const host = hostOf(view);
  const state = view.state;
  if (dismissedBlock !== null) {
    const $from = state.selection.$from;
    if ($from.depth < 1 || $from.before(1) !== dismissedBlock) dismissedBlock = null;
  }
  const q = nameQueryAt(state);
  if (!q || !host || q.blockOffset === dismissedBlock) {
    if (autocompleteState.open) hideNamePopup();
    return;
  }
  const order = host.order();
  const suffixes = allSuffixes(order.userSuffixes);
  if (querySuffix(q.query, suffixes) !== "") {
    if (autocompleteState.open) hideNamePopup();
    return;
  }
  const base = q.query;
  const candidates: string[] = [];
  for (const name of cachedCandidates(state.doc, suffixes, q.blockOffset, order)) {
    if (!name.startsWith(base)) continue;
    candidates.push(name);
    if (candidates.length === maxNameCandidates) break;
  }
  if (candidates.length === 0) {
    if (autocompleteState.open) hideNamePopup();
    return;
  }
  const s = autocompleteState;
  if (q.query !== s.query || !s.open) {
    s.mode = "base";
    s.baseSel = 0;
    s.variants = [];
    s.varSel = 0;
  }
  s.bases = candidates;
  s.baseSel = Math.min(s.baseSel, candidates.length - 1);
  s.query = q.query;
  renderNamePopup(view);
}

/** Writes `name` as the speaker and puts the caret at the start of the speech. */
export function acceptName(view: EditorView, name: string | undefined): void {
  if (!name) return;
  const q = nameQueryAt(view.state);
  if (!q) return;
  const line = view.state.doc.nodeAt(q.blockOffset);
  if (!line) return;
  const from = q.blockOffset + 2;
  const to = from + line.child(0).content.size;
  const tr = view.state.tr.replaceWith(from, to, view.state.schema.text(name));
  // Dialogue open, name open, the name, name close, speech open.
  tr.setSelection(TextSelection.create(tr.doc, q.blockOffset + 2 + name.length + 2));
  hideNamePopup();
  view.dispatch(tr.scrollIntoView());
  view.focus();
}

/** Opens the suffix level for the selected name. */
export function showSuffixLevel(view: EditorView): void {
  const s = autocompleteState;
  const name = s.bases[s.baseSel];
  if (!name) return;
  const user = hostOf(view)?.order().userSuffixes ?? [];
  s.variants = allSuffixes(user).map((suffix) => ({
    label: name + suffix,
    value: name + suffix,
    suffix,
    custom: !builtinSuffixes.includes(suffix),
    isAdd: false,
  }));
  s.variants.push({ label: addSuffixLabel, value: "", suffix: "", custom: false, isAdd: true });
  s.mode = "suffix";
  s.varSel = 0;
  renderNamePopup(view);
}

/** Back to the names. */
export function showBaseLevel(view: EditorView): void {
  const s = autocompleteState;
  s.mode = "base";
  s.variants = [];
  s.varSel = 0;
  renderNamePopup(view);
}

/** Hides the popup and asks for the suffix dialog. */
export function requestSuffixEditor(view: EditorView, request: SuffixEditorContext): void {
  hideNamePopup();
  hostOf(view)?.openSuffixEditor(request);
}

function button(className: string, text: string, onClick: () => void): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.className = className;
  b.textContent = text;
  // The editor keeps its focus and selection.
  b.addEventListener("mousedown", (e) => e.preventDefault());
  b.addEventListener("click", (e) => {
    e.preventDefault();
    onClick();
  });
  return b;
}

/** The caret's rectangle in window coordinates, on the side of the character before it. */
function caretRect(view: EditorView): { left: number; right: number; top: number } {
  const { head, $head } = view.state.selection;
  const side = $head.parentOffset > 0 ? -1 : 1;
  const c = view.coordsAtPos(head, side);
  const m = screenMapper(view.dom);
  return { left: m.x(c.left), right: m.x(c.right), top: m.y(c.top) };
}

/** Draws the popup for the present state and places it beside the caret. */
export function renderNamePopup(view: EditorView): void {
  const s = autocompleteState;
  if (!s.el) {
    s.el = document.createElement("div");
    s.el.className = "qrl-char-autocomplete";
    document.body.appendChild(s.el);
  }
  const el = s.el;
  s.open = true;
  el.replaceChildren();
  if (s.mode === "base") {
    s.bases.forEach((name, i) => {
      const cls = `qrl-char-autocomplete__item has-sub${i === s.baseSel ? " is-active" : ""}`;
      el.appendChild(button(cls, name, () => acceptName(view, name)));
    });
  } else {
    el.appendChild(button("qrl-char-autocomplete__back", `‹ ${s.bases[s.baseSel] ?? ""}`, () => showBaseLevel(view)));
    s.variants.forEach((entry, i) => {
      const active = i === s.varSel ? " is-active" : "";
      if (entry.isAdd) {
        el.appendChild(button(`qrl-char-autocomplete__item is-add${active}`, entry.label, () => requestSuffixEditor(view, { mode: "add" })));
        return;
      }
      const row = document.createElement("div");
      row.className = `qrl-char-autocomplete__row${active}`;
      row.appendChild(button("qrl-char-autocomplete__item", entry.label, () => acceptName(view, entry.value)));
      if (entry.custom) {
        const gear = button("qrl-char-autocomplete__gear", "⚙", () =>
          requestSuffixEditor(view, { mode: "edit", suffix: entry.suffix }),
        );
        gear.title = `「${entry.suffix}」を設定`;
        row.appendChild(gear);
      }
      el.appendChild(row);
    });
  }
  // Measured and placed in the next frame, before it is drawn: reading the caret's place now would
  // force a layout of the whole script that the frame does anyway.
  el.style.visibility = "hidden";
  el.style.display = "";
  schedulePlacement(view);
}

let placementFrame = 0;

function schedulePlacement(view: EditorView): void {
  if (placementFrame) return;
  placementFrame = requestAnimationFrame(() => {
    placementFrame = 0;
    placeNow(view);
  });
}

function cancelPlacement(): void {
  if (placementFrame) cancelAnimationFrame(placementFrame);
  placementFrame = 0;
}

/** Places the open popup beside the caret (laid out at the origin to be measured). */
export function placeNow(view: EditorView): void {
  const el = autocompleteState.el;
  if (!el || !autocompleteState.open || view.isDestroyed) return;
  el.style.left = "0px";
  el.style.top = "0px";
  const caret = caretRect(view);
  const place = placeNamePopup(
    caret,
    { width: el.offsetWidth, height: el.offsetHeight },
    { width: window.innerWidth, height: window.innerHeight },
  );
  el.style.left = `${place.left}px`;
  el.style.top = `${place.top}px`;
  el.style.visibility = "";
}

function step(index: number, count: number, by: number): number {
  return count === 0 ? 0 : (index + by + count) % count;
}

/** The popup's keys; true when the key was taken. */
export function handleNamePopupKey(view: EditorView, event: KeyboardEvent): boolean {
  const s = autocompleteState;
  if (!s.open) return false;
  if (event.isComposing || event.keyCode === 229 || view.composing) return false;
  if (event.metaKey || event.ctrlKey || event.altKey) return false;
  const base = s.mode === "base";
  switch (event.key) {
    case "ArrowDown":
    case "ArrowUp": {
      const by = event.key === "ArrowDown" ? 1 : -1;
      if (base) s.baseSel = step(s.baseSel, s.bases.length, by);
      else s.varSel = step(s.varSel, s.variants.length, by);
      renderNamePopup(view);
      return true;
    }
    case "ArrowRight":
      if (!base) return false;
      showSuffixLevel(view);
      return true;
    case "ArrowLeft":
      if (base) return false;
      showBaseLevel(view);
      return true;
    case "Enter": {
      if (base) {
        acceptName(view, s.bases[s.baseSel]);
        return true;
      }
      const entry = s.variants[s.varSel];
      if (entry?.isAdd) requestSuffixEditor(view, { mode: "add" });
      else acceptName(view, entry?.value);
      return true;
    }
    case "Escape": {
      const q = nameQueryAt(view.state);
      dismissedBlock = q ? q.blockOffset : null;
      hideNamePopup();
      return true;
    }
    default:
      return false;
  }
}

/** Removes the popup's element and forgets everything (the editor went away). */
export function destroyNamePopup(): void {
  cancelPlacement();
  autocompleteState.el?.remove();
  autocompleteState.el = null;
  resetState();
  dismissedBlock = null;
  memo = null;
}

/** The host that reads the store's cast, suffixes and order and the stored list sort. */
export function storeNamePopupHost(store: StoreApi<AppStore>): NamePopupHost {
  return {
    order: () => {
      const s = store.getState();
      return {
        cast: s.cast,
        userSuffixes: s.characterSuffixes,
        characterOrder: s.characterOrder,
        sort: readCharacterSort(),
      };
    },
    openSuffixEditor: (request) => store.getState().openSuffixEditor(request),
  };
}

/** The completion plugin: keeps the popup in step with every update and takes its keys while open. */
export function nameAutocomplete(host: NamePopupHost): Plugin {
  return new Plugin({
    view(view) {
      hosts.set(view, host);
      updateNamePopup(view);
      return {
        update: (v) => updateNamePopup(v),
        destroy: () => {
          hosts.delete(view);
          destroyNamePopup();
        },
      };
    },
    props: {
      handleKeyDown: (view, event) => handleNamePopupKey(view, event),
      handleDOMEvents: {
        blur: () => {
          if (autocompleteState.open) hideNamePopup();
          return false;
        },
      },
    },
  });
}
