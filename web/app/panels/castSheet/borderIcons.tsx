// One side of a cell border, drawn as a square with that side in full ink and the rest faint.

import type { SVGProps } from "react";
import type { BorderSide } from "../../../model/castSheet";

const sideLines: Record<BorderSide, [number, number, number, number]> = {
  top: [3, 3, 21, 3],
  right: [21, 3, 21, 21],
  bottom: [3, 21, 21, 21],
  left: [3, 3, 3, 21],
};

function BorderIcon({ side, ...props }: SVGProps<SVGSVGElement> & { side: BorderSide }) {
  const [x1, y1, x2, y2] = sideLines[side];
  return (
    <svg viewBox="0 0 24 24" width="1.25em" height="1.25em" fill="none" stroke="currentColor" aria-hidden="true" {...props}>
      <rect x="3" y="3" width="18" height="18" strokeWidth="1" strokeDasharray="2 2" opacity="0.5" />
      <line x1={x1} y1={y1} x2={x2} y2={y2} strokeWidth="3" strokeLinecap="round" />
    </svg>
  );
}

export const BorderTopIcon = (p: SVGProps<SVGSVGElement>) => <BorderIcon side="top" {...p} />;
export const BorderRightIcon = (p: SVGProps<SVGSVGElement>) => <BorderIcon side="right" {...p} />;
export const BorderBottomIcon = (p: SVGProps<SVGSVGElement>) => <BorderIcon side="bottom" {...p} />;
export const BorderLeftIcon = (p: SVGProps<SVGSVGElement>) => <BorderIcon side="left" {...p} />;
