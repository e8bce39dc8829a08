// The relationship graph in the real program: reached through the status bar's tab, laid out without
// overlaps, a circle dragged with the mouse, a hover card read.
import { describe, expect, it } from "vitest";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { type Block, encodeBody } from "../web/model/body";
import { emptyDraftContent, newDraft, serializeProject, type Project } from "../web/model/project";
import { buildCharacterGraph } from "../web/graph/graphModel";
import { allSuffixes } from "../web/model/records";
import { type Program, freshDir, programsClosedAfterEach, waitFor } from "./harness";

const launch = programsClosedAfterEach();

const member = (givenName: string, familyName: string, age: string, note: string) => ({
  familyName,
  givenName,
  displayGiven: true,
  familyReading: "",
  givenReading: "",
  age,
  note,
  actor: "",
});

/** Seven people over six scenes: a family at the centre, two friends, a stranger who meets no one. */
export function graphProject(): Project {
  const line = (character: string, text: string): Block => ({ type: "dialog", character, text });
  const body: Block[] = [
    { type: "scene", text: "駅前（夜）" },
    line("花子", "太郎、遅いよ。"),
    line("太郎", "ごめん、電車が止まってた。"),
    line("次郎", "兄さん、傘を持ってきた。"),
    { type: "scene", text: "家・台所" },
    line("母", "花子、ご飯よ。"),
    line("花子", "はーい。"),
    line("父", "次郎はまだか。"),
    { type: "scene", text: "学校・教室" },
    line("次郎", "先生、質問があります。"),
    line("先生", "次郎くん、どうぞ。"),
    line("美咲", "私も聞きたいです。"),
    { type: "scene", text: "公園" },
    line("美咲", "太郎さん、こんにちは。"),
    line("太郎", "美咲ちゃん。"),
    { type: "scene", text: "家・居間" },
    line("父", "母さん、お茶を。"),
    line("母", "はい、父さん。花子も飲む？"),
    line("花子", "うん。"),
    { type: "scene", text: "港" },
    line("旅人", "ここはどこだろう。"),
  ];
  const content = {
    ...emptyDraftContent(),
    body: encodeBody(body),
    cast: [member("花子", "山田", "17", "高校生。太郎の妹"), member("太郎", "山田", "24", "会社員")],
  };
  const draft = newDraft(content, "初稿");
  return { title: "家族の駅", author: "", drafts: [draft], activeId: draft.id, snippets: [] };
}

interface Drawn {
  name: string;
  circle: { x: number; y: number; r: number };
  label: { left: number; top: number; right: number; bottom: number };
}

/** Every circle and label as the window shows them, in page pixels. */
const drawn = (app: Program) =>
  app.execute<Drawn[]>(`
    return [...document.querySelectorAll(".qrl-graph-node")].map((g) => {
      const c = g.querySelector("circle").getBoundingClientRect();
      const t = g.querySelector("text").getBoundingClientRect();
      return {
        name: g.getAttribute("data-name"),
        circle: { x: c.left + c.width / 2, y: c.top + c.height / 2, r: c.width / 2 },
        label: { left: t.left, top: t.top, right: t.right, bottom: t.bottom },
      };
    });`);

const boxesMeet = (a: Drawn["label"], b: Drawn["label"]) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const circleMeetsBox = (c: Drawn["circle"], b: Drawn["label"]) => {
  const dx = Math.max(b.left - c.x, 0, c.x - b.right);
  const dy = Math.max(b.top - c.y, 0, c.y - b.bottom);
  return Math.hypot(dx, dy) < c.r - 0.5;
};

/** Pairs of circles or labels that overlap, and labels that lie on a circle. */
function overlaps(nodes: Drawn[]): string[] {
  const found: string[] = [];
  for (let i = 0; i < nodes.length; i++) {
    for (let j = i + 1; j < nodes.length; j++) {
      const [a, b] = [nodes[i], nodes[j]];
      if (Math.hypot(a.circle.x - b.circle.x, a.circle.y - b.circle.y) < a.circle.r + b.circle.r) found.push(`circles ${a.name}/${b.name}`);
      if (boxesMeet(a.label, b.label)) found.push(`labels ${a.name}/${b.name}`);
      if (circleMeetsBox(a.circle, b.label)) found.push(`circle ${a.name} on label ${b.name}`);
      if (circleMeetsBox(b.circle, a.label)) found.push(`circle ${b.name} on label ${a.name}`);
    }
  }
  return found;
}

async function openGraph(): Promise<Program> {
  const file = join(freshDir(), "家族の駅.qrlproj");
  writeFileSync(file, serializeProject(graphProject()));
  const home = freshDir("qrl-data-");
  const first = await launch({ dataHome: home });
  await first.execute(`localStorage.setItem("qrl.language", JSON.stringify("ja"))`);
  await first.close();
  const app = await launch({ dataHome: home, args: [file] });
  await waitFor("script shown", () =>
    app.execute<boolean>(`return (document.querySelector(".qrl-app-shell .ProseMirror")?.textContent ?? "").includes("ここはどこだろう")`),
  );
  await app.click("button[data-view=graph]");
  await waitFor("graph drawn", () => app.execute<boolean>(`return document.querySelectorAll(".qrl-graph-node").length > 0`));
  return app;
}

describe("the relationship graph", () => {
  it("opens from the status bar, lays the people out apart, follows a dragged circle and shows a card on hover", async () => {
    const app = await openGraph();
    // The editor's paper is hidden while the graph fills the editor screen.
    expect(await app.execute<boolean>(`return getComputedStyle(document.querySelector(".qrl-paper-stage")).display === "none"`)).toBe(true);
    const screen = await app.execute<{ w: number; h: number }>(
      `const b = document.querySelector(".qrl-editor-screen").getBoundingClientRect(); const g = document.querySelector(".qrl-graph").getBoundingClientRect();
       return b.width === g.width && b.height === g.height ? { w: g.width, h: g.height } : null`,
    );
    expect(screen).not.toBeNull();

    const nodes = await drawn(app);
    expect(nodes.map((n) => n.name).sort()).toEqual(["先生", "太郎", "母", "父", "美咲", "花子", "次郎", "旅人"].sort());
    expect(overlaps(nodes)).toEqual([]);
    // Everything is on screen after the fit.
    const box = await app.execute<{ left: number; top: number; right: number; bottom: number }>(
      `const b = document.querySelector(".qrl-graph").getBoundingClientRect(); return { left: b.left, top: b.top, right: b.right, bottom: b.bottom }`,
    );
    for (const n of nodes) {
      expect(n.label.left).toBeGreaterThanOrEqual(box.left);
      expect(n.label.right).toBeLessThanOrEqual(box.right);
      expect(n.circle.y - n.circle.r).toBeGreaterThanOrEqual(box.top);
      expect(n.label.bottom).toBeLessThanOrEqual(box.bottom);
    }
    // 花子 speaks or is named in four scenes, 先生 in one: the circles say so.
    const r = (name: string) => nodes.find((n) => n.name === name)!.circle.r;
    expect(r("花子")).toBeGreaterThan(r("先生"));
    expect(await app.execute<string>(`return document.querySelector(".qrl-graph-isolated")?.textContent ?? ""`)).toBe("同じシーンの相手がいない人物: 旅人");
    await new Promise((res) => setTimeout(res, 300));
    await app.screenshot("graph-opened.png");

    // Drag 先生 two hundred pixels to the left, in steps, with the mouse.
    const teacher = nodes.find((n) => n.name === "先生")!;
    const target = { x: Math.max(box.left + 60, teacher.circle.x - 200), y: teacher.circle.y + 40 };
    const steps = Array.from({ length: 10 }, (_, i) => ({
      type: "pointerMove",
      duration: 16,
      x: Math.round(teacher.circle.x + ((target.x - teacher.circle.x) * (i + 1)) / 10),
      y: Math.round(teacher.circle.y + ((target.y - teacher.circle.y) * (i + 1)) / 10),
    }));
    await app.mouse([
      { type: "pointerMove", x: Math.round(teacher.circle.x), y: Math.round(teacher.circle.y) },
      { type: "pointerDown", button: 0 },
      ...steps,
      { type: "pointerUp", button: 0 },
    ]);
    const after = await drawn(app);
    const moved = after.find((n) => n.name === "先生")!;
    // The dragged circle keeps the place it was dropped at, unless a neighbour already stood there.
    expect(Math.hypot(moved.circle.x - target.x, moved.circle.y - target.y)).toBeLessThan(moved.circle.r + 30);
    expect(overlaps(after)).toEqual([]);
    // A drag is not a click: no focus (the thick stroke), only the hover's light on the circle under the pointer.
    expect(await app.execute<string[]>(`return [...document.querySelectorAll(".qrl-graph-node circle")].map((c) => c.getAttribute("stroke-width"))`)).toEqual(
      after.map(() => "1.5"),
    );
    await app.screenshot("graph-dragged.png");

    // Resting on 花子 shows her card and lights her neighbourhood.
    const hanako = after.find((n) => n.name === "花子")!;
    await app.mouse([{ type: "pointerMove", x: Math.round(hanako.circle.x), y: Math.round(hanako.circle.y) }]);
    const card = await waitFor("hover card", () =>
      app.execute<string[] | null>(`const c = document.querySelector(".qrl-graph-card"); return c ? [...c.children].map((e) => e.textContent) : null`),
    );
    const project = graphProject();
    const model = buildCharacterGraph(project.drafts[0].body, project.drafts[0].cast, allSuffixes([]));
    const count = model.nodes.find((n) => n.name === "花子")!.count;
    expect(count).toBeGreaterThan(1);
    expect(card).toEqual(["花子", "氏名: 山田 花子", "年齢: 17", "設定: 高校生。太郎の妹", `登場回数: ${count}`]);
    const dimmedNames = await app.execute<string[]>(
      `return [...document.querySelectorAll(".qrl-graph-node")].filter((g) => g.getAttribute("opacity") !== "1").map((g) => g.getAttribute("data-name"))`,
    );
    expect(dimmedNames.sort()).toEqual(["先生", "美咲", "旅人"].filter((n) => after.some((a) => a.name === n)).sort());
    const cardBox = await app.execute<{ left: number; right: number; top: number; bottom: number }>(
      `const b = document.querySelector(".qrl-graph-card").getBoundingClientRect(); return { left: b.left, right: b.right, top: b.top, bottom: b.bottom }`,
    );
    expect(cardBox.left).toBeGreaterThanOrEqual(box.left + 8);
    expect(cardBox.right).toBeLessThanOrEqual(box.right - 8 + 0.5);
    await app.screenshot("graph-hover.png");

    // A person without a cast record says so.
    const jiro = after.find((n) => n.name === "次郎")!;
    await app.mouse([{ type: "pointerMove", x: Math.round(jiro.circle.x), y: Math.round(jiro.circle.y) }]);
    await waitFor("次郎's card", () =>
      app.execute<boolean>(`return (document.querySelector(".qrl-graph-card")?.textContent ?? "").startsWith("次郎")`),
    );
    expect(await app.execute<string>(`return document.querySelector(".qrl-graph-card").textContent`)).toContain("人物設定は未登録です");

    // Back to the script: the editor returns.
    await app.click("button[data-view=body]");
    await waitFor("editor back", () => app.execute<boolean>(`return !document.querySelector(".qrl-graph") && getComputedStyle(document.querySelector(".qrl-paper-stage")).display !== "none"`));
  });
});
