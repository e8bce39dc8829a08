// Tells a quick run of scrolling (the wheel turned through the script) from single moves (a jump to
// the caret or to a match, one wheel click): while the screen runs past the pages, the lines are not
// redrawn under it, and the pages it stops at are drawn once it slows down.

import { sheetPitch } from "../manuscript/grid";

/** How far back the pace looks, in ms. */
export const PACE_WINDOW_MS = 150;

/** Scroll positions of the last moments and whether they make a quick run. */
export class ScrollPace {
  private samples: Array<{ t: number; x: number }> = [];

  /** Records where the screen stands (`x` in unzoomed px) at time `t` (ms). */
  record(t: number, x: number): void {
    const last = this.samples[this.samples.length - 1];
    if (last && last.x === x) return;
    this.samples.push({ t, x });
    this.prune(t);
  }

  /**
   * True while the screen has passed more than a page within the window over at least three moves:
   * one move, however far, is a jump that wants its lines at once.
   */
  fast(t: number): boolean {
    this.prune(t);
    if (this.samples.length < 3) return false;
    let lo = Infinity;
    let hi = -Infinity;
    for (const s of this.samples) {
      lo = Math.min(lo, s.x);
      hi = Math.max(hi, s.x);
    }
    return hi - lo > sheetPitch;
  }

  private prune(t: number): void {
    while (this.samples.length && this.samples[0].t < t - PACE_WINDOW_MS) this.samples.shift();
  }
}
