// The cast-sheet view: the pages of the active draft's cast sheet, right to left at the store's zoom,
// edited in place (people of the columns, blank cells in names, cell indents, row heights, pages).

import { type CSSProperties, memo, type PointerEvent as ReactPointerEvent, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import {
  type CastSheetPage,
  type CastSheetRowKind,
  castSheetNames,
  cellNameGaps,
  deleteSheetPage,
  drawnCellBorder,
  rowBorder,
  setCellIndent,
  setCellNameGaps,
  setRowHeights,
  sheetPages,
  updateSheetPage,
} from "../../../model/castSheet";
import type { CastMember } from "../../../model/records";
import { castSheetTitleIndent, castSheetTitleText, CastSheetCellContent, toFullWidthDigits } from "../../../print/castCells";
import { appStore, useAppStore } from "../../../store";
import { readCharacterSort } from "../../../store/settings";
import { useTranslate } from "../../../store/translate";
import { castPersonList, type CastPerson, memberOf } from "./castPeople";
import { CastPersonMenu } from "./CastPersonMenu";
import {
  type CaretPlace,
  caretOffsetEm,
  cellKeyAction,
  clampCaret,
  fullGaps,
  isSpacedRow,
  separatorAfter,
  spacedCharCount,
} from "./cellCaret";
import { boundaryFractions, dragRowHeights } from "./rowHeights";

const pageWmm = 182;
const pageHmm = 257;
const insetMm = 15;
const gridWmm = pageWmm - 2 * insetMm;
const gridHmm = pageHmm - 2 * insetMm;
const pxPerMm = 96 / 25.4;
const cellBorder = "0.3mm solid var(--qrl-ink)";
const blank = "\u3000";

interface CellCaret extends CaretPlace {
  page: number;
  row: number;
  column: number;
}

interface OpenMenu {
  page: number;
  column: number;
  x: number;
  y: number;
}

const borderStyle = (b: { top: boolean; right: boolean; bottom: boolean; left: boolean }): CSSProperties => ({
  borderTop: b.top ? cellBorder : undefined,
  borderRight: b.right ? cellBorder : undefined,
  borderBottom: b.bottom ? cellBorder : undefined,
  borderLeft: b.left ? cellBorder : undefined,
});


interface CellProps {
  page: number;
  row: number;
  column: number;
  gridColumn: number;
  kind: CastSheetRowKind;
  entry: string;
  member: CastMember | null;
  gaps: readonly number[];
  indent: number;
  border: string;
  /** The caret's offset in em while this cell holds it. */
  caretEm: number | null;
}

const sameCell = (a: CellProps, b: CellProps) =>
  a.page === b.page &&
  a.row === b.row &&
  a.column === b.column &&
  a.gridColumn === b.gridColumn &&
  a.kind === b.kind &&
  a.entry === b.entry &&
  a.member === b.member &&
  a.indent === b.indent &&
  a.border === b.border &&
  a.caretEm === b.caretEm &&
  a.gaps.join() === b.gaps.join();

/** One editable cell; redrawn only when what it shows changes. */
const CastCell = memo(function CastCell(p: CellProps) {
  const sides = { top: p.border[0] === "1", right: p.border[1] === "1", bottom: p.border[2] === "1", left: p.border[3] === "1" };
  return (
    <div
      className="qrl-cast-cell qrl-cast-cell--editable"
      role="textbox"
      tabIndex={0}
      data-page={p.page}
      data-row={p.row}
      data-column={p.column}
      style={{ ...borderStyle(sides), gridRow: p.row + 1, gridColumn: p.gridColumn }}
    >
      {/* New nodes for new content and a moved caret: under a CSS zoom other than 1, WebKitGTK
          repainted too small an area for a node changed in place (a grown ruby lost its tail). */}
      <span key={`${p.indent}/${p.gaps.join()}/${p.entry}/${p.kind}`}>
        {blank.repeat(p.indent)}
        {CastSheetCellContent(p.member, p.entry, p.kind, isSpacedRow(p.kind) ? p.gaps : [])}
      </span>
      {p.caretEm !== null && (
        <span key={p.caretEm} className="qrl-cast-caret" style={{ top: `calc(1.5mm + ${p.caretEm}em)` }} />
      )}
    </div>
  );
}, sameCell);

const bitsOf = (b: { top: boolean; right: boolean; bottom: boolean; left: boolean }) =>
  [b.top, b.right, b.bottom, b.left].map((v) => (v ? "1" : "0")).join("");

interface PageProps {
  index: number;
  page: CastSheetPage;
  people: readonly CastPerson[];
  zoom: number;
  /** The caret while it stands on this page. */
  caret: CellCaret | null;
  /** The column whose person menu is open on this page. */
  menuColumn: number | null;
  onPersonButton(page: number, column: number, e: React.MouseEvent): void;
  onHandleDown(page: number, boundary: number, e: ReactPointerEvent<HTMLDivElement>): void;
  /** Whether the page's cells are drawn from the start; a page far off the screen waits until it comes near. */
  nearAtStart: boolean;
}

const CastSheetPageView = memo(function CastSheetPageView(props: PageProps) {
  const { index, page, people, zoom, caret, menuColumn } = props;
  const t = useTranslate();
  const [hovered, setHovered] = useState<number | null>(null);
  const [near, setNear] = useState(props.nearAtStart);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (near) return;
    const el = box.current;
    if (typeof IntersectionObserver === "undefined" || !el) {
      setNear(true);
      return;
    }
    const seen = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) setNear(true);
      },
      { root: el.closest(".qrl-editor-screen"), rootMargin: "0px 50% 0px 50%" },
    );
    seen.observe(el);
    return () => seen.disconnect();
  }, [near]);
  const n = page.columns.length;
  const last = page.rows.length - 1;
  const first = index === 0;

  const cells = [];
  for (let r = 0; near && r < page.rows.length; r++) {
    const kind = page.rows[r];
    for (let c = first ? 1 : 0; c < n; c++) {
      const entry = page.columns[c] ?? "";
      const member = memberOf(people, page.columns[c]);
      const gaps = cellNameGaps(page, r, c);
      const indent = page.indents[r]?.[c] ?? 0;
      let caretEm: number | null = null;
      if (caret && caret.row === r && caret.column === c && isSpacedRow(kind)) {
        const count = spacedCharCount(kind, member, entry);
        const full = fullGaps(gaps, count);
        caretEm = caretOffsetEm(clampCaret(caret, full, count), full, indent, separatorAfter(kind, member));
      }
      cells.push(
        <CastCell
          key={`${r},${c}`}
          page={index}
          row={r}
          column={c}
          gridColumn={n - c}
          kind={kind}
          entry={entry}
          member={member}
          gaps={gaps}
          indent={indent}
          border={bitsOf(drawnCellBorder(page, r, c))}
          caretEm={caretEm}
        />,
      );
    }
  }

  const top = rowBorder(page, 0);
  const bottom = rowBorder(page, last);
  const buttonColumn = menuColumn ?? hovered;
  const showButton = buttonColumn !== null && !(first && buttonColumn === 0) && buttonColumn < n;
  const filled = showButton && page.columns[buttonColumn] !== null;

  return (
    <div
      ref={box}
      // The box has its own size: a change elsewhere in the window does not lay the page out again,
      // and a page off the screen is not laid out or painted until it scrolls into view.
      style={{
        width: pageWmm * pxPerMm * zoom,
        height: pageHmm * pxPerMm * zoom,
        flexShrink: 0,
        contain: "strict",
        contentVisibility: "auto",
      }}
      data-cast-page={index}
    >
      <div
        className="qrl-cast-page"
        style={{
          zoom,
          position: "relative",
          width: `${pageWmm}mm`,
          height: `${pageHmm}mm`,
          background: "var(--qrl-paper)",
          boxShadow: "0 1px 6px rgba(15, 23, 42, 0.18)",
        }}
        onMouseLeave={() => setHovered(null)}
        onMouseOver={(e) => {
          const cell = e.target instanceof Element ? e.target.closest<HTMLElement>("[data-column]") : null;
          if (cell) setHovered(Number(cell.dataset.column));
        }}
      >
        <div
          className="qrl-cast-grid"
          style={{
            position: "absolute",
            inset: `${insetMm}mm`,
            display: "grid",
            gridTemplateColumns: `repeat(${n}, minmax(0, 1fr))`,
            gridTemplateRows: page.rowHeights.map((h) => `minmax(0, ${h}fr)`).join(" "),
          }}
        >
          {first && near && (
            <div
              className="qrl-cast-cell qrl-cast-title"
              style={{
                gridColumn: n,
                gridRow: `1 / ${last + 2}`,
                ...borderStyle({ top: top.top, right: top.right, bottom: bottom.bottom, left: n === 1 && top.left }),
              }}
            >
              <span>
                {blank.repeat(castSheetTitleIndent)}
                {castSheetTitleText}
              </span>
            </div>
          )}
          {cells}
        </div>
        {near && boundaryFractions(page.rowHeights).map((f, b) => (
          <div
            key={b}
            className="qrl-cast-row-handle"
            title="行の高さを変更"
            style={{
              position: "absolute",
              left: `${insetMm}mm`,
              width: `${gridWmm}mm`,
              top: `calc(${insetMm}mm + ${f * gridHmm}mm - 1.5mm)`,
              height: "3mm",
              cursor: "row-resize",
              zIndex: 2,
            }}
            onPointerDown={(e) => props.onHandleDown(index, b, e)}
          />
        ))}
        {showButton && (
          <button
            type="button"
            className="qrl-cast-person-button qrl-tip"
            data-tip={filled ? t("空欄に戻す") : t("人物を選択")}
            style={{
              position: "absolute",
              top: "8.5mm",
              left: `${insetMm + (n - buttonColumn - 0.5) * (gridWmm / n)}mm`,
              transform: "translateX(-50%)",
              width: "5mm",
              height: "5mm",
              borderRadius: "50%",
              border: `1px solid ${filled ? "#fca5a5" : "var(--qrl-ink-soft)"}`,
              color: filled ? "#dc2626" : "var(--qrl-ink-soft)",
              background: "var(--qrl-paper)",
              fontSize: "3mm",
              lineHeight: 1,
              padding: 0,
              display: "flex",
              alignItems: "center",
              justifyContent: "center",
              cursor: "pointer",
              zIndex: 3,
            }}
            onClick={(e) => props.onPersonButton(index, buttonColumn, e)}
          >
            {filled ? "\u00d7" : "\uff0b"}
          </button>
        )}
        {!first && (
          <button
            type="button"
            className="qrl-cast-page-delete"
            title={t("このページを削除")}
            style={{
              position: "absolute",
              top: "4mm",
              left: "4mm",
              color: "#dc2626",
              border: "1px solid #fca5a5",
              background: "var(--qrl-paper)",
              fontSize: "2.6mm",
              padding: "0.5mm 1.5mm",
              borderRadius: "1mm",
              cursor: "pointer",
              zIndex: 3,
            }}
            onClick={() => {
              const s = appStore.getState();
              s.setCastSheet(deleteSheetPage(s.castSheet, index));
            }}
          >
            {"× " + t("ページ削除")}
          </button>
        )}
        <div
          className="qrl-cast-page-mark"
          style={{
            position: "absolute",
            bottom: "6mm",
            left: 0,
            right: 0,
            textAlign: "center",
            fontFamily: "var(--qrl-mincho, serif)",
            fontSize: "10.5pt",
            lineHeight: 1,
            color: "var(--qrl-ink)",
          }}
        >
          {"（人"}
          <span style={{ position: "relative", top: "-2px" }}>{"\u2014"}</span>
          {toFullWidthDigits(index + 1)}
          {"）"}
        </div>
      </div>
    </div>
  );
});

/** The editor's own lookup of a cell from a focus or key event. */
function cellAt(target: EventTarget | null): { page: number; row: number; column: number; el: HTMLElement } | null {
  if (!(target instanceof HTMLElement) || !target.classList.contains("qrl-cast-cell--editable")) return null;
  return { page: Number(target.dataset.page), row: Number(target.dataset.row), column: Number(target.dataset.column), el: target };
}

/** The cast-sheet view. */
export function CastSheetEditor() {
  const castSheet = useAppStore((s) => s.castSheet);
  const cast = useAppStore((s) => s.cast);
  const text = useAppStore((s) => s.text);
  const suffixes = useAppStore((s) => s.characterSuffixes);
  const characterOrder = useAppStore((s) => s.characterOrder);
  const zoom = useAppStore((s) => s.zoom);
  const setCastSheet = useAppStore((s) => s.setCastSheet);

  const root = useRef<HTMLDivElement>(null);
  const [caret, setCaret] = useState<CellCaret | null>(null);
  const [menu, setMenu] = useState<OpenMenu | null>(null);

  const sort = readCharacterSort();
  const people = useMemo(
    () => castPersonList(text, cast, suffixes, sort, characterOrder),
    [text, cast, suffixes, characterOrder, sort.mode, sort.dir],
  );
  const pages = useMemo(() => sheetPages(castSheet), [castSheet]);
  // Pages drawn at once: as many as the screen shows from its right end; the others follow as they
  // come near (switching to the view then lays out only what is seen).
  const [nearCount] = useState(() => {
    const width = document.querySelector<HTMLElement>(".qrl-editor-screen")?.clientWidth ?? 0;
    return width > 0 ? Math.ceil(width / (pageWmm * pxPerMm * appStore.getState().zoom)) : Number.POSITIVE_INFINITY;
  });
  const peopleRef = useRef(people);
  peopleRef.current = people;

  // Page 1 stands at the right end of the screen.
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => {
      const screen = root.current?.closest<HTMLElement>(".qrl-editor-screen");
      if (screen) screen.scrollLeft = screen.scrollWidth;
    });
    return () => cancelAnimationFrame(frame);
  }, []);

  const caretRef = useRef(caret);
  caretRef.current = caret;

  /** The state a key in a cell works on, read at the moment of the key. */
  const cellState = (page: number, row: number, column: number) => {
    const sheetPage = sheetPages(appStore.getState().castSheet)[page];
    if (!sheetPage) return null;
    const kind = sheetPage.rows[row];
    const entry = sheetPage.columns[column] ?? "";
    const member = memberOf(peopleRef.current, sheetPage.columns[column]);
    return {
      kind,
      count: spacedCharCount(kind, member, entry),
      gaps: cellNameGaps(sheetPage, row, column),
      indent: sheetPage.indents[row]?.[column] ?? 0,
    };
  };

  const onFocus = (e: React.FocusEvent) => {
    const cell = cellAt(e.target);
    if (!cell) return;
    const state = cellState(cell.page, cell.row, cell.column);
    setCaret(state && isSpacedRow(state.kind) ? { page: cell.page, row: cell.row, column: cell.column, pos: 0, sub: 0 } : null);
  };

  const onBlur = (e: React.FocusEvent) => {
    if (cellAt(e.target)) setCaret(null);
  };

  const onKeyDown = (e: React.KeyboardEvent) => {
    const cell = cellAt(e.target);
    if (!cell) return;
    const state = cellState(cell.page, cell.row, cell.column);
    if (!state) return;
    const here = caretRef.current;
    const place = here && here.page === cell.page && here.row === cell.row && here.column === cell.column ? here : { pos: 0, sub: 0 };
    const action = cellKeyAction(e.nativeEvent, { ...state, caret: place });
    const at = { page: cell.page, row: cell.row, column: cell.column };
    switch (action.kind) {
      case "pass":
        return;
      case "blur":
        cell.el.blur();
        return;
      case "caret":
        setCaret({ ...at, ...action.caret });
        break;
      case "gaps":
        setCastSheet(setCellNameGaps(appStore.getState().castSheet, cell.page, cell.row, cell.column, action.gaps));
        setCaret({ ...at, ...action.caret });
        break;
      case "indent":
        setCastSheet(setCellIndent(appStore.getState().castSheet, cell.page, cell.row, cell.column, action.indent));
        break;
      case "swallow":
        break;
    }
    e.preventDefault();
  };

  const onPersonButton = useCallback((page: number, column: number, e: React.MouseEvent) => {
    const sheet = appStore.getState().castSheet;
    if (sheetPages(sheet)[page]?.columns[column]) {
      appStore.getState().setCastSheet(
        updateSheetPage(sheet, page, (p) => {
          p.columns[column] = null;
        }),
      );
      setMenu(null);
    } else {
      setMenu({ page, column, x: e.clientX, y: e.clientY });
    }
  }, []);

  const onHandleDown = useCallback((page: number, boundary: number, e: ReactPointerEvent<HTMLDivElement>) => {
    e.preventDefault();
    const handle = e.currentTarget;
    try {
      handle.setPointerCapture(e.pointerId);
    } catch {
      // A refused capture only means the drag ends if the pointer leaves the window.
    }
    // The grid's rectangle in viewport pixels, taken from the unzoomed box around the page: inside
    // a CSS-zoomed element, rectangles and pointer positions need not share one scale.
    const outer = handle.closest<HTMLElement>("[data-cast-page]");
    if (!outer) return;
    const box = outer.getBoundingClientRect();
    const scale = box.height / pageHmm;
    const gridTop = box.top + insetMm * scale;
    const gridHeight = gridHmm * scale;
    const move = (ev: PointerEvent) => {
      const heights = sheetPages(appStore.getState().castSheet)[page]?.rowHeights;
      if (!heights) return;
      const f = Math.min(1, Math.max(0, (ev.clientY - gridTop) / gridHeight));
      const s = appStore.getState();
      s.setCastSheet(setRowHeights(s.castSheet, dragRowHeights(heights, boundary, f)));
    };
    const end = () => {
      handle.removeEventListener("pointermove", move);
      handle.removeEventListener("pointerup", end);
      handle.removeEventListener("pointercancel", end);
    };
    handle.addEventListener("pointermove", move);
    handle.addEventListener("pointerup", end);
    handle.addEventListener("pointercancel", end);
  }, []);

  const closeMenu = useCallback(() => setMenu(null), []);
  const used = useMemo(() => castSheetNames(castSheet), [castSheet]);

  return (
    <div
      ref={root}
      className="qrl-paper-stage qrl-cast-sheet"
      style={{ flexDirection: "row-reverse", gap: "2rem" }}
      onFocus={onFocus}
      onBlur={onBlur}
      onKeyDown={onKeyDown}
    >
      {pages.map((page, i) => (
        <CastSheetPageView
          key={i}
          index={i}
          page={page}
          people={people}
          zoom={zoom}
          caret={caret && caret.page === i ? caret : null}
          menuColumn={menu && menu.page === i ? menu.column : null}
          onPersonButton={onPersonButton}
          onHandleDown={onHandleDown}
          nearAtStart={i < nearCount}
        />
      ))}
      {menu && (
        <CastPersonMenu
          x={menu.x}
          y={menu.y}
          people={people}
          used={used}
          current={pages[menu.page]?.columns[menu.column] ?? null}
          onClose={closeMenu}
          onChoose={(name) => {
            const s = appStore.getState();
            s.setCastSheet(
              updateSheetPage(s.castSheet, menu.page, (p) => {
                p.columns[menu.column] = name;
              }),
            );
            setMenu(null);
          }}
        />
      )}
    </div>
  );
}

