import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { formatShortcutLabel } from "./frame/shortcutLabel";

interface Tip {
  text: string;
  rect: DOMRect;
}

/** The nearest element, from `target` upwards, marked for a tooltip. */
export function tipAnchor(target: EventTarget | null): HTMLElement | null {
  if (!(target instanceof Element)) return null;
  return target.closest<HTMLElement>(".qrl-tip[data-tip]");
}

/** The bubble's place: centred under the anchor, kept 8 px inside the window, 6 px below the anchor. */
export function tipPosition(
  rect: Pick<DOMRect, "left" | "width" | "bottom">,
  bubbleWidth: number,
  windowWidth: number,
): { left: number; top: number } {
  const left = Math.max(8, Math.min(rect.left + rect.width / 2 - bubbleWidth / 2, windowWidth - 8 - bubbleWidth));
  return { left, top: rect.bottom + 6 };
}

/** The page's one tooltip: shows the `data-tip` of the pointed or focused `.qrl-tip` element. */
export function TooltipLayer() {
  const [tip, setTip] = useState<Tip | null>(null);
  const [pos, setPos] = useState<{ left: number; top: number } | null>(null);
  const anchor = useRef<HTMLElement | null>(null);
  const bubble = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const show = (el: HTMLElement) => {
      const text = el.getAttribute("data-tip") ?? "";
      if (text === "") return;
      anchor.current = el;
      setPos(null);
      setTip({ text, rect: el.getBoundingClientRect() });
    };
    const hide = () => {
      anchor.current = null;
      setTip(null);
      setPos(null);
    };
    const onOver = (e: Event) => {
      const el = tipAnchor(e.target);
      if (el) show(el);
    };
    const onOut = (e: Event) => {
      const next = (e as PointerEvent).relatedTarget;
      if (anchor.current && next instanceof Node && anchor.current.contains(next)) return;
      hide();
    };
    const onFocusIn = (e: Event) => {
      const el = tipAnchor(e.target);
      if (el) show(el);
      else hide();
    };
    const doc: Array<[string, EventListener]> = [
      ["pointerover", onOver],
      ["pointerout", onOut],
      ["pointerdown", hide],
      ["focusin", onFocusIn],
      ["focusout", hide],
    ];
    const win: Array<[string, EventListener]> = [
      ["scroll", hide],
      ["resize", hide],
    ];
    for (const [name, fn] of doc) document.addEventListener(name, fn, true);
    for (const [name, fn] of win) window.addEventListener(name, fn, true);
    return () => {
      for (const [name, fn] of doc) document.removeEventListener(name, fn, true);
      for (const [name, fn] of win) window.removeEventListener(name, fn, true);
    };
  }, []);

  useLayoutEffect(() => {
    if (!tip || !bubble.current) return;
    setPos(tipPosition(tip.rect, bubble.current.offsetWidth, window.innerWidth));
  }, [tip]);

  if (!tip) return null;
  return createPortal(
    <div
      ref={bubble}
      className="qrl-tooltip-bubble"
      role="tooltip"
      style={pos ? { left: pos.left, top: pos.top, opacity: 1 } : { left: 0, top: 0, opacity: 0 }}
    >
      {formatShortcutLabel(tip.text)}
    </div>,
    document.body,
  );
}
