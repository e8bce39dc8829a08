// Pan and zoom of the relationship graph in the real program (WebKitGTK), 100 characters over 300 scenes
// (goal: frame time p99 <= 16 ms). Each animation frame moves a pan gesture on or turns the wheel once, as a
// hand does; the frame time is the interval between animation frames. Baselines in the same session: the
// loop with nothing changing (the engine's frame clock) and with one small box changed a frame (what any
// change costs: under Xvfb the window is composited in software, whatever the page draws).

import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { expect, it } from "vitest";
import { type Block, encodeBody } from "../web/model/body";
import { emptyDraftContent, newDraft, serializeProject } from "../web/model/project";
import { seededRandom } from "../web/testing/seededRandom";
import { Program, freshDir, waitFor } from "../e2e/harness";

const FRAMES = 300;

/** 100 people in storylines of six around four leads, over 300 scenes. */
function castScript(people: number, scenes: number): string {
  const r = seededRandom(11);
  const family = "青赤白黒金銀森林川山";
  const given = "一二三四五六七八九十";
  const names = Array.from({ length: people }, (_, i) => family[i % 10] + given[Math.floor(i / 10)]);
  const lines: string[][] = [];
  for (let i = 4; i < people; i += 6) lines.push(names.slice(i, i + 6));
  const pick = <T>(list: readonly T[]) => list[Math.floor(r() * list.length)];
  const blocks: Block[] = [];
  for (let s = 0; s < scenes; s++) {
    blocks.push({ type: "scene", text: "場面" + s });
    const present = new Set<string>();
    const line = pick(lines);
    for (let k = 1 + Math.floor(r() * 4); k > 0; k--) present.add(pick(line));
    for (let k = Math.floor(r() * 3); k > 0; k--) present.add(pick(names.slice(0, 4)));
    if (r() < 0.1) present.add(pick(pick(lines)));
    for (const name of present) blocks.push({ type: "dialog", character: name, text: "そうだね。" });
  }
  return encodeBody(blocks);
}

interface Frames {
  deltas: number[];
  /** The picture's transform before the loop and after it. */
  moved: [string, string];
}

/** Runs the frame loop in the page: "idle" does nothing, "pan" drags the background, "zoom" turns the wheel. */
async function frameLoop(app: Program, mode: "idle" | "tick" | "pan" | "zoom"): Promise<Frames> {
  await app.execute(
    `const [mode, frames] = arguments;
     window.__graphFrames = null;
     const done = (r) => (window.__graphFrames = r);
     const el = document.querySelector(".qrl-graph");
     const box = el.getBoundingClientRect();
     const x0 = box.left + 4, y0 = box.top + 4;
     const pointer = (type, x, y) => el.dispatchEvent(new PointerEvent(type, {
       bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: 1, pointerType: "mouse", isPrimary: true,
       button: type === "pointermove" ? -1 : 0, buttons: type === "pointerup" ? 0 : 1 }));
     const transform = () => el.querySelector("svg > g").getAttribute("transform");
     const before = transform();
     if (mode === "pan") pointer("pointerdown", x0, y0);
     // "tick" changes one small box a frame: what any change at all costs the engine here.
     const dot = document.createElement("div");
     dot.style.cssText = "position:absolute;left:0;top:0;width:8px;height:8px;background:#888;pointer-events:none";
     if (mode === "tick") el.append(dot);
     const deltas = [];
     let last = null, i = 0;
     const step = (t) => {
       if (last !== null) deltas.push(t - last);
       last = t;
       if (mode === "pan") {
         const k = i % 120, out = k < 60 ? k : 120 - k;
         pointer("pointermove", x0 + 10 + out * 6, y0 + 10 + out * 3);
       } else if (mode === "tick") {
         dot.style.transform = "translateX(" + (i % 2) + "px)";
       } else if (mode === "zoom") {
         el.dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, deltaY: Math.floor(i / 40) % 2 ? 40 : -40,
           clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 }));
       }
       if (++i < frames) requestAnimationFrame(step);
       else {
         if (mode === "pan") pointer("pointerup", x0, y0);
         dot.remove();
         setTimeout(() => done({ deltas, moved: [before, transform()] }), 50);
       }
     };
     requestAnimationFrame(step);`,
    mode,
    FRAMES,
  );
  return waitFor(`${mode} frames`, () => app.execute<Frames | null>("return window.__graphFrames"), 300_000);
}

function stats(values: number[]): { median: number; p99: number; max: number; over: number } {
  const s = [...values].sort((a, b) => a - b);
  const at = (q: number) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { median: at(0.5), p99: at(0.99), max: s[s.length - 1], over: values.filter((v) => v > 16.7 * 1.5).length };
}

const fmt = (s: ReturnType<typeof stats>) =>
  `median ${s.median.toFixed(2)} ms, p99 ${s.p99.toFixed(2)} ms, max ${s.max.toFixed(2)} ms, ${s.over} frames over 25 ms`;

it("pans and zooms a 100-character graph in the real web view", async () => {
  const draft = newDraft({ ...emptyDraftContent(), body: castScript(100, 300) }, "初稿");
  const file = join(freshDir(), "百人.qrlproj");
  writeFileSync(file, serializeProject({ title: "百人", author: "", drafts: [draft], activeId: draft.id, snippets: [] }));
  const app = await Program.launch({ args: [file] });
  try {
    // Every heading is in the editor; those far from the screen are drawn without their text.
    await waitFor("script", () => app.execute<boolean>(`return document.querySelectorAll(".ProseMirror > .pm-line--scene").length === 300`), 30_000);
    await app.click("button[data-view=graph]");
    const nodes = await waitFor(
      "graph",
      async () => {
        const n = await app.execute<number>(`return document.querySelectorAll(".qrl-graph-node").length`);
        return n > 0 ? n : undefined;
      },
      30_000,
    );
    expect(nodes).toBe(100);
    const edges = await app.execute<number>(`return document.querySelectorAll(".qrl-graph-edge").length`);
    await new Promise((r) => setTimeout(r, 500));
    await app.screenshot("graph-100.png");
    console.log(`graph of ${nodes} characters and ${edges} lines, ${FRAMES} frames per run (WebKitGTK under Xvfb)`);
    const runs = { idle: await frameLoop(app, "idle"), tick: await frameLoop(app, "tick"), pan: await frameLoop(app, "pan"), zoom: await frameLoop(app, "zoom") };
    // The gestures really moved the picture, and the idle loop did not.
    expect(runs.idle.moved[0]).toBe(runs.idle.moved[1]);
    expect(runs.pan.moved[0]).not.toBe(runs.pan.moved[1]);
    expect(runs.zoom.moved[0]).not.toBe(runs.zoom.moved[1]);
    const [idle, tick, pan, zoom] = [runs.idle, runs.tick, runs.pan, runs.zoom].map((r) => stats(r.deltas));
    console.log(`baseline, nothing moving: ${fmt(idle)}`);
    console.log(`baseline, one 8 px box changed a frame: ${fmt(tick)}`);
    const ratio = (s: ReturnType<typeof stats>) =>
      `median/p99 ratio to the one-box baseline ${(s.median / tick.median).toFixed(2)}/${(s.p99 / tick.p99).toFixed(2)}`;
    console.log(`pan:  ${fmt(pan)}; ${ratio(pan)} (goal p99 <= 16 ms)`);
    console.log(`zoom: ${fmt(zoom)}; ${ratio(zoom)} (goal p99 <= 16 ms)`);
  } finally {
    await app.close();
  }
});
