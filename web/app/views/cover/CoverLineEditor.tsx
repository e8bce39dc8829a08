// One line of a title-page field: a small editor of its own with the script's marks, vertical caret
// keys, and hand-offs to the neighbouring lines (split, merge, arrows) that its field decides.

import { baseKeymap } from "prosemirror-commands";
import { history, redo, undo } from "prosemirror-history";
import { keymap } from "prosemirror-keymap";
import { type Command, EditorState, TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { Fragment, type Node as PMNode, Slice } from "prosemirror-model";
import { memo, useLayoutEffect, useRef, useState } from "react";
import {
  clearCoverColor,
  clearCoverRuby,
  coverEditorContext,
  coverFormatKey,
  setCoverColor,
  setCoverRuby,
  toggleCoverMark,
  toggleCoverTcy,
} from "../../../editor/coverCommands";
import { contextsEqual, type EditorContext } from "../../../editor/editorContext";
import { verticalKeymap } from "../../../editor/verticalMovement";
import type { Run } from "../../../model/body";
import {
  CoverLineSchema,
  type CoverFocus,
  coverLineRuns,
  coverLinesToDoc,
  splitCoverLineAtCursor,
} from "../../../manuscript/coverLine";
import type { FormattingTarget } from "../../frame/formatting";

/** What a field can ask of one of its line editors. */
export interface CoverLineHandle {
  focus(where: CoverFocus): void;
}

export interface CoverLineEditorProps {
  content: readonly Run[];
  autoFocus?: CoverFocus;
  placeholder?: string;
  onChange(runs: Run[]): void;
  onFocusField(line: FormattingTarget): void;
  onContextChange(ctx: EditorContext): void;
  onEnter?(before: Run[], after: Run[]): void;
  onMergeUp?(runs: Run[]): void;
  onArrow?(dir: "next" | "prev"): void;
  registerApi(handle: CoverLineHandle | null): void;
}

function isEmptyLine(state: EditorState): boolean {
  return state.doc.firstChild?.childCount === 0;
}

/** Caret position of a focus request in a document of `size`. */
export function coverFocusPos(where: CoverFocus, size: number): number {
  const last = Math.max(1, size - 1);
  if (where === "start") return 1;
  if (where === "end") return last;
  return Math.max(1, Math.min(last, where + 1));
}

function CoverLineEditorImpl(props: CoverLineEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  // The latest props, for the key handlers the editor was created with.
  const latest = useRef(props);
  latest.current = props;
  const [empty, setEmpty] = useState(() => props.content.every((r) => r.text === ""));
  const [focused, setFocused] = useState(false);

  useLayoutEffect(() => {
    const p = () => latest.current;
    let alive = true;
    // The toolbar re-renders on every report: repeat one only when the focus arrives.
    let reported: EditorContext | null = null;
    const report = (ctx: EditorContext, always: boolean) => {
      if (!always && reported && contextsEqual(ctx, reported)) return;
      reported = ctx;
      p().onContextChange(ctx);
    };

    const lineKeys = keymap({
      Enter: (state) => {
        const { onEnter } = p();
        if (onEnter) {
          const { before, after } = splitCoverLineAtCursor(state);
          onEnter(before, after);
        }
        return true;
      },
      Backspace: (state) => {
        const { onMergeUp } = p();
        const { empty: caret, from } = state.selection;
        if (!onMergeUp || !caret || from !== 1) return false;
        onMergeUp(coverLineRuns(state));
        return true;
      },
      ArrowLeft: () => {
        const { onArrow } = p();
        if (!onArrow) return false;
        onArrow("next");
        return true;
      },
      ArrowRight: () => {
        const { onArrow } = p();
        if (!onArrow) return false;
        onArrow("prev");
        return true;
      },
    });

    const state = EditorState.create({
      schema: CoverLineSchema,
      doc: coverLinesToDoc([props.content]),
      plugins: [
        history({ depth: 100, newGroupDelay: 500 }),
        keymap({ "Mod-z": undo, "Mod-y": redo, "Shift-Mod-z": redo }),
        lineKeys,
        verticalKeymap(),
        keymap(baseKeymap),
      ],
    });

    const view: EditorView = new EditorView(host.current!, {
      state,
      attributes: { spellcheck: "false" },
      dispatchTransaction(tr) {
        const next = view.state.apply(tr);
        view.updateState(next);
        if (tr.docChanged) {
          setEmpty(isEmptyLine(next));
          p().onChange(coverLineRuns(next));
        }
        report(coverEditorContext(next), false);
      },
      handleDOMEvents: {
        focus: () => {
          setFocused(true);
          p().onFocusField(line);
          report(coverEditorContext(view.state), true);
          return false;
        },
        blur: () => {
          setFocused(false);
          return false;
        },
      },
      // Pasted lines join into this one: a line editor holds exactly one line.
      transformPasted(slice) {
        const inline: PMNode[] = [];
        slice.content.descendants((n) => {
          if (n.isText) inline.push(n);
          return true;
        });
        return new Slice(Fragment.from(inline), 0, 0);
      },
    });

    const run = (command: Command) => {
      command(view.state, view.dispatch, view);
      view.focus();
    };
    const line: FormattingTarget = {
      toggleDecoration: (mark) => run(toggleCoverMark(mark)),
      toggleTcy: () => run(toggleCoverTcy),
      setColor: (color) => run(setCoverColor(color)),
      clearColor: () => run(clearCoverColor),
      setRuby: (reading) => run(setCoverRuby(reading)),
      clearRuby: () => run(clearCoverRuby),
    };

    // Formatting keys go before the editor's own key handling, by physical key.
    const onKey = (event: KeyboardEvent) => {
      const command = coverFormatKey(event);
      if (!command) return;
      event.preventDefault();
      command(view.state, view.dispatch, view);
    };
    view.dom.addEventListener("keydown", onKey, true);
    // Keys that belong to an input-method composition never reach the key maps: a hand-off or a
    // column move there would tear the composition apart. The default is left to the input method.
    const hostEl = host.current!;
    const onComposingKey = (event: KeyboardEvent) => {
      if (event.isComposing || event.keyCode === 229 || view.composing) event.stopPropagation();
    };
    hostEl.addEventListener("keydown", onComposingKey, true);

    const place = (where: CoverFocus) => {
      if (!alive) return;
      const pos = coverFocusPos(where, view.state.doc.content.size);
      view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, pos)).scrollIntoView());
      view.focus();
    };
    const handle: CoverLineHandle = {
      focus(where) {
        place(where);
        requestAnimationFrame(() => place(where));
      },
    };
    p().registerApi(handle);
    if (props.autoFocus !== undefined) handle.focus(props.autoFocus);

    return () => {
      alive = false;
      view.dom.removeEventListener("keydown", onKey, true);
      hostEl.removeEventListener("keydown", onComposingKey, true);
      p().registerApi(null);
      view.destroy();
    };
    // The editor is made once; its field re-creates it (a new key) when the content is replaced.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div className="qrl-cover-line">
      <div ref={host} className={empty ? "qrl-cover-line__editor is-empty" : "qrl-cover-line__editor"} />
      {empty && props.placeholder !== undefined ? <div className="qrl-cover-placeholder" /> : null}
      {empty && focused ? <div className="qrl-cover-caret" aria-hidden="true" /> : null}
    </div>
  );
}

export const CoverLineEditor = memo(CoverLineEditorImpl);
