// The title page in the real program: switching to its view by the status-bar tab, and typing in a
// title-page line, each against a baseline in the same engine and the same run (a bare vertical
// editable box and the script editor for typing, a static B5 box shown and hidden for switching).
import { existsSync } from "node:fs";
import { it } from "vitest";
import { Program, programPath } from "../e2e/harness";
import { summarize } from "../web/testing/editorBench";

const KEYSTROKES = 200;
const CHUNK = 25;
const SWITCHES = 15;

// Page side: the same keystroke loop as the script editor's bench, aimed at whatever has the focus.
const pageHooks = `
window.__coverBench = (() => {
  const afterNextPaint = () => new Promise((resolve) => requestAnimationFrame(() => {
    const ch = new MessageChannel();
    ch.port1.onmessage = () => resolve(performance.now());
    ch.port2.postMessage(0);
  }));
  const chars = "あいうえおかきくけこ";
  async function typing(count) {
    const samples = [], sync = [];
    await afterNextPaint();
    for (let i = 0; i < count; i++) {
      let t0 = 0;
      document.addEventListener("input", () => { t0 = performance.now(); }, { capture: true, once: true });
      const before = performance.now();
      document.execCommand("insertText", false, chars[i % chars.length]);
      if (!t0) t0 = before;
      await new Promise((r) => setTimeout(r, 0));
      sync.push(performance.now() - t0);
      samples.push((await afterNextPaint()) - t0);
    }
    return { samples, sync };
  }
  function bareBox() {
    let box = document.getElementById("qrl-bench-bare");
    if (!box) {
      box = document.createElement("div");
      box.id = "qrl-bench-bare";
      box.contentEditable = "true";
      box.style.cssText = "position:fixed;right:40%;top:20%;width:4em;height:60%;writing-mode:vertical-rl;font:15pt serif;line-height:1.6;z-index:99;background:#fff";
      document.body.appendChild(box);
    }
    return box;
  }
  function staticPage() {
    let page = document.getElementById("qrl-bench-page");
    if (!page) {
      page = document.createElement("div");
      page.id = "qrl-bench-page";
      page.style.cssText = "position:fixed;left:20%;top:0;width:182mm;height:257mm;background:#fff;box-shadow:0 1px 6px rgba(15,23,42,.18);display:none;z-index:98;writing-mode:vertical-rl;font:15pt serif";
      page.textContent = "夏の終わりの駅";
      document.body.appendChild(page);
    }
    return page;
  }
  async function timed(action) {
    await afterNextPaint();
    const t0 = performance.now();
    action();
    const script = performance.now() - t0;
    const total = (await afterNextPaint()) - t0;
    return { script, total };
  }
  return {
    focusBare() { const b = bareBox(); b.focus(); getSelection().collapse(b, b.childNodes.length); },
    removeBare() { bareBox().remove(); },
    focusCoverTitle() {
      const pm = document.querySelector(".qrl-cover-field[data-field=title] .ProseMirror");
      pm.focus();
      getSelection().collapse(pm.querySelector("p"), pm.querySelector("p").childNodes.length);
    },
    focusScript() {
      const pm = document.querySelector(".qrl-prose .ProseMirror");
      pm.focus();
      const line = pm.querySelector(".pm-line");
      getSelection().collapse(line, line.childNodes.length);
    },
    typing,
    switchTo(view) { return timed(() => document.querySelector(".qrl-statusbar [data-view=" + view + "]").click()); },
    toggleStatic(show) { const p = staticPage(); return timed(() => { p.style.display = show ? "block" : "none"; }); },
  };
})();
`;

it("title page: switching to its view, keystroke to painted frame in a line", async () => {
  if (!existsSync(programPath) || !process.env.DISPLAY) {
    console.log("title-page bench skipped: needs the built program and a display");
    return;
  }
  const app = await Program.launch();
  const call = <T>(expression: string) =>
    app.executeAsync<T>(`const done = arguments[arguments.length - 1]; Promise.resolve(${expression}).then(done, (e) => done(String(e)));`);
  try {
    await app.execute(pageHooks);
    const fmt = (s: number[]) => {
      const x = summarize(s);
      return `median ${x.median.toFixed(2)} ms, p99 ${x.p99.toFixed(2)} ms (n ${x.n})`;
    };
    const typeAll = async () => {
      const samples: number[] = [];
      const sync: number[] = [];
      for (let done = 0; done < KEYSTROKES; done += CHUNK) {
        const r = await call<{ samples: number[]; sync: number[] }>(`window.__coverBench.typing(${CHUNK})`);
        samples.push(...r.samples);
        sync.push(...r.sync);
      }
      return { samples, sync };
    };

    // Switching: the cover tab and back, against a static B5 box shown and hidden.
    const toCover: number[] = [];
    const toCoverScript: number[] = [];
    const toBody: number[] = [];
    const staticShow: number[] = [];
    for (let i = 0; i < SWITCHES; i++) {
      const c = await call<{ script: number; total: number }>(`window.__coverBench.switchTo("cover")`);
      toCover.push(c.total);
      toCoverScript.push(c.script);
      toBody.push((await call<{ total: number }>(`window.__coverBench.switchTo("body")`)).total);
      staticShow.push((await call<{ total: number }>(`window.__coverBench.toggleStatic(true)`)).total);
      await call(`window.__coverBench.toggleStatic(false)`);
    }
    console.log(`engine: WebKitGTK (real program)`);
    console.log(`switch to the title-page view, click to painted frame: ${fmt(toCover)}, first ${toCover[0].toFixed(0)} ms; script part ${fmt(toCoverScript)} (goal <= 150 ms)`);
    console.log(`switch back to the script view: ${fmt(toBody)}`);
    console.log(`baseline, a static B5 box shown: ${fmt(staticShow)}; ratio of medians ${(summarize(toCover).median / summarize(staticShow).median).toFixed(2)}`);

    // Typing: a bare vertical editable box first, then the title line.
    await call(`window.__coverBench.focusBare()`);
    const bare = await typeAll();
    await call(`window.__coverBench.removeBare()`);
    await call(`window.__coverBench.focusScript()`);
    const script = await typeAll();
    await call(`window.__coverBench.switchTo("cover")`);
    await call(`window.__coverBench.focusCoverTitle()`);
    const cover = await typeAll();
    console.log(`keystroke to painted frame, bare vertical editable box (baseline): ${fmt(bare.samples)}; script part ${fmt(bare.sync)}`);
    console.log(`keystroke to painted frame, script editor with a one-page script (same stack): ${fmt(script.samples)}; script part ${fmt(script.sync)}`);
    console.log(`keystroke to painted frame, title-page line: ${fmt(cover.samples)}; script part ${fmt(cover.sync)} (goal p99 <= 16 ms)`);
    const med = (x: number[]) => summarize(x).median;
    const p99 = (x: number[]) => summarize(x).p99;
    console.log(
      `title-page line against the bare box: frame median ${(med(cover.samples) / med(bare.samples)).toFixed(2)}x; ` +
        `against the script editor: frame median ${(med(cover.samples) / med(script.samples)).toFixed(2)}x, ` +
        `script part median ${(med(cover.sync) / Math.max(1, med(script.sync))).toFixed(2)}x, p99 ${(p99(cover.sync) / Math.max(1, p99(script.sync))).toFixed(2)}x`,
    );
  } finally {
    await app.close();
  }
});
