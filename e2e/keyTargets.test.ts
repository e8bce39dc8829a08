// The keystroke benchmark's targets: the bare host starts under WebKitWebDriver with each bare page, and the
// program serves the same measuring hooks. A real X key typed into each lands in the editor's text at the
// caret, is timed in the page and shows as damage on the window.
import { afterEach, expect, it } from "vitest";
import { Program } from "../e2e/harness";
import { BareHost, KeyProbe, findWindow } from "../bench/keyTargets";
import { sampleLines } from "../web/testing/keyBench";

let running: Array<{ close(): unknown }> = [];
afterEach(async () => {
  for (const r of running) await r.close();
  running = [];
});

type Call = <T>(expression: string) => Promise<T>;

function caller(executeAsync: <R>(script: string) => Promise<R>): Call {
  return async <T>(expression: string) => {
    const r = await executeAsync<{ ok?: T; err?: string }>(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => ${expression}).then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: String(e) }));`,
    );
    if (r.err !== undefined) throw new Error(r.err);
    return r.ok as T;
  };
}

async function bare(page: string): Promise<{ call: Call; title: string }> {
  const title = `qrl-key-test-${page.replace(/\W/g, "-")}`;
  const host = await BareHost.launch({ page, title, width: 900, height: 700 });
  running.push(host);
  return { call: caller((s) => host.executeAsync(s)), title: `^${title}$` };
}

async function program(): Promise<{ call: Call; title: string }> {
  const app = await Program.launch();
  running.push(app);
  await app.loadEditorBench();
  return { call: caller((s) => app.executeAsync(s)), title: "Quorlin Writer" };
}

it.each([
  ["bare contenteditable", () => bare("bare-contenteditable.html")],
  ["bare ProseMirror", () => bare("bare-prosemirror.html")],
  ["the program", program],
])("%s: a real key lands at the caret, is timed in the page and damages the window", async (_name, start) => {
  const { call, title } = await start();
  const lines = sampleLines(20);
  expect(await call<number>("window.__qrlKeyBench.load(20)")).toBe(lines.length);
  // An action line, past its tenth character.
  expect(await call<string>("window.__qrlKeyBench.lineText(1)")).toBe(lines[1]);
  await call("window.__qrlKeyBench.caret(1, 10)");

  const probe = KeyProbe.start();
  running.push(probe);
  await probe.watch(await findWindow(title));
  await probe.settle(100, 10_000);
  const damages = [await probe.key("q"), await probe.key("z")];
  for (const d of damages) {
    expect(d).not.toBeNull();
    expect(d![0]).toBeGreaterThan(0);
  }
  const times: number[] = [];
  for (const end = Date.now() + 5_000; times.length < 2 && Date.now() < end; ) times.push(...(await call<number[]>("window.__qrlKeyBench.takeKeyTimes()")));
  expect(times).toHaveLength(2);
  for (const t of times) expect(t).toBeGreaterThanOrEqual(0);
  expect(await call<string>("window.__qrlKeyBench.lineText(1)")).toBe(lines[1].slice(0, 10) + "qz" + lines[1].slice(10));
});
