// Fitting the zoom to the height of the editor screen.
import type { MainView } from "../../store";

/** The printed page's height at 96 px per inch: 257 mm. */
export const coverPageHeightPx = (257 * 96) / 25.4;

/** Room kept free above and below the fitted page. */
export const fitMarginPx = 64;

export interface FitInput {
  view: MainView;
  /** The paper's natural height; null when there is no paper. */
  paperHeight: number | null;
  /** The editor screen's inner height. */
  screenHeight: number;
  /** The comparison pane scroller's height while one is shown. */
  compareHeight: number | null;
}

/** The zoom that fits one page into the available height, before flooring and clamping; null for no change. */
export function fitZoom({ view, paperHeight, screenHeight, compareHeight }: FitInput): number | null {
  if (view === "graph") return null;
  let page: number;
  if (view === "cover" || view === "characterTable") page = coverPageHeightPx;
  else if (paperHeight === null || !(paperHeight > 0)) return null;
  else page = paperHeight;
  const available = (compareHeight !== null && compareHeight < screenHeight ? compareHeight : screenHeight) - fitMarginPx;
  return available / page;
}
