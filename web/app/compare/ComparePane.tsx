// Another draft shown read-only above the editor, on the same sheets and with the same page chrome.

import { EditorState } from "prosemirror-state";
import { EditorView } from "prosemirror-view";
import { useEffect, useLayoutEffect, useRef } from "react";
import { copyWholeLine } from "../../editor/clipboard";
import { decorationsKey, decorationsPlugin, type LineRange } from "../../editor/decorations";
import { sizeEditorToPages } from "../../editor/editorWidth";
import { lineNodeViews } from "../../editor/lineViews";
import { deriveDocument } from "../../manuscript/derived";
import { manuscriptCssVars } from "../../manuscript/grid";
import { pageBlockRange } from "../../manuscript/layout";
import { ScreenplaySchema } from "../../manuscript/schema";
import { viewportPages } from "../../manuscript/viewport";
import { visibleSpan } from "../../editor/visibleSpan";
import { appStore, useAppStore } from "../../store";
import { useTranslate } from "../../store/translate";
import { PageChrome } from "../frame/PageChrome";
import { SheetBackgrounds } from "../frame/SheetBackgrounds";
import { docOfText } from "../frame/useDerivedDocument";
import { useWheelZoom } from "../hooks/useWheelZoom";

const paneVars = manuscriptCssVars();

/** Pages drawn in full before the pane knows what it shows: the first ones, where it opens. */
const openingPages = { first: 0, last: 3 };

/** A read-only state of `text` with the page layout alone, its first pages drawn in full. */
export function compareState(text: string): EditorState {
  const state = EditorState.create({ schema: ScreenplaySchema, doc: docOfText(text), plugins: [decorationsPlugin()] });
  const range = pageBlockRange(state.doc, openingPages.first, openingPages.last);
  return range ? state.apply(state.tr.setMeta(decorationsKey, range)) : state;
}

export interface ComparePaneProps {
  name: string;
  text: string;
  /** Share of the editor column, in percent. */
  heightPct: number;
}

export function ComparePane({ name, text, heightPct }: ComparePaneProps) {
  const t = useTranslate();
  const zoom = useAppStore((s) => s.zoom);
  const scroll = useRef<HTMLDivElement>(null);
  const scaler = useRef<HTMLDivElement>(null);
  const paper = useRef<HTMLDivElement>(null);
  const container = useRef<HTMLDivElement>(null);
  const view = useRef<EditorView | null>(null);
  const lastRange = useRef<LineRange | null>(null);
  useWheelZoom(scroll);

  const sizeContainer = () => {
    const v = view.current;
    const c = container.current;
    if (v && c) sizeEditorToPages(c, v.dom as HTMLElement, deriveDocument(v.state.doc).pageCount);
  };

  const sizeScaler = () => {
    const p = paper.current;
    const s = scaler.current;
    if (!p || !s) return;
    const z = appStore.getState().zoom;
    s.style.width = `${p.offsetWidth * z}px`;
    s.style.height = `${p.offsetHeight * z}px`;
  };

  // Only the pages in sight (and two on each side) are drawn in full, as in the editor.
  const followViewport = () => {
    const v = view.current;
    const c = container.current;
    const s = scroll.current;
    if (!v || !c || !s) return;
    const span = visibleSpan(c, s);
    if (!span) return;
    const { first, last } = viewportPages(span.width, span.left, span.right);
    const range = pageBlockRange(v.state.doc, first, last);
    const prev = lastRange.current;
    if (!range || (prev && prev.lo === range.lo && prev.hi === range.hi)) return;
    lastRange.current = range;
    v.updateState(v.state.apply(v.state.tr.setMeta(decorationsKey, range)));
  };

  useLayoutEffect(() => {
    const c = container.current;
    if (!c) return;
    const v = new EditorView(c, {
      state: compareState(text),
      editable: () => false,
      nodeViews: lineNodeViews,
      transformCopied: (slice, ed) => copyWholeLine(ed.state, slice),
    });
    view.current = v;
    sizeContainer();
    return () => {
      v.destroy();
      view.current = null;
    };
    // The view is built once; a new text replaces its state below.
  }, []);

  const firstText = useRef(text);
  useLayoutEffect(() => {
    const v = view.current;
    if (!v) return;
    if (firstText.current !== text) {
      firstText.current = text;
      v.updateState(compareState(text));
    }
    lastRange.current = null;
    sizeContainer();
    sizeScaler();
    // Page 1 stands at the right end.
    const s = scroll.current;
    if (s) s.scrollLeft = s.scrollWidth;
    followViewport();
  }, [text]);

  useLayoutEffect(sizeScaler, [zoom]);

  useEffect(() => {
    const p = paper.current;
    const s = scroll.current;
    if (!p || !s) return;
    let frame = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        followViewport();
      });
    };
    s.addEventListener("scroll", onScroll, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => {
      sizeScaler();
      onScroll();
    });
    observer?.observe(p);
    observer?.observe(s);
    return () => {
      if (frame) cancelAnimationFrame(frame);
      s.removeEventListener("scroll", onScroll);
      observer?.disconnect();
    };
  }, []);

  return (
    <div className="qrl-compare-pane flex min-h-0 flex-none flex-col" style={{ height: `${heightPct}%` }}>
      <div className="flex items-center gap-2 border-b border-slate-300 bg-slate-100 px-3 py-1 text-xs text-slate-600">
        <span className="max-w-[16rem] truncate rounded bg-slate-700 px-2 py-0.5 text-white">{name}</span>
        <span>{t("比較中（編集はできません）")}</span>
      </div>
      <div ref={scroll} className="qrl-compare-scroll min-h-0 flex-1 overflow-auto bg-slate-200" style={paneVars}>
        <div className="qrl-paper-stage">
          <div className="qrl-paper-scaler" ref={scaler}>
            <div className="qrl-paper" ref={paper} style={{ zoom }}>
              <SheetBackgrounds text={text} />
              <div ref={container} className="qrl-prose qrl-compare-prose" />
              <PageChrome text={text} />
            </div>
          </div>
        </div>
      </div>
    </div>
  );
}
