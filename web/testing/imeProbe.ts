// Test hooks for input-method and caret tests in the real engine: set a script in the test
// notation with its caret, read it back, and log the key, composition and input events the engine
// sends to the editable element (in the order it sends them).

import { TextSelection } from "prosemirror-state";
import type { EditorView } from "prosemirror-view";
import { currentEditor } from "../editor/currentEditor";
import { build, show } from "./pmBuilders";

declare global {
  interface Window {
    __qrlIme?: ImeProbe;
  }
}

export interface ImeProbe {
  set(lines: string[]): void;
  select(anchor: number, head?: number): void;
  show(): string[];
  /** Adds a mark ("tcy", or "ruby" with its reading) over a range. */
  mark(from: number, to: number, name: string, reading?: string): void;
  selection(): { anchor: number; head: number };
  /** Takes the after-transaction repair rules out of the editor (for measuring what they cost). */
  dropRules(): void;
  log: string[];
}

function view(): EditorView {
  const v = (currentEditor() as unknown as { view: EditorView | null } | null)?.view;
  if (!v) throw new Error("no editor view");
  return v;
}

export function installImeProbe(): void {
  const log: string[] = [];
  const record = (e: Event) => {
    const t = Date.now() % 100000;
    if (e instanceof KeyboardEvent) log.push(`${t} ${e.type} ${e.key} ${e.keyCode}${e.isComposing ? " composing" : ""}`);
    else if (e instanceof CompositionEvent) {
      const sel = document.getSelection();
      const n = sel?.focusNode;
      log.push(`${t} ${e.type} ${JSON.stringify(e.data)} sel=${n?.nodeName}:${JSON.stringify(n?.textContent?.slice(0, 8))}:${sel?.focusOffset}`);
    }
    else if (e instanceof InputEvent) log.push(`${t} ${e.type} ${e.inputType} ${JSON.stringify(e.data)} dom=${view().dom.textContent} sel=${document.getSelection()?.focusNode?.nodeName}:${document.getSelection()?.focusOffset}`);
  };
  for (const type of ["keydown", "keyup", "compositionstart", "compositionupdate", "compositionend", "beforeinput", "input"]) {
    window.addEventListener(type, record, true);
  }
  let wrapped: EditorView | null = null;
  const watch = (v: EditorView) => {
    if (wrapped === v) return;
    wrapped = v;
    const dispatch = v.props.dispatchTransaction!;
    v.setProps({
      dispatchTransaction(tr) {
        dispatch.call(this, tr);
        if (tr.docChanged) log.push(`${Date.now() % 100000} doc ${JSON.stringify(show(v.state))}`);
      },
    });
  };
  window.__qrlIme = {
    set(lines) {
      const v = view();
      watch(v);
      const b = build(lines);
      const tr = v.state.tr.replaceWith(0, v.state.doc.content.size, b.doc.content);
      const anchor = b.from ?? b.caret ?? 1;
      tr.setSelection(TextSelection.create(tr.doc, anchor, b.to ?? anchor));
      v.dispatch(tr);
      v.focus();
      log.length = 0;
    },
    select(anchor, head = anchor) {
      const v = view();
      v.dispatch(v.state.tr.setSelection(TextSelection.create(v.state.doc, anchor, head)));
      v.focus();
    },
    show: () => show(view().state),
    mark(from, to, name, reading) {
      const v = view();
      const type = v.state.schema.marks[name];
      v.dispatch(v.state.tr.addMark(from, to, type.create(reading === undefined ? null : { text: reading })));
    },
    selection: () => ({ anchor: view().state.selection.anchor, head: view().state.selection.head }),
    dropRules() {
      const v = view();
      const keep = v.state.plugins.filter((p) => !(p as unknown as { key: string }).key.startsWith("ime"));
      v.updateState(v.state.reconfigure({ plugins: keep }));
    },
    log,
  };
}
