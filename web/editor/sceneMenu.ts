// The floating menu of scene variants, opened from a scene number over the manuscript. It lives on
// the document body, outside the editor's document, and reaches the editor through two slots the
// editor fills while it is mounted.

import type { EditorView } from "prosemirror-view";
import { type SceneVariant, isSceneVariant, sceneVariantLabels, sceneVariants } from "../model/body";
import { setSceneVariant } from "./commands";
import type { ScreenRect } from "./screenMapper";

/** Sets the variant of the scene line at a position; filled by the editor. */
export let applySceneVariant: ((pos: number, variant: SceneVariant) => void) | null = null;
/** Opens the menu for a top-level line index; filled by the editor. */
export let showSceneMenu: ((lineIndex: number, rect: ScreenRect) => void) | null = null;

let menu: HTMLDivElement | null = null;
let menuPos: number | null = null;
let removeListeners: (() => void) | null = null;

/** Asks the editor to open the menu for the line with that index. */
export function requestSceneMenu(lineIndex: number, rect: ScreenRect): void {
  showSceneMenu?.(lineIndex, rect);
}

/** Where the menu goes: left of the number (the text runs right to left), else right of it; 8 px inside the window. */
export function placeSceneMenu(
  rect: ScreenRect,
  size: { width: number; height: number },
  win: { width: number; height: number },
): { left: number; top: number } {
  let left = rect.left - 6 - size.width;
  if (left < 8) left = Math.min(rect.right + 6, win.width - size.width - 8);
  let top = rect.top;
  if (top + size.height > win.height - 8) top = win.height - size.height - 8;
  top = Math.max(8, top);
  return { left: Math.round(left), top: Math.round(top) };
}

/** The line position the open menu belongs to, or null. */
export function sceneMenuPosition(): number | null {
  return menu ? menuPos : null;
}

/** Opens the menu for the scene line at `pos` beside `rect`. */
export function openSceneMenu(pos: number, current: SceneVariant, rect: ScreenRect): void {
  closeSceneMenu();
  const el = document.createElement("div");
  el.className = "qrl-scene-menu";
  for (const variant of sceneVariants) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = `qrl-scene-menu__item${variant === current ? " is-current" : ""}`;
    b.textContent = sceneVariantLabels[variant];
    b.dataset.variant = variant;
    b.addEventListener("mousedown", (e) => e.preventDefault());
    b.addEventListener("click", (e) => {
      e.preventDefault();
      e.stopPropagation();
      applySceneVariant?.(pos, variant);
      closeSceneMenu();
    });
    el.appendChild(b);
  }
  el.style.left = "0px";
  el.style.top = "0px";
  document.body.appendChild(el);
  const place = placeSceneMenu(
    rect,
    { width: el.offsetWidth, height: el.offsetHeight },
    { width: window.innerWidth, height: window.innerHeight },
  );
  el.style.left = `${place.left}px`;
  el.style.top = `${place.top}px`;
  menu = el;
  menuPos = pos;

  const onPress = (e: MouseEvent) => {
    if (!(e.target instanceof Node && el.contains(e.target))) closeSceneMenu();
  };
  const onBlur = () => closeSceneMenu();
  let attached = false;
  // A tick late, so the press that opened the menu does not close it again.
  const timer = setTimeout(() => {
    attached = true;
    document.addEventListener("mousedown", onPress, true);
    window.addEventListener("blur", onBlur);
  }, 0);
  removeListeners = () => {
    clearTimeout(timer);
    if (!attached) return;
    document.removeEventListener("mousedown", onPress, true);
    window.removeEventListener("blur", onBlur);
  };
}

/** Removes the menu and its listeners. */
export function closeSceneMenu(): void {
  removeListeners?.();
  removeListeners = null;
  menu?.remove();
  menu = null;
  menuPos = null;
}

/** Closes a menu opened for another line than `pos`. */
export function closeSceneMenuUnlessAt(pos: number | null): void {
  if (menu && menuPos !== pos) closeSceneMenu();
}

/** The position of the caret's top-level line, or null. */
function caretLine(view: EditorView): number | null {
  const $from = view.state.selection.$from;
  return $from.depth >= 1 ? $from.before(1) : null;
}

/**
 * Fills both slots for this editor and closes the menu when the editor loses the focus or the
 * caret moves to another line. Returns what undoes it.
 */
export function connectSceneMenu(view: EditorView): { afterTransaction(): void; disconnect(): void } {
  const apply = (pos: number, variant: SceneVariant) => {
    if (setSceneVariant(pos, variant)(view.state, view.dispatch)) view.focus();
  };
  const show = (lineIndex: number, rect: ScreenRect) => {
    const doc = view.state.doc;
    if (!Number.isInteger(lineIndex) || lineIndex < 0 || lineIndex >= doc.childCount) return;
    let pos = 0;
    for (let i = 0; i < lineIndex; i++) pos += doc.child(i).nodeSize;
    const line = doc.child(lineIndex);
    if (line.type.name !== "scene") return;
    const v = line.attrs.variant;
    openSceneMenu(pos, isSceneVariant(v) ? v : "normal", rect);
  };
  applySceneVariant = apply;
  showSceneMenu = show;
  const onBlur = () => closeSceneMenu();
  view.dom.addEventListener("blur", onBlur);
  return {
    afterTransaction: () => closeSceneMenuUnlessAt(caretLine(view)),
    disconnect: () => {
      view.dom.removeEventListener("blur", onBlur);
      if (applySceneVariant === apply) applySceneVariant = null;
      if (showSceneMenu === show) showSceneMenu = null;
      closeSceneMenu();
    },
  };
}
