import { type PointerEvent as ReactPointerEvent, useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from "react";
import { nudgeOffEdges, resolveOverlaps } from "../../../graph/clearance";
import { buildCharacterGraph } from "../../../graph/graphModel";
import { layoutGraphModel } from "../../../graph/layoutCharacterGraph";
import { allSuffixes, type CastMember } from "../../../model/records";
import type { GraphFocus } from "../../../store";
import { useTranslate } from "../../../store/translate";
import { edgeCard, nodeCard } from "./cards";
import { GraphHoverCard } from "./GraphHoverCard";
import { graphHighlight } from "./highlight";
import { fitGraph, graphDragThreshold, type GraphTransform, wheelZoom } from "./viewTransform";

export interface CharacterGraphProps {
  /** The body text of the active draft (JSON Lines). */
  text: string;
  cast: readonly CastMember[];
  /** The draft's own speaker suffixes; the built-in ones are added here. */
  characterSuffixes: readonly string[];
  focus: GraphFocus | null;
  /** Asked to change the focus: a click on a circle toggles a character focus, one on the background clears it. */
  onFocusChange: (focus: GraphFocus | null) => void;
}

type HoverTarget = { kind: "node" | "edge"; index: number; clientX: number; clientY: number };

type Gesture =
  | { kind: "node"; index: number; startX: number; startY: number; moved: boolean }
  | { kind: "pan"; offsetX: number; offsetY: number; startX: number; startY: number; moved: boolean };

/** Opacity of whatever lies outside the highlight. */
const dimmed = 0.15;

/**
 * The relationship graph: circles sized by mentions, lines as thick as the scenes two people share. Pan by
 * dragging the background, zoom with the wheel, drag a circle to move it; a click on a circle focuses that
 * person. Positions, pan and zoom live only as long as the view.
 */
export function CharacterGraph({ text, cast, characterSuffixes, focus, onFocusChange }: CharacterGraphProps) {
  const t = useTranslate();
  const model = useMemo(
    () => buildCharacterGraph(text, cast, allSuffixes(characterSuffixes)),
    [text, cast, characterSuffixes],
  );
  // The records are the view's own: dragging changes them in place and `redraw` shows the change.
  const layout = useMemo(() => layoutGraphModel(model), [model]);
  const [version, redraw] = useReducer((n: number) => n + 1, 0);

  const containerRef = useRef<HTMLDivElement>(null);
  const [view, setViewState] = useState<GraphTransform>({ x: 0, y: 0, scale: 1 });
  const viewRef = useRef(view);
  const setView = useCallback((v: GraphTransform) => {
    viewRef.current = v;
    setViewState(v);
  }, []);

  const [hover, setHover] = useState<HoverTarget | null>(null);
  const gesture = useRef<Gesture | null>(null);

  const fit = useCallback(() => {
    const el = containerRef.current;
    if (!el) return;
    const box = el.getBoundingClientRect();
    const next = fitGraph(layout.nodes, box.width, box.height);
    if (next) setView(next);
  }, [layout, setView]);

  useLayoutEffect(fit, [fit]);

  useEffect(() => {
    const el = containerRef.current;
    if (!el || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => fit());
    observer.observe(el);
    return () => observer.disconnect();
  }, [fit]);

  // The page must not scroll or zoom under the wheel: a passive listener could not prevent that.
  useEffect(() => {
    const el = containerRef.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const box = el.getBoundingClientRect();
      setView(wheelZoom(viewRef.current, e.deltaY, e.clientX - box.left, e.clientY - box.top));
    };
    el.addEventListener("wheel", onWheel, { passive: false });
    return () => el.removeEventListener("wheel", onWheel);
  }, [setView]);

  const onNodeDown = (e: ReactPointerEvent<SVGGElement>, index: number) => {
    if (e.button !== 0) return;
    e.stopPropagation();
    gesture.current = { kind: "node", index, startX: e.clientX, startY: e.clientY, moved: false };
    capture(e.currentTarget, e.pointerId);
  };

  const onBackgroundDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    const v = viewRef.current;
    gesture.current = {
      kind: "pan",
      offsetX: e.clientX - v.x,
      offsetY: e.clientY - v.y,
      startX: e.clientX,
      startY: e.clientY,
      moved: false,
    };
    capture(e.currentTarget, e.pointerId);
  };

  const onMove = (e: ReactPointerEvent<HTMLDivElement>) => {
    const g = gesture.current;
    if (!g) return;
    if (!g.moved) {
      if (Math.hypot(e.clientX - g.startX, e.clientY - g.startY) < graphDragThreshold) return;
      g.moved = true;
    }
    const v = viewRef.current;
    if (g.kind === "pan") {
      setView({ x: e.clientX - g.offsetX, y: e.clientY - g.offsetY, scale: v.scale });
      return;
    }
    const box = e.currentTarget.getBoundingClientRect();
    const node = layout.nodes[g.index];
    node.pinned = true;
    node.x = (e.clientX - box.left - v.x) / v.scale;
    node.y = (e.clientY - box.top - v.y) / v.scale;
    resolveOverlaps(layout.nodes, 4);
    redraw();
  };

  const onRelease = () => {
    const g = gesture.current;
    gesture.current = null;
    if (!g) return;
    if (g.kind === "node") {
      if (!g.moved) {
        const name = layout.nodes[g.index].name;
        onFocusChange(focus?.kind === "character" && focus.name === name ? null : { kind: "character", name });
        return;
      }
      layout.nodes[g.index].pinned = false;
      resolveOverlaps(layout.nodes, 4);
      nudgeOffEdges(layout.nodes, layout.edges, 8);
      redraw();
    } else if (!g.moved && focus) {
      onFocusChange(null);
    }
  };

  // The memoised picture calls the latest handler, which sees the latest focus.
  const onNodeDownRef = useRef(onNodeDown);
  onNodeDownRef.current = onNodeDown;

  const hoveredName = hover?.kind === "node" ? model.nodes[hover.index]?.name ?? null : null;
  const highlight = useMemo(() => graphHighlight(model, focus, hoveredName), [model, focus, hoveredName]);
  const focusedName = focus?.kind === "character" ? focus.name : null;
  const hoverKind = hover?.kind;
  const hoverIndex = hover?.index;

  // The picture depends neither on the pan nor on the pointer's exact position, so panning and moving over a
  // circle redraw only the transform and the card.
  const scene = useMemo(() => {
    const { nodes, edges } = layout;
    return (
      <>
        {edges.map((e, i) => {
          const a = nodes[e.a];
          const b = nodes[e.b];
          const hot = hoverKind === "edge" && hoverIndex === i;
          const lit = !highlight || highlight.edges.has(i);
          const width = Math.min(6, 1 + model.edges[i].scenes.length) + (hot ? 1 : 0);
          const enter = (ev: ReactPointerEvent) => setHover({ kind: "edge", index: i, clientX: ev.clientX, clientY: ev.clientY });
          return (
            <g key={i} className="qrl-graph-edge" opacity={lit ? 1 : dimmed} data-edge={i}>
              <line
                className={hot || (focusedName !== null && lit) ? "qrl-graph-line is-lit" : "qrl-graph-line"}
                x1={a.x}
                y1={a.y}
                x2={b.x}
                y2={b.y}
                strokeWidth={width}
              />
              <line
                className="qrl-graph-line-hit"
                x1={a.x}
                y1={a.y}
                x2={b.x}
                y2={b.y}
                strokeWidth={14}
                onPointerEnter={enter}
                onPointerMove={enter}
                onPointerLeave={() => setHover(null)}
              />
            </g>
          );
        })}
        {nodes.map((n, i) => {
          const focused = focusedName === n.name;
          const lit = hoverKind === "node" && hoverIndex === i;
          const enter = (ev: ReactPointerEvent) => setHover({ kind: "node", index: i, clientX: ev.clientX, clientY: ev.clientY });
          return (
            <g
              key={n.name}
              className={lit || focused ? "qrl-graph-node is-lit" : "qrl-graph-node"}
              opacity={!highlight || highlight.names.has(n.name) ? 1 : dimmed}
              data-name={n.name}
              onPointerDown={(ev) => onNodeDownRef.current(ev, i)}
              onPointerEnter={enter}
              onPointerMove={enter}
              onPointerLeave={() => setHover(null)}
            >
              <circle cx={n.x} cy={n.y} r={n.r} strokeWidth={focused ? 3 : 1.5} />
              <text className="qrl-graph-label" x={n.x} y={n.y + n.r + 14}>
                {n.name}
              </text>
            </g>
          );
        })}
      </>
    );
    // `version` stands for the positions changed in place by a drag.
  }, [layout, model, version, highlight, focusedName, hoverKind, hoverIndex]);

  const card =
    hover === null
      ? null
      : hover.kind === "node"
        ? model.nodes[hover.index] && nodeCard(model.nodes[hover.index], t)
        : model.edges[hover.index] && edgeCard(model.edges[hover.index]);

  return (
    <div
      ref={containerRef}
      className="qrl-graph relative h-full w-full overflow-hidden bg-slate-100 select-none"
      onPointerDown={onBackgroundDown}
      onPointerMove={onMove}
      onPointerUp={onRelease}
      onPointerCancel={onRelease}
    >
      {model.nodes.length === 0 ? (
        <div className="flex h-full items-center justify-center text-sm text-slate-600">{t("人物がいません")}</div>
      ) : (
        <svg width="100%" height="100%" className="block" onPointerLeave={() => setHover(null)}>
          <g transform={`translate(${view.x} ${view.y}) scale(${view.scale})`}>{scene}</g>
        </svg>
      )}
      {model.isolated.length > 0 && (
        <div className="qrl-graph-isolated pointer-events-none absolute bottom-2 left-3 text-xs text-slate-600">
          {t("同じシーンの相手がいない人物")}: {model.isolated.join("、")}
        </div>
      )}
      {card && hover && (
        <GraphHoverCard card={card} clientX={hover.clientX} clientY={hover.clientY} container={containerRef.current} />
      )}
    </div>
  );
}

// Capture keeps the gesture's moves and release coming after the pointer leaves the element; an engine that
// refuses it still delivers them while the pointer stays over the container.
function capture(el: Element, pointerId: number): void {
  try {
    el.setPointerCapture(pointerId);
  } catch {
    // Refused capture: ignored.
  }
}
