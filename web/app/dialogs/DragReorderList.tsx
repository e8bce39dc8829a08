import { useCallback, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";

/**
 * Where a dragged row lands: the first row whose vertical midpoint lies below the pointer, or the
 * last row when the pointer is below every midpoint. `rows` are the rows' tops and heights in
 * screen order; answers -1 for an empty list.
 */
export function dropTarget(rows: ReadonlyArray<{ top: number; height: number }>, pointerY: number): number {
  for (let i = 0; i < rows.length; i++) {
    if (rows[i].top + rows[i].height / 2 > pointerY) return i;
  }
  return rows.length - 1;
}

/** The list with the item at `from` taken out and put back at `to`. */
export function moveItem<T>(list: readonly T[], from: number, to: number): T[] {
  const next = list.slice();
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item);
  return next;
}

/** Pointer handlers a row spreads onto itself. */
export interface RowPointerHandlers {
  onPointerDown: (e: ReactPointerEvent<HTMLElement>) => void;
  onPointerMove: (e: ReactPointerEvent<HTMLElement>) => void;
  onPointerUp: (e: ReactPointerEvent<HTMLElement>) => void;
  onPointerCancel: (e: ReactPointerEvent<HTMLElement>) => void;
}

/** The working copy of a reorder dialog and the drag that changes it. */
export interface DragReorder<T> {
  /** The working copy, in its current order. */
  items: T[];
  /** Position of the row being dragged, or -1. */
  dragging: number;
  /** Handlers for the row at position `i`; `register` keeps its element for measuring. */
  row(i: number): RowPointerHandlers & { ref: (el: HTMLElement | null) => void };
}

/**
 * Keeps a working copy of `initial` (later changes of `initial` are not taken over) and reorders it
 * as the writer drags rows.
 */
export function useDragReorder<T>(initial: readonly T[]): DragReorder<T> {
  const [items, setItems] = useState<T[]>(() => initial.slice());
  const [dragging, setDragging] = useState(-1);
  const itemsRef = useRef(items);
  itemsRef.current = items;
  const draggingRef = useRef(-1);
  const elements = useRef<(HTMLElement | null)[]>([]);

  const setDrag = (i: number) => {
    draggingRef.current = i;
    setDragging(i);
  };

  const onMove = useCallback((e: ReactPointerEvent<HTMLElement>) => {
    const from = draggingRef.current;
    if (from < 0) return;
    const count = itemsRef.current.length;
    const rows: { top: number; height: number }[] = [];
    for (let k = 0; k < count; k++) {
      const el = elements.current[k];
      if (!el) return;
      const r = el.getBoundingClientRect();
      rows.push({ top: r.top, height: r.height });
    }
    const to = dropTarget(rows, e.clientY);
    if (to < 0 || to === from) return;
    const next = moveItem(itemsRef.current, from, to);
    itemsRef.current = next;
    setItems(next);
    setDrag(to);
  }, []);

  const end = useCallback(() => setDrag(-1), []);

  return {
    items,
    dragging,
    row(i: number) {
      return {
        ref: (el: HTMLElement | null) => {
          // Rows move between positions: a detach must not clear the slot another row now holds.
          if (el) elements.current[i] = el;
        },
        onPointerDown: (e: ReactPointerEvent<HTMLElement>) => {
          e.preventDefault();
          try {
            e.currentTarget.setPointerCapture(e.pointerId);
          } catch {
            // A pointer that cannot be captured still drags while it stays over the row.
          }
          setDrag(i);
        },
        onPointerMove: onMove,
        onPointerUp: end,
        onPointerCancel: end,
      };
    },
  };
}

export interface DragReorderListProps<T> {
  reorder: DragReorder<T>;
  /** A stable key for an item (its name or id). */
  itemKey: (item: T) => string;
  /** The row's content after the grip. */
  renderItem: (item: T, index: number) => ReactNode;
  /** Extra classes for the scrolling list (its height). */
  className?: string;
  /** Text size of the rows; the order dialogs use small text. */
  rowClassName?: string;
}

/** The rows of a reorder dialog: grip, content, drag by pointer. */
export function DragReorderList<T>({ reorder, itemKey, renderItem, className = "", rowClassName = "text-sm" }: DragReorderListProps<T>) {
  return (
    <ul className={`overflow-y-auto rounded border border-slate-200 ${className}`} data-qrl-reorder-list="">
      {reorder.items.map((item, i) => {
        const dragged = reorder.dragging === i;
        return (
          <li
            key={itemKey(item)}
            {...reorder.row(i)}
            className={`flex cursor-grab touch-none select-none items-center gap-2 px-2 py-1 active:cursor-grabbing ${
              dragged ? "bg-slate-200 opacity-70" : "hover:bg-slate-50"
            } ${rowClassName}`}
            aria-grabbed={dragged}
          >
            <span className="text-slate-600" aria-hidden="true">
              ⠿
            </span>
            {renderItem(item, i)}
          </li>
        );
      })}
    </ul>
  );
}
