// Laying out the relationship graph of a large cast: 40 characters over 300 scenes (target: at most 300 ms)
// and 100 characters over 300 scenes (target: at most 1 s), told as storylines, and 40 characters whose
// scenes draw from the whole cast (far more edges; the step budget keeps the force cost level). Prints the medians and the slowest run of the
// whole layout, their ratio to the force steps alone on the same input, and the crossings left after the
// forces, after the first untangling and at the end, with the time each untangling took of its 60 ms.
// Pan and zoom frame times are not measured here: jsdom neither lays out nor paints, so a render there says
// nothing about a frame in the real web view.

import { expect, it } from "vitest";
import { type Block, encodeBody } from "../web/model/body";
import { allSuffixes } from "../web/model/records";
import { seededRandom } from "../web/testing/seededRandom";
import { nudgeOffEdges, resolveOverlaps } from "../web/graph/clearance";
import { countCrossings } from "../web/graph/crossings";
import { layoutStepCount, runSteps } from "../web/graph/forceLayout";
import { buildCharacterGraph } from "../web/graph/graphModel";
import { graphLayoutInput, layoutCharacterGraph } from "../web/graph/layoutCharacterGraph";
import { untangleGraph } from "../web/graph/untangle";

const family = "青赤白黒金銀森林川山";
const given = "一二三四五六七八九十";
const kana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわ";

/**
 * A script of `scenes` scenes among `people` characters, told as storylines: four leads turn up in most scenes,
 * everyone else belongs to one storyline of about six and now and then visits another. With `crowd`, every
 * scene instead draws two to five people from the whole cast, leads more often: far more pairs meet.
 */
function castScript(people: number, scenes: number, crowd = false, seed = 7): string {
  const r = seededRandom(seed);
  const pick = <T>(list: ArrayLike<T>) => list[Math.floor(r() * list.length)];
  const names = Array.from({ length: people }, (_, i) => family[i % 10] + given[Math.floor(i / 10)]);
  const leads = names.slice(0, 4);
  const lines: string[][] = [];
  for (let i = 4; i < people; i += 6) lines.push(names.slice(i, i + 6));
  const say = () => Array.from({ length: 8 + Math.floor(r() * 20) }, () => pick(kana)).join("");
  const blocks: Block[] = [];
  for (let s = 0; s < scenes; s++) {
    blocks.push({ type: "scene", text: "場面" + say().slice(0, 4) });
    const present = new Set<string>();
    if (crowd) {
      const size = 2 + Math.floor(r() * 4);
      while (present.size < size) present.add(names[Math.floor(r() * r() * people)]);
    } else {
      const line = pick(lines);
      for (let k = 1 + Math.floor(r() * 4); k > 0; k--) present.add(pick(line));
      for (let k = Math.floor(r() * 3); k > 0; k--) present.add(pick(leads));
      if (r() < 0.1) present.add(pick(pick(lines)));
    }
    for (const name of present) blocks.push({ type: "dialog", character: name, text: say() });
    blocks.push({ type: "action", text: say() });
  }
  return encodeBody(blocks);
}

/**
 * The unit the force steps are budgeted in: plain point-to-segment distances in a tight loop, 8,000,000 of
 * them. It shows how fast this machine is at the moment, so that figures from a loaded machine can be read.
 */
function referenceMs(): number {
  const n = 40;
  const xs = Array.from({ length: n }, (_, i) => Math.cos(i) * 300);
  const ys = Array.from({ length: n }, (_, i) => Math.sin(i * 1.3) * 300);
  let sink = 0;
  const t0 = performance.now();
  for (let e = 0; e < 200_000; e++) {
    const ax = xs[e % n];
    const ay = ys[e % n];
    const ex = xs[(e * 7 + 3) % n] - ax + 1;
    const ey = ys[(e * 7 + 3) % n] - ay;
    const len2 = ex * ex + ey * ey;
    for (let k = 0; k < n; k++) {
      let t = ((xs[k] - ax) * ex + (ys[k] - ay) * ey) / len2;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      const qx = xs[k] - (ax + t * ex);
      const qy = ys[k] - (ay + t * ey);
      sink += Math.sqrt(qx * qx + qy * qy) < 40 ? 1 : 0;
    }
  }
  const ms = performance.now() - t0;
  return sink < 0 ? -1 : ms;
}

function stats(times: number[]): { median: number; max: number } {
  const s = [...times].sort((a, b) => a - b);
  return { median: s[s.length >> 1], max: s[s.length - 1] };
}

function benchLayout(people: number, scenes: number, runs: number, target: number, crowd = false): void {
  const text = castScript(people, scenes, crowd);
  const t0 = performance.now();
  const model = buildCharacterGraph(text, [], allSuffixes([]));
  const modelMs = performance.now() - t0;
  const steps = layoutStepCount(model.nodes.length, model.edges.length, 600);

  const whole: number[] = [];
  const forces: number[] = [];
  for (let i = 0; i < runs + 1; i++) {
    const a = graphLayoutInput(model);
    const t1 = performance.now();
    layoutCharacterGraph(a.nodes, a.edges);
    const t2 = performance.now();
    const b = graphLayoutInput(model);
    runSteps(b.nodes, b.edges, steps);
    runSteps(b.nodes, b.edges, Math.round(steps / 8));
    const t3 = performance.now();
    // The first run warms the engine up.
    if (i > 0) {
      whole.push(t2 - t1);
      forces.push(t3 - t2);
    }
  }

  // The stages once more, counting crossings between them.
  const { nodes, edges } = graphLayoutInput(model);
  runSteps(nodes, edges, steps);
  const afterForces = countCrossings(nodes, edges);
  let t = performance.now();
  untangleGraph(nodes, edges, 60);
  const firstUntangle = performance.now() - t;
  const afterFirst = countCrossings(nodes, edges);
  runSteps(nodes, edges, Math.round(steps / 8));
  const beforeSecond = countCrossings(nodes, edges);
  t = performance.now();
  untangleGraph(nodes, edges, 60);
  const secondUntangle = performance.now() - t;
  resolveOverlaps(nodes, 12);
  nudgeOffEdges(nodes, edges, 8);
  const final = countCrossings(nodes, edges);

  const w = stats(whole);
  const f = stats(forces);
  const reference = referenceMs();
  console.log(
    `graph layout${crowd ? " (crowded scenes)" : ""}: ${model.nodes.length} characters, ${model.edges.length} edges, ${scenes} scenes, ${steps} force steps ` +
      `(model built in ${modelMs.toFixed(1)} ms)`,
  );
  console.log(
    `  whole layout  median ${w.median.toFixed(1)} ms, slowest of ${runs} ${w.max.toFixed(1)} ms (target ${target} ms); ` +
      `force steps alone median ${f.median.toFixed(1)} ms, ratio ${(w.median / f.median).toFixed(2)}; ` +
      `reference 8M distances ${reference.toFixed(1)} ms, ratio ${(w.median / reference).toFixed(2)}`,
  );
  console.log(
    `  crossings: ${afterForces} after the forces, ${afterFirst} after the first untangling (${firstUntangle.toFixed(1)} ms), ` +
      `${beforeSecond} after the second forces, ${final} at the end (second untangling ${secondUntangle.toFixed(1)} ms)`,
  );
  expect(nodes.every((n) => Number.isFinite(n.x) && Number.isFinite(n.y))).toBe(true);
}

it("lays out 40 characters over 300 scenes", () => {
  benchLayout(40, 300, 15, 300);
});

it("lays out 100 characters over 300 scenes", () => {
  benchLayout(100, 300, 7, 1000);
});

it("lays out 40 characters over 300 crowded scenes", () => {
  benchLayout(40, 300, 7, 300, true);
});
