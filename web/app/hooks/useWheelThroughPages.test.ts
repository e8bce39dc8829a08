// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { createWheelThroughPages, type FrameScheduler } from "./useWheelThroughPages";

/** Frames run when the test says so. */
function manualFrames() {
  const queue = new Map<number, () => void>();
  let next = 1;
  const frames: FrameScheduler = {
    request: (run) => {
      queue.set(next, run);
      return next++;
    },
    cancel: (h) => void queue.delete(h),
  };
  const draw = () => {
    const runs = [...queue.values()];
    queue.clear();
    for (const run of runs) run();
  };
  return { frames, draw, waiting: () => queue.size };
}

function screenAt(left: number, top: number): HTMLElement {
  const el = document.createElement("div");
  Object.defineProperty(el, "clientWidth", { value: 1000 });
  Object.defineProperty(el, "clientHeight", { value: 600 });
  // jsdom keeps what is set; the screen starts scrolled to `left`.
  el.scrollLeft = left;
  el.scrollTop = top;
  return el;
}

const wheel = (init: WheelEventInit) => new WheelEvent("wheel", { cancelable: true, ...init });

describe("the wheel through the pages", () => {
  it.each([
    // [what, events, scrollLeft change, scrollTop change]
    ["down in pixels goes left, toward later pages", [{ deltaY: 100 }], -100, 0],
    ["up goes right, toward earlier pages", [{ deltaY: -100 }], 100, 0],
    ["lines count 40 px", [{ deltaY: 3, deltaMode: 1 }], -120, 0],
    ["pages count a screen width", [{ deltaY: 1, deltaMode: 2 }], -1000, 0],
    ["a quick turn adds up", [{ deltaY: 100 }, { deltaY: 100 }, { deltaY: 53 }], -253, 0],
    ["down and up cancel out", [{ deltaY: 100 }, { deltaY: -100 }], 0, 0],
    ["Shift scrolls along the column", [{ deltaX: 90, shiftKey: true }], 0, 90],
  ] as const)("%s", (_what, events, dLeft, dTop) => {
    const { frames, draw } = manualFrames();
    const screen = screenAt(5000, 200);
    const w = createWheelThroughPages(screen, frames);
    for (const init of events) {
      const e = wheel(init);
      w.onWheel(e);
      expect(e.defaultPrevented).toBe(true);
    }
    // Nothing moves until the frame; then all the turns at once.
    expect([screen.scrollLeft, screen.scrollTop]).toEqual([5000, 200]);
    draw();
    expect([screen.scrollLeft - 5000, screen.scrollTop - 200]).toEqual([dLeft, dTop]);
  });

  it("scrolls once per frame however many events came", () => {
    const { frames, draw, waiting } = manualFrames();
    const screen = screenAt(5000, 0);
    let sets = 0;
    let left = 5000;
    Object.defineProperty(screen, "scrollLeft", { get: () => left, set: (v: number) => ((left = v), sets++) });
    const w = createWheelThroughPages(screen, frames);
    for (let i = 0; i < 40; i++) w.onWheel(wheel({ deltaY: 10 }));
    expect(waiting()).toBe(1);
    draw();
    expect([sets, left]).toEqual([1, 4600]);
    // The next frame starts from where the last one ended.
    w.onWheel(wheel({ deltaY: 10 }));
    draw();
    expect([sets, left]).toEqual([2, 4590]);
  });

  it.each([
    ["Control zooms instead", { deltaY: 100, ctrlKey: true }],
    ["a sideways turn is the engine's", { deltaX: 100, deltaY: 10 }],
  ])("leaves the event alone: %s", (_what, init) => {
    const { frames, waiting } = manualFrames();
    const w = createWheelThroughPages(screenAt(5000, 0), frames);
    const e = wheel(init);
    w.onWheel(e);
    expect(e.defaultPrevented).toBe(false);
    expect(waiting()).toBe(0);
  });

  it("drops a turn not yet applied when the screen goes", () => {
    const { frames, waiting } = manualFrames();
    const screen = screenAt(5000, 0);
    const w = createWheelThroughPages(screen, frames);
    w.onWheel(wheel({ deltaY: 100 }));
    w.dispose();
    expect(waiting()).toBe(0);
    expect(screen.scrollLeft).toBe(5000);
  });
});
