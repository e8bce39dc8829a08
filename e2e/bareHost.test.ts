// The keystroke benchmark's baselines: the bare host starts under WebKitWebDriver with each bare page, and a real
// X key typed into it lands in the editor's text, is timed in the page and shows as damage on the window.
import { afterEach, expect, it } from "vitest";
import { BareHost, KeyProbe, findWindow } from "../bench/keyTargets";
import { sampleLines } from "../web/testing/keyBench";

let running: Array<{ close(): unknown }> = [];
afterEach(async () => {
  for (const r of running) await r.close();
  running = [];
});

const call = <T>(host: BareHost, expression: string) =>
  host.executeAsync<{ ok?: T; err?: string }>(
    `const done = arguments[arguments.length - 1]; Promise.resolve().then(() => ${expression}).then((v) => done({ ok: v }), (e) => done({ err: String(e) }));`,
  ).then((r) => {
    if (r.err !== undefined) throw new Error(r.err);
    return r.ok as T;
  });

it.each(["bare-contenteditable.html", "bare-prosemirror.html"])("%s: a typed key lands at the caret, is timed and damages the window", async (page) => {
  const title = `qrl-bare-test-${page.replace(/\W/g, "-")}`;
  const host = await BareHost.launch({ page, title, width: 900, height: 700 });
  running.push(host);
  expect(await call<number>(host, "window.__qrlKeyBench.load(20)")).toBe(sampleLines(20).length);
  const before = await call<string>(host, "window.__qrlKeyBench.lineText(1)");
  expect(before).toBe(sampleLines(20)[1]);
  await call(host, "window.__qrlKeyBench.caret(1, 10)");

  const probe = KeyProbe.start();
  running.push(probe);
  await probe.watch(await findWindow(`^${title}$`));
  const damages = [await probe.key("q"), await probe.key("z")];
  for (const d of damages) {
    expect(d).not.toBeNull();
    expect(d!).toBeGreaterThan(0);
    expect(d!).toBeLessThan(1500);
  }
  const times = await call<number[]>(host, "window.__qrlKeyBench.takeKeyTimes()");
  expect(times).toHaveLength(2);
  for (const t of times) expect(t).toBeGreaterThan(0);
  expect(await call<string>(host, "window.__qrlKeyBench.lineText(1)")).toBe(before.slice(0, 10) + "qz" + before.slice(10));
});
