// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { buildCharacterGraph } from "../../../graph/graphModel";
import { layoutGraphModel } from "../../../graph/layoutCharacterGraph";
import { sixPeopleScript } from "../../../testing/graphLayoutFixture";
import { a, body, s } from "../../../testing/graphScripts";
import { allSuffixes, type CastMember, newCastMember } from "../../../model/records";
import { appStore } from "../../../store";
import type { GraphFocus } from "../../../store";
import { CharacterGraph } from "./CharacterGraph";
import { fitGraph } from "./viewTransform";

// jsdom lays nothing out: the container and the card get their sizes here.
const box = { left: 10, top: 20, width: 800, height: 600 };
const cardSize = { width: 200, height: 80 };
const realRect = HTMLElement.prototype.getBoundingClientRect;
let observers: Array<() => void> = [];

beforeAll(() => {
  // The layout's time budgets must not run out on a busy machine: the view and the expected layout
  // are then computed alike.
  vi.spyOn(performance, "now").mockReturnValue(0);
  HTMLElement.prototype.getBoundingClientRect = function (this: HTMLElement) {
    const r = this.classList.contains("qrl-graph")
      ? box
      : this.classList.contains("qrl-graph-card")
        ? { left: 0, top: 0, ...cardSize }
        : { left: 0, top: 0, width: 0, height: 0 };
    return { ...r, x: r.left, y: r.top, right: r.left + r.width, bottom: r.top + r.height, toJSON: () => r } as DOMRect;
  };
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(private cb: () => void) {}
      observe() {
        observers.push(this.cb);
      }
      disconnect() {
        observers = observers.filter((o) => o !== this.cb);
      }
    },
  );
});
afterAll(() => {
  HTMLElement.prototype.getBoundingClientRect = realRect;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});
beforeEach(() => {
  Object.assign(box, { left: 10, top: 20, width: 800, height: 600 });
  appStore.getState().setLangSetting("ja");
});
afterEach(cleanup);

const noCast: CastMember[] = [];
const noSuffixes: string[] = [];

function show(focus: GraphFocus | null = null, text = sixPeopleScript, cast = noCast) {
  const onFocusChange = vi.fn();
  const view = render(<CharacterGraph text={text} cast={cast} characterSuffixes={noSuffixes} focus={focus} onFocusChange={onFocusChange} />);
  const container = view.container.querySelector(".qrl-graph") as HTMLElement;
  const group = () => view.container.querySelector("svg > g")!;
  const nodeOf = (name: string) => view.container.querySelector(`[data-name="${name}"]`) as SVGGElement;
  const circle = (name: string) => nodeOf(name).querySelector("circle")!;
  const transform = () => {
    const m = /translate\((\S+) (\S+)\) scale\((\S+)\)/.exec(group().getAttribute("transform")!)!;
    return { x: +m[1], y: +m[2], scale: +m[3] };
  };
  const rerender = (next: GraphFocus | null) =>
    view.rerender(<CharacterGraph text={text} cast={cast} characterSuffixes={noSuffixes} focus={next} onFocusChange={onFocusChange} />);
  return { ...view, container, nodeOf, circle, transform, onFocusChange, rerender };
}

/** Press at (x, y), move to each point in turn, release at the last. */
function gesture(target: Element, x: number, y: number, ...moves: Array<[number, number]>) {
  fireEvent.pointerDown(target, { clientX: x, clientY: y, button: 0, pointerId: 1 });
  for (const [mx, my] of moves) fireEvent.pointerMove(target, { clientX: mx, clientY: my, pointerId: 1 });
  const [ux, uy] = moves.at(-1) ?? [x, y];
  fireEvent.pointerUp(target, { clientX: ux, clientY: uy, pointerId: 1 });
}

const expectedLayout = () => layoutGraphModel(buildCharacterGraph(sixPeopleScript, noCast, allSuffixes([])));

describe("CharacterGraph", () => {
  it("fits the layout into the container on mount", () => {
    const g = show();
    const fit = fitGraph(expectedLayout().nodes, 800, 600)!;
    expect(g.transform().x).toBeCloseTo(fit.x, 6);
    expect(g.transform().y).toBeCloseTo(fit.y, 6);
    expect(g.transform().scale).toBeCloseTo(fit.scale, 6);
    expect(g.container.querySelectorAll(".qrl-graph-node")).toHaveLength(6);
  });

  it("waits for a size when mounted hidden, then fits on the resize", () => {
    Object.assign(box, { width: 0, height: 0 });
    const g = show();
    expect(g.transform()).toEqual({ x: 0, y: 0, scale: 1 });
    Object.assign(box, { width: 400, height: 300 });
    act(() => observers.forEach((o) => o()));
    const fit = fitGraph(expectedLayout().nodes, 400, 300)!;
    expect(g.transform().x).toBeCloseTo(fit.x, 6);
    expect(g.transform().scale).toBeCloseTo(fit.scale, 6);
  });

  it("toggles the character focus on a click with less than 4 px of travel", () => {
    const g = show();
    const node = g.nodeOf("花子");
    const { x, y } = { x: 300, y: 300 };
    gesture(node, x, y, [x + 3, y]);
    expect(g.onFocusChange).toHaveBeenLastCalledWith({ kind: "character", name: "花子" });
    g.rerender({ kind: "character", name: "花子" });
    gesture(g.nodeOf("花子"), x, y);
    expect(g.onFocusChange).toHaveBeenLastCalledWith(null);
    expect(g.onFocusChange).toHaveBeenCalledTimes(2);
  });

  it("drags a circle from 4 px of travel: it follows the pointer, others give way, the focus stays", () => {
    const g = show();
    const t = g.transform();
    // Drop 花子 right onto 先生's centre.
    const [gx, gy] = [+g.circle("先生").getAttribute("cx")!, +g.circle("先生").getAttribute("cy")!];
    const cx = box.left + t.x + gx * t.scale;
    const cy = box.top + t.y + gy * t.scale;
    const node = g.nodeOf("花子");
    fireEvent.pointerDown(node, { clientX: 100, clientY: 100, button: 0, pointerId: 1 });
    fireEvent.pointerMove(node, { clientX: 104, clientY: 100, pointerId: 1 });
    expect(+g.circle("花子").getAttribute("cx")!).toBeCloseTo((104 - box.left - t.x) / t.scale, 6);
    expect(+g.circle("花子").getAttribute("cy")!).toBeCloseTo((100 - box.top - t.y) / t.scale, 6);
    fireEvent.pointerMove(node, { clientX: cx, clientY: cy, pointerId: 1 });
    // While held, the dragged circle stands at the pointer and the other moved aside.
    expect(+g.circle("花子").getAttribute("cx")!).toBeCloseTo(gx, 6);
    expect(+g.circle("花子").getAttribute("cy")!).toBeCloseTo(gy, 6);
    expect(Math.hypot(+g.circle("先生").getAttribute("cx")! - gx, +g.circle("先生").getAttribute("cy")! - gy)).toBeGreaterThan(50);
    fireEvent.pointerUp(node, { clientX: cx, clientY: cy, pointerId: 1 });
    expect(g.onFocusChange).not.toHaveBeenCalled();
    const circles = [...g.container.querySelectorAll("circle")].map((c) => ({
      x: +c.getAttribute("cx")!,
      y: +c.getAttribute("cy")!,
      r: +c.getAttribute("r")!,
    }));
    for (let i = 0; i < circles.length; i++) {
      for (let j = i + 1; j < circles.length; j++) {
        const [p, q] = [circles[i], circles[j]];
        expect(Math.hypot(p.x - q.x, p.y - q.y)).toBeGreaterThan(p.r + q.r + 26 - 1e-6);
      }
    }
  });

  it("pans with the background and clears any focus on a background click", () => {
    const g = show({ kind: "scene", sceneIndex: 1 });
    const before = g.transform();
    gesture(g.container, 50, 50, [52, 50], [80, 90]);
    expect(g.transform()).toEqual({ x: before.x + 30, y: before.y + 40, scale: before.scale });
    expect(g.onFocusChange).not.toHaveBeenCalled();
    gesture(g.container, 50, 50, [53, 50]);
    expect(g.onFocusChange).toHaveBeenCalledWith(null);
  });

  it("leaves a missing focus alone on a background click", () => {
    const g = show();
    gesture(g.container, 50, 50);
    expect(g.onFocusChange).not.toHaveBeenCalled();
  });

  it("zooms by at most 4 % per wheel event about the pointer, and keeps the page from scrolling", () => {
    const g = show();
    const t = g.transform();
    const event = new WheelEvent("wheel", { deltaY: -500, clientX: 410, clientY: 320, bubbles: true, cancelable: true });
    act(() => {
      g.container.dispatchEvent(event);
    });
    expect(event.defaultPrevented).toBe(true);
    const next = g.transform();
    expect(next.scale).toBeCloseTo(t.scale * 1.04, 9);
    // The graph point under the pointer (400, 300 in the container) stays there.
    expect((400 - next.x) / next.scale).toBeCloseTo((400 - t.x) / t.scale, 6);
    expect((300 - next.y) / next.scale).toBeCloseTo((300 - t.y) / t.scale, 6);
  });

  it("dims everything outside a scene focus", () => {
    // Scene 1 (教室): 先生, 花子, 健一.
    const g = show({ kind: "scene", sceneIndex: 1 });
    const opacity = (name: string) => g.nodeOf(name).getAttribute("opacity");
    expect(["先生", "花子", "健一", "美咲", "太郎", "母"].map(opacity)).toEqual(["1", "1", "1", "0.15", "0.15", "0.15"]);
    const litEdges = [...g.container.querySelectorAll(".qrl-graph-edge")].filter((e) => e.getAttribute("opacity") === "1");
    expect(litEdges).toHaveLength(3);
  });

  it("highlights the hovered circle's neighbourhood over a character focus; the focused circle keeps its look", () => {
    const g = show({ kind: "character", name: "母" });
    expect(g.nodeOf("美咲").getAttribute("opacity")).toBe("0.15");
    fireEvent.pointerEnter(g.nodeOf("美咲"), { clientX: 100, clientY: 100 });
    // 美咲 shares scenes with 先生 and 太郎 only.
    const lit = ["先生", "花子", "健一", "美咲", "太郎", "母"].filter((n) => g.nodeOf(n).getAttribute("opacity") === "1");
    expect(lit).toEqual(["先生", "美咲", "太郎"]);
    expect(g.nodeOf("母").getAttribute("opacity")).toBe("0.15");
    expect(g.nodeOf("母").classList.contains("is-lit")).toBe(true);
    expect(g.circle("母").getAttribute("stroke-width")).toBe("3");
    expect(g.nodeOf("美咲").classList.contains("is-lit")).toBe(true);
    fireEvent.pointerLeave(g.nodeOf("美咲"));
    expect(g.nodeOf("美咲").getAttribute("opacity")).toBe("0.15");
  });

  it("draws a line shared in 7 scenes 6 px wide, 7 px while hovered, and cards its scenes", () => {
    const scenes = ["一", "二", "三", "四", "五", "六", "七"].flatMap((t) => [s(t), a("太郎と花子")]);
    const cast = [newCastMember("太郎"), newCastMember("花子")];
    const g = show(null, body(...scenes), cast);
    const line = g.container.querySelector(".qrl-graph-line")!;
    expect(line.getAttribute("stroke-width")).toBe("6");
    fireEvent.pointerEnter(g.container.querySelector(".qrl-graph-line-hit")!, { clientX: 300, clientY: 200 });
    expect(g.container.querySelector(".qrl-graph-line")!.getAttribute("stroke-width")).toBe("7");
    const card = g.container.querySelector(".qrl-graph-card")!;
    expect(card.textContent).toBe("太郎 ⇄ 花子1 一\n2 二\n3 三\n4 四\n5 五\n6 六\n7 七");
  });

  it("shows a circle's card beside the pointer, kept 8 px inside the container", () => {
    const cast = [{ ...newCastMember("花子"), age: "17" }];
    const g = show(null, sixPeopleScript, cast);
    fireEvent.pointerEnter(g.nodeOf("花子"), { clientX: 110, clientY: 120 });
    const card = g.container.querySelector(".qrl-graph-card") as HTMLElement;
    expect(card.textContent).toBe("花子年齢: 17登場回数: 4");
    expect([card.style.left, card.style.top]).toEqual(["114px", "114px"]);
    fireEvent.pointerMove(g.nodeOf("花子"), { clientX: 800, clientY: 610 });
    expect([card.style.left, card.style.top]).toEqual([`${800 - 200 - 8}px`, `${600 - 80 - 8}px`]);
    fireEvent.pointerLeave(g.container.querySelector("svg")!);
    expect(g.container.querySelector(".qrl-graph-card")).toBeNull();
  });

  it("names the people who share no scene, and says when there is nobody", () => {
    const g = show(null, sixPeopleScript, [newCastMember("校長"), newCastMember("猫")]);
    expect(g.container.querySelector(".qrl-graph-isolated")!.textContent).toBe("同じシーンの相手がいない人物: 校長、猫");
    cleanup();
    const empty = show(null, "");
    expect(empty.container.textContent).toBe("人物がいません");
    expect(empty.container.querySelector("svg")).toBeNull();
  });
});
