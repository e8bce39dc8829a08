import { memo, useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { useAppStore } from "../../store";
import { useTranslate } from "../../store/translate";
import { readSidebarPanes, writeSidebarPanes } from "../../store/settings";
import type { Snippet } from "../../model/records";
import { CharacterList } from "../panels/characters/CharacterList";
import { SnippetList } from "../panels/snippets/SnippetList";
import { dragFirstDivider, dragSecondDivider, type DragMeasure, firstPaneSizes, maxMeasureRetries, minPane } from "./paneSizes";
import { ScenesSection } from "./ScenesSection";
import { sidebarClassName } from "./SidebarSection";

export interface MainSidebarProps {
  mode?: "body" | "graph";
  onJump: (blockIndex: number) => void;
  onRenameCharacter: (oldName: string, next: string) => void;
  onRunSnippet: (snippet: Snippet) => void;
}

/** A pane's flex rule: collapsed at its natural height, else its size as the most it takes, or an equal share. */
function paneStyle(collapsed: boolean, size: number | null): React.CSSProperties {
  if (collapsed) return { flex: "none" };
  return size === null ? { flex: "1 1 0" } : { flex: `0 1 ${size}px` };
}

const height = (el: Element | null | undefined) => (el ? el.getBoundingClientRect().height : 0);

/**
 * The sidebar of the script and graph views: characters, scenes and snippets with draggable
 * dividers. Kept from re-rendering with the frame (which follows the find term keystroke by keystroke).
 */
export const MainSidebar = memo(function MainSidebar({ mode = "body", onJump, onRenameCharacter, onRunSnippet }: MainSidebarProps) {
  const t = useTranslate();
  const isJa = useAppStore((s) => s.isJa);
  const graphFocus = useAppStore((s) => s.graphFocus);
  const setGraphFocus = useAppStore((s) => s.setGraphFocus);
  const [charCollapsed, setCharCollapsed] = useState(false);
  const [scenesCollapsed, setScenesCollapsed] = useState(false);
  const [snipCollapsed, setSnipCollapsed] = useState(false);
  const [charSize, setCharSize] = useState<number | null>(null);
  const [snipSize, setSnipSize] = useState<number | null>(null);
  const aside = useRef<HTMLElement>(null);
  const charPane = useRef<HTMLElement>(null);
  const scenesPane = useRef<HTMLElement>(null);
  const snipPane = useRef<HTMLElement>(null);
  const divider1 = useRef<HTMLDivElement>(null);
  const divider2 = useRef<HTMLDivElement>(null);
  const graph = mode === "graph";

  // First measurement, before the paint; the sidebar may not be laid out yet, so a few frames are waited for.
  useLayoutEffect(() => {
    let frame = 0;
    let tries = 0;
    const measure = () => {
      const el = aside.current;
      if (!el || (!graph && !snipPane.current)) return;
      const H = el.clientHeight;
      if (H <= 0) {
        if (tries++ < maxMeasureRetries) frame = requestAnimationFrame(measure);
        return;
      }
      const header = snipPane.current?.querySelector(".qrl-section-header");
      const row = snipPane.current?.querySelector("[data-qrl-snippet-row]");
      const sizes = firstPaneSizes(
        {
          height: H,
          dividers: height(divider1.current) + height(divider2.current),
          snippetHeader: header ? height(header) : null,
          snippetRow: row ? height(row) : null,
        },
        readSidebarPanes(),
        graph,
      );
      setCharSize(sizes.char);
      setSnipSize(sizes.snip);
    };
    measure();
    return () => cancelAnimationFrame(frame);
  }, [graph]);

  useEffect(() => {
    if (graph || charSize === null || snipSize === null) return;
    writeSidebarPanes({ char: Math.round(charSize), snip: Math.round(snipSize) });
  }, [graph, charSize, snipSize]);

  const startDrag = (which: 1 | 2) => (e: ReactPointerEvent<HTMLDivElement>) => {
    e.preventDefault();
    try {
      e.currentTarget.setPointerCapture(e.pointerId);
    } catch {
      // Without capture the drag still follows the window's pointer events.
    }
    const chars = charPane.current?.getBoundingClientRect();
    const scenes = scenesPane.current?.getBoundingClientRect();
    // In the graph view there is no snippets pane: the sidebar's bottom stands in for it.
    const bottomEl = graph ? aside.current : snipPane.current;
    if (!chars || !scenes || !bottomEl) return;
    const m: DragMeasure = {
      charTop: chars.top,
      scenesTop: scenes.top,
      snipBottom: bottomEl.getBoundingClientRect().bottom,
      d1: height(divider1.current),
      d2: height(divider2.current),
      snipHeight: graph ? 0 : height(snipPane.current),
      scenesKeep: scenesCollapsed ? scenes.height : minPane,
    };
    const onMove = (ev: PointerEvent) => {
      if (which === 1) setCharSize(dragFirstDivider(m, ev.clientY));
      else setSnipSize(dragSecondDivider(m, ev.clientY));
    };
    const end = () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
  };

  const divider = (which: 1 | 2, paneCollapsed: boolean) =>
    paneCollapsed ? (
      <div ref={which === 1 ? divider1 : divider2} className="h-px flex-none bg-slate-200" />
    ) : (
      <div
        ref={which === 1 ? divider1 : divider2}
        className="qrl-pane-divider"
        title={t("ドラッグして高さを変える")}
        data-divider={which}
        onPointerDown={startDrag(which)}
      />
    );

  return (
    <aside ref={aside} className={sidebarClassName(isJa, false)}>
      <CharacterList
        onRenameCharacter={onRenameCharacter}
        collapsed={charCollapsed}
        onToggleCollapsed={() => setCharCollapsed((c) => !c)}
        style={paneStyle(charCollapsed, charSize)}
        sectionRef={charPane}
        {...(graph
          ? {
              onPick: (name: string) =>
                setGraphFocus(graphFocus?.kind === "character" && graphFocus.name === name ? null : { kind: "character", name }),
              pickedName: graphFocus?.kind === "character" ? graphFocus.name : null,
              pickTip: (name: string) => t("「{n}」を相関図で強調", { n: name }),
            }
          : {})}
      />
      {divider(1, charCollapsed)}
      <ScenesSection
        mode={mode}
        onJump={onJump}
        collapsed={scenesCollapsed}
        onToggle={() => setScenesCollapsed((c) => !c)}
        style={scenesCollapsed ? { flex: "none" } : { flex: "1 1 0" }}
        sectionRef={scenesPane}
      />
      {!graph && (
        <>
          {divider(2, snipCollapsed)}
          <SnippetList
            onRun={onRunSnippet}
            collapsed={snipCollapsed}
            onToggleCollapsed={() => setSnipCollapsed((c) => !c)}
            style={paneStyle(snipCollapsed, snipSize)}
            sectionRef={snipPane}
          />
        </>
      )}
    </aside>
  );
});
