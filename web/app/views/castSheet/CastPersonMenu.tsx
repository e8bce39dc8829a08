// The pop-up that puts a person into an empty cast-sheet column.

import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { useTranslate } from "../../../store/translate";
import type { CastPerson } from "./castPeople";

export interface CastPersonMenuProps {
  /** The click point in viewport pixels: the menu's top-left corner. */
  x: number;
  y: number;
  people: readonly CastPerson[];
  /** Names already on the sheet; they cannot be placed twice. */
  used: ReadonlySet<string>;
  /** The column's own entry, drawn bold and left choosable. */
  current: string | null;
  onChoose(name: string | null): void;
  onClose(): void;
}

export function CastPersonMenu({ x, y, people, used, current, onChoose, onClose }: CastPersonMenuProps) {
  const t = useTranslate();
  const box = useRef<HTMLDivElement>(null);

  // A press anywhere outside closes the menu; the listener lives only while the menu does.
  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      if (!(e.target instanceof Node && box.current?.contains(e.target))) onClose();
    };
    document.addEventListener("mousedown", onDown, true);
    return () => document.removeEventListener("mousedown", onDown, true);
  }, [onClose]);

  const item = "block w-full cursor-pointer truncate px-3 py-1 text-left hover:bg-slate-100";
  // The menu sits on the body: the page it was opened from is drawn under CSS zoom.
  return createPortal(
    <div
      ref={box}
      role="menu"
      className="qrl-cast-person-menu fixed z-50 max-h-[16rem] w-[10rem] overflow-y-auto rounded border border-slate-300 bg-white py-1 text-sm text-slate-700 shadow-lg"
      style={{ left: x, top: y }}
    >
      <button type="button" role="menuitem" className={item} onClick={() => onChoose(null)}>
        {t("（なし）")}
      </button>
      {people.length === 0 && <div className="px-3 py-1 text-xs text-slate-500">{t("人物がいません")}</div>}
      {people.map(({ name }) => {
        const taken = used.has(name) && name !== current;
        return (
          <button
            key={name}
            type="button"
            role="menuitem"
            disabled={taken}
            className={`${item} ${taken ? "cursor-default text-slate-400 hover:bg-transparent" : ""} ${name === current ? "font-bold" : ""}`}
            onClick={() => onChoose(name)}
          >
            {name}
            {taken && "（使用中）"}
          </button>
        );
      })}
    </div>,
    document.body,
  );
}
