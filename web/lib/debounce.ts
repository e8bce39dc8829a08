// Timer helpers shared by the settings writers, the window-geometry saver and the auto-save timer.

/** The longest delay a browser timer holds (2^31 − 1 ms); a longer one fires at once. */
export const maxTimerDelay = 2 ** 31 - 1;

/** A delay made safe for `setTimeout`/`setInterval`: at least 0, at most `maxTimerDelay`, 0 when not a number. */
export function timerDelay(ms: number): number {
  if (Number.isNaN(ms)) return 0;
  return Math.min(maxTimerDelay, Math.max(0, ms));
}

/** The auto-save timer's period for an interval in minutes; 0 means off (no timer). */
export function autoSavePeriodMs(minutes: number): number {
  if (!(minutes > 0)) return 0;
  return timerDelay(minutes * 60_000);
}

/** A debounced function: each call cancels the pending one and runs `fn` with the latest arguments `ms` later. */
export function debounce<A extends unknown[]>(fn: (...args: A) => void, ms: number): (...args: A) => void {
  let handle: ReturnType<typeof setTimeout> | undefined;
  const delay = timerDelay(ms);
  return (...args: A) => {
    if (handle !== undefined) clearTimeout(handle);
    handle = setTimeout(() => {
      handle = undefined;
      fn(...args);
    }, delay);
  };
}
