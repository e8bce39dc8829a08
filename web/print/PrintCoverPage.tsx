// The printed title page: three vertical fields on a B5 page, placed as in the title-page editor.

import type { CSSProperties, ReactNode } from "react";
import type { Run } from "../model/body";
import type { Cover, CoverPart } from "../model/records";
import { printRunPiece } from "./PrintLine";

/** Insets of the title-page fields, in millimetres; the title-page editor uses the same. */
export const coverMarginsMm = Object.freeze({ top: 28, bottom: 28, side: 24 });
/** The widest the right and left fields may grow, in millimetres. */
export const coverFieldMaxWidthMm = 59;

export const printInk = "#0f172a";

export type CoverSide = "right" | "center" | "left";

/** Where and how one field stands on the page. */
export function coverFieldStyle(part: CoverPart, side: CoverSide): CSSProperties {
  const style: CSSProperties = {
    position: "absolute",
    writingMode: "vertical-rl",
    fontFamily: "serif",
    fontSize: `${part.fontSize}pt`,
    lineHeight: 1.6,
    color: printInk,
    maxHeight: `${257 - coverMarginsMm.top - coverMarginsMm.bottom}mm`,
    overflow: "hidden",
  };
  if (side === "right") Object.assign(style, { right: `${coverMarginsMm.side}mm`, maxWidth: `${coverFieldMaxWidthMm}mm` });
  else if (side === "left") Object.assign(style, { left: `${coverMarginsMm.side}mm`, maxWidth: `${coverFieldMaxWidthMm}mm` });
  else style.left = "50%";
  if (part.align === "top") style.top = `${coverMarginsMm.top}mm`;
  else if (part.align === "bottom") style.bottom = `${coverMarginsMm.bottom}mm`;
  else style.top = "50%";
  const x = side === "center" ? "-50%" : "0";
  const y = part.align === "center" ? "-50%" : "0";
  if (x !== "0" || y !== "0") style.transform = `translate(${x}, ${y})`;
  return style;
}

/** A title-page run with the same marks as a printed manuscript run. */
export function printCoverRun(run: Run, key?: string | number): ReactNode {
  return printRunPiece(run, run.text, key);
}

/** One span per line, each but the first opening with a line break. */
export function printCoverLines(lines: readonly (readonly Run[])[]): ReactNode {
  if (lines.length === 0) return null;
  return lines.map((line, i) => (
    <span key={i}>
      {i > 0 ? <br /> : null}
      {line.map((run, k) => printCoverRun(run, k))}
    </span>
  ));
}

export function PrintCoverPage({ cover }: { cover: Cover }) {
  return (
    <div className="qrl-print-cover" style={{ width: "182mm", height: "257mm", position: "relative", overflow: "hidden", background: "#fff" }}>
      <div className="qrl-cover-field" style={coverFieldStyle(cover.right, "right")}>
        {printCoverLines(cover.right.content)}
      </div>
      <div className="qrl-cover-field" style={coverFieldStyle(cover.title, "center")}>
        {printCoverLines(cover.title.content)}
      </div>
      <div className="qrl-cover-field" style={coverFieldStyle(cover.left, "left")}>
        {printCoverLines(cover.left.content)}
      </div>
    </div>
  );
}
