// Window coordinates for floating elements placed against the zoomed paper. Some engines report
// rectangles inside an element magnified by CSS zoom without the zoom; the paper's own size tells.

/** A rectangle in window coordinates. */
export interface ScreenRect {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** Maps client coordinates inside the paper around `element` to window coordinates. */
export interface ScreenMapper {
  x(clientX: number): number;
  y(clientY: number): number;
}

const identity: ScreenMapper = { x: (v) => v, y: (v) => v };

/** The mapping for points inside the zoomed paper (`qrl-paper`) around `element`; the identity without one. */
export function screenMapper(element: Element | null): ScreenMapper {
  const paper = element?.closest<HTMLElement>(".qrl-paper") ?? null;
  const parent = paper?.parentElement ?? null;
  if (!paper || !parent || !(paper.offsetWidth > 0)) return identity;
  const p = paper.getBoundingClientRect();
  const s = parent.getBoundingClientRect();
  const zoom = parseFloat(paper.style.zoom) || 1;
  const r = p.width / paper.offsetWidth;
  const f = r === 0 ? 1 : zoom / r;
  return { x: (v) => s.left + (v - p.left) * f, y: (v) => s.top + (v - p.top) * f };
}

/** The element's rectangle through its mapper. */
export function mappedRect(element: Element): ScreenRect {
  const m = screenMapper(element);
  const r = element.getBoundingClientRect();
  return { left: m.x(r.left), right: m.x(r.right), top: m.y(r.top), bottom: m.y(r.bottom) };
}

/** Window size for placing floating elements. */
export function windowSize(): { width: number; height: number } {
  return { width: window.innerWidth, height: window.innerHeight };
}
