import { useLayoutEffect, useRef } from "react";
import type { GraphCard } from "./cards";

export interface GraphHoverCardProps {
  card: GraphCard;
  /** The pointer, in client coordinates. */
  clientX: number;
  clientY: number;
  /** The graph's container, which the card is placed in. */
  container: HTMLElement | null;
}

/** Distance of the card from the pointer, and the least distance kept from the container's edges. */
const pointerGap = 14;
const edgeGap = 8;

/**
 * A card beside the pointer that never leaves the container. It is measured where it cannot be squeezed (far
 * off screen), then placed, before the page is painted.
 */
export function GraphHoverCard({ card, clientX, clientY, container }: GraphHoverCardProps) {
  const ref = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || !container) return;
    el.style.left = "-9999px";
    el.style.top = "-9999px";
    const own = el.getBoundingClientRect();
    const box = container.getBoundingClientRect();
    const left = Math.min(Math.max(edgeGap, clientX - box.left + pointerGap), box.width - own.width - edgeGap);
    const top = Math.min(Math.max(edgeGap, clientY - box.top + pointerGap), box.height - own.height - edgeGap);
    el.style.left = `${left}px`;
    el.style.top = `${top}px`;
  }, [card, clientX, clientY, container]);

  return (
    <div
      ref={ref}
      className="qrl-graph-card pointer-events-none absolute z-10 max-w-[18rem] rounded border border-slate-300 bg-white px-3 py-2 text-xs text-slate-700 shadow-lg"
      style={{ left: -9999, top: -9999 }}
    >
      <div className="font-semibold text-slate-900">{card.title}</div>
      {card.rows.map((row, i) => (
        <div key={i} className="whitespace-pre-line">
          {row.label !== "" && <span className="text-slate-600">{row.label}: </span>}
          {row.value}
        </div>
      ))}
    </div>
  );
}
