// One printed page of the cast sheet: a grid of vertical cells, the title column on the first page
// and the page mark at the foot.

import type { CSSProperties } from "react";
import { type CastSheetPage, type CellBorder, cellNameGaps, drawnCellBorder, rowBorder } from "../model/castSheet";
import type { CastMember } from "../model/records";
import { CastSheetCellContent, castSheetTitleIndent, castSheetTitleText, toFullWidthDigits } from "./castCells";
import { printInk } from "./PrintCoverPage";

export const castPageInsetMm = 15;
export const castBorderStyle = "0.3mm solid #0f172a";

function cellStyle(border: CellBorder, fontPt: number): CSSProperties {
  const side = (on: boolean) => (on ? castBorderStyle : undefined);
  return {
    display: "flex",
    alignItems: "center",
    justifyContent: "flex-start",
    writingMode: "vertical-rl",
    fontFamily: "var(--qrl-mincho, serif)",
    // As on screen: WebKitGTK turns brackets and the long vowel mark upright only with "vert" asked for.
    fontFeatureSettings: '"vert" 1',
    WebkitFontFeatureSettings: '"vert" 1',
    fontSize: `${fontPt}pt`,
    lineHeight: 1.5,
    color: printInk,
    padding: "1.5mm",
    overflow: "hidden",
    borderTop: side(border.top),
    borderRight: side(border.right),
    borderBottom: side(border.bottom),
    borderLeft: side(border.left),
  };
}

export interface PrintCastPageProps {
  page: CastSheetPage;
  pageNumber: number;
  isFirst: boolean;
  memberOf: (name: string) => CastMember | null;
}

export function PrintCastPage({ page, pageNumber, isFirst, memberOf }: PrintCastPageProps) {
  const n = page.columns.length;
  const last = page.rows.length - 1;
  const cells = [];
  for (let r = 0; r < page.rows.length; r++) {
    for (let c = 0; c < n; c++) {
      if (isFirst && c === 0) continue;
      const name = page.columns[c] ?? "";
      cells.push(
        <div
          key={`${r}-${c}`}
          className="qrl-cast-cell"
          style={{ ...cellStyle(drawnCellBorder(page, r, c), 15), gridColumn: n - c, gridRow: r + 1 }}
        >
          {/* One flex item, as on screen, so that a text longer than its cell wraps there too. */}
          <span>
            {"\u3000".repeat(Math.max(0, page.indents[r]?.[c] ?? 0))}
            {CastSheetCellContent(name === "" ? null : memberOf(name), name, page.rows[r], cellNameGaps(page, r, c))}
          </span>
        </div>,
      );
    }
  }
  if (isFirst && n > 0) {
    const top = rowBorder(page, 0);
    const bottom = rowBorder(page, Math.max(0, last));
    const border: CellBorder = { top: top.top, right: top.right, bottom: bottom.bottom, left: n === 1 && top.left };
    cells.push(
      <div
        key="title"
        className="qrl-cast-cell"
        style={{ ...cellStyle(border, 18), gridColumn: n, gridRow: `1 / span ${Math.max(1, page.rows.length)}` }}
      >
        <span>
          {"\u3000".repeat(castSheetTitleIndent)}
          {castSheetTitleText}
        </span>
      </div>,
    );
  }
  return (
    <div className="qrl-print-cast" style={{ width: "182mm", height: "257mm", position: "relative", background: "#fff" }}>
      <div
        style={{
          position: "absolute",
          inset: `${castPageInsetMm}mm`,
          display: "grid",
          gridTemplateColumns: `repeat(${Math.max(1, n)}, minmax(0, 1fr))`,
          gridTemplateRows: page.rowHeights.map((h) => `minmax(0, ${h}fr)`).join(" "),
        }}
      >
        {cells}
      </div>
      <div
        style={{
          position: "absolute",
          bottom: "6mm",
          left: 0,
          right: 0,
          textAlign: "center",
          fontFamily: "serif",
          fontSize: "10.5pt",
          lineHeight: 1,
          color: printInk,
        }}
      >
        （人<span style={{ position: "relative", top: "-2px" }}>{"\u2014"}</span>
        {toFullWidthDigits(pageNumber)}）
      </div>
    </div>
  );
}
