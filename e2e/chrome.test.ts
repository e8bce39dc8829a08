// The window's commands in the real program: the GTK menu bar and its keys, the toolbar's ruby and
// colour controls, the zoom selector, tooltips, and the chrome in the light and dark themes.
import { describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { artifactsDir, freshDir, programsClosedAfterEach, scriptedDialogs, waitFor, type Program } from "./harness";

const launch = programsClosedAfterEach();

function windowId(): string {
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "Quorlin Writer"], { encoding: "utf8" });
  return ids.trim().split("\n").at(-1)!;
}

/** Real key presses on the program's window. */
function press(combo: string): void {
  const id = windowId();
  execFileSync("xdotool", ["windowfocus", "--sync", id]);
  execFileSync("xdotool", ["key", "--clearmodifiers", combo]);
}

interface MenuItemInfo {
  label: string;
  id?: string;
  accelerator?: string;
  keyOwner?: string;
  system?: boolean;
  kind?: string;
  items?: MenuItemInfo[];
}
interface MenuInfo {
  visible: boolean;
  open: string | null;
  height: number;
  menus: MenuItemInfo[];
}

async function menuBar(app: Program, firstLabel: string): Promise<MenuInfo> {
  return waitFor(`menu bar starting with ${firstLabel}`, async () => {
    const m = (await app.invoke("plugin:menu|items")).ok as MenuInfo | null;
    return m && m.visible && m.menus[0]?.label === firstLabel ? m : undefined;
  });
}

async function frameReady(app: Program): Promise<void> {
  await waitFor("frame", () => app.execute<boolean>(`return !!document.querySelector(".qrl-app-shell .ProseMirror") && !!document.querySelector(".qrl-command-palette")`));
}

/** Types at the editor's caret the way an input method commits text, then selects characters [from, to) of the first line. */
async function typeAndSelect(app: Program, text: string, from: number, to: number): Promise<void> {
  await app.executeAsync(
    `const [text, from, to] = [arguments[0], arguments[1], arguments[2]];
     const done = arguments[arguments.length - 1];
     const root = document.querySelector(".qrl-prose .ProseMirror");
     root.focus();
     document.execCommand("insertText", false, text);
     requestAnimationFrame(() => {
       const line = root.querySelector(":scope > .pm-line");
       const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT, {
         acceptNode: (n) => (n.parentElement.closest("[contenteditable=false]") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
       });
       const node = walker.nextNode();
       getSelection().setBaseAndExtent(node, from, node, to);
       requestAnimationFrame(() => requestAnimationFrame(done));
     });`,
    text,
    from,
    to,
  );
}

/** A picture of the whole window, native menu bar included (WebDriver sees only the page). */
function windowShot(file: string): string {
  mkdirSync(artifactsDir, { recursive: true });
  const out = join(artifactsDir, file);
  execFileSync("import", ["-window", windowId(), out]);
  return out;
}

const paperZoom = (app: Program) => app.execute<string>(`return document.querySelector(".qrl-paper").style.zoom`);

describe("the native menu bar", () => {
  it("stands above the page in the interface language, with each key given to one owner", async () => {
    const app = await launch();
    await frameReady(app);
    const bar = await menuBar(app, "File");
    expect(bar.height).toBeGreaterThan(10);
    expect(bar.menus.map((m) => m.label)).toEqual(["File", "Edit", "Format", "View", "Help"]);
    const file = bar.menus[0].items!;
    expect(file.find((i) => i.id === "save")).toMatchObject({ label: "Save", accelerator: "<Control>s", keyOwner: "menu" });
    expect(file.find((i) => i.id === "saveAs")).toMatchObject({ label: "Save As...", accelerator: "<Control><Shift>s" });
    const format = bar.menus[2].items!;
    expect(format.find((i) => i.id === "bold")).toMatchObject({ accelerator: "<Control>b", keyOwner: "page" });
    expect(format.at(-1)!.items!.map((i) => i.label)).toEqual(["Yellow", "Red", "Blue", "Green", "Gray", "Custom…", "Reset Color"]);
    const edit = bar.menus[1].items!;
    expect(edit.find((i) => i.label === "Undo")).toMatchObject({ system: true, keyOwner: "page" });

    // The page's geometry is unchanged by the bar: the window's inner size is what it was asked for.
    const inner = (await app.invoke("plugin:window|inner_size")).ok as { width: number; height: number };
    const page = await app.execute<{ w: number; h: number }>(`return { w: innerWidth, h: innerHeight }`);
    expect(page.h).toBe(inner.height - bar.height);
    expect(page.w).toBe(inner.width);

    // Items fire through the host: the item's own activation reaches the page.
    expect(await paperZoom(app)).toBe("1");
    await app.invoke("plugin:menu|activate", { id: "zoomIn" });
    await waitFor("zoomed in", async () => (await paperZoom(app)) === "1.09375");
    await app.invoke("plugin:menu|activate", { id: "zoomReset" });
    await waitFor("zoom reset", async () => (await paperZoom(app)) === "1");

    // F10 opens the bar from the keyboard once the page has let the key pass; Escape closes it.
    press("F10");
    await waitFor("menu opened by F10", async () => ((await app.invoke("plugin:menu|items")).ok as MenuInfo).open === "File");
    press("Escape");
    press("Escape");
    await waitFor("menu closed", async () => ((await app.invoke("plugin:menu|items")).ok as MenuInfo).open === null);

    // Switching the language rebuilds the whole bar.
    await app.execute(`localStorage.setItem("qrl.language", JSON.stringify("ja")); location.reload();`);
    await frameReady(app);
    const ja = await menuBar(app, "ファイル");
    expect(ja.menus.map((m) => m.label)).toEqual(["ファイル", "編集", "書式", "表示", "ヘルプ"]);
    expect(ja.menus[0].items!.find((i) => i.id === "saveAs")!.label).toBe("別名で保存");
  });

  it("saves on a real Ctrl+S through the menu and bolds on a real Ctrl+B exactly once", async () => {
    const d = scriptedDialogs();
    const app = await launch({ env: d.env });
    await frameReady(app);
    await menuBar(app, "File");
    await app.execute(
      `window.__keys = [];
       window.addEventListener("keydown", (e) => { if (e.ctrlKey && e.code.startsWith("Key")) window.__keys.push([e.code, e.defaultPrevented]); });`,
    );
    await typeAndSelect(app, "夜の駅に雨が降る", 0, 3);
    press("ctrl+b");
    await waitFor("bold text", () => app.execute<boolean>(`return !!document.querySelector(".ProseMirror strong, .ProseMirror .pm-bold, .ProseMirror [class*=bold]")`));
    // Once: a second toggle would have taken the bold off again.
    await new Promise((r) => setTimeout(r, 300));
    expect(await app.execute<string>(`return document.querySelector(".ProseMirror strong, .ProseMirror .pm-bold, .ProseMirror [class*=bold]").textContent`)).toBe("夜の駅");

    // Inside a page dialog the menu's keys do nothing.
    await app.click(".qrl-ruby-button");
    await waitFor("ruby dialog", () => app.execute<boolean>(`return !!document.querySelector("[role=dialog] input")`));
    press("ctrl+s");
    press("ctrl+equal");
    await new Promise((r) => setTimeout(r, 500));
    expect(d.questions()).toHaveLength(0);
    expect(await paperZoom(app)).toBe("1");
    press("Escape");
    await waitFor("dialog closed", async () => !(await app.execute<boolean>(`return !!document.querySelector("[role=dialog]")`)));
    // The page took Ctrl+B itself, and held Ctrl+S back from the menu while the dialog was open.
    expect(await app.execute(`const k = window.__keys; window.__keys = []; return k`)).toEqual([
      ["KeyB", true],
      ["KeyS", true],
    ]);

    const file = join(freshDir(), "脚本.qrlproj");
    d.answer(file);
    press("ctrl+s");
    await waitFor("saved file", () => existsSync(file));
    expect(d.questions()).toHaveLength(1);
    // Outside the dialog the page left Ctrl+S to the menu.
    expect(await app.execute(`return window.__keys`)).toEqual([["KeyS", false]]);
  });
});

describe("the toolbar, status bar and tooltips", () => {
  it("puts ruby on the selection through the ruby dialog", async () => {
    const app = await launch();
    await frameReady(app);
    await typeAndSelect(app, "東京の空", 0, 2);
    await waitFor("ruby button enabled", () => app.execute<boolean>(`return !document.querySelector(".qrl-ruby-button").disabled`));
    await app.click(".qrl-ruby-button");
    await waitFor("ruby dialog", () => app.execute<boolean>(`return !!document.querySelector("[role=dialog] input")`));
    expect(await app.execute<string>(`return document.querySelector("[role=dialog] p").textContent`)).toBe("対象：東京");
    await app.type("[role=dialog] input", "とうきょう");
    await app.click("[role=dialog] button:last-child");
    const ruby = await waitFor("ruby drawn", () =>
      app.execute<{ base: string; reading: string; shown: boolean } | null>(
        `const r = document.querySelector(".ProseMirror .qrl-ruby");
         if (!r) return null;
         const rt = r.querySelector("rt") || r;
         return { base: r.textContent, reading: r.getAttribute("data-ruby"), shown: rt.getBoundingClientRect().width > 0 };`,
      ),
    );
    expect(ruby).toMatchObject({ reading: "とうきょう", shown: true });
    expect(ruby.base).toContain("東京");
    expect(await app.execute<boolean>(`return !!document.querySelector("[role=dialog]")`)).toBe(false);
  });

  it("colours the selection from the colour menu, scales the paper from the zoom selector, and shows tooltips", async () => {
    const app = await launch();
    await frameReady(app);
    await typeAndSelect(app, "夕焼けの色", 0, 2);
    await app.click(".qrl-color-button");
    await app.click(`.qrl-color-menu [data-color="#e02424"]`);
    await waitFor("coloured text", () =>
      app.execute<boolean>(
        `return [...document.querySelectorAll(".ProseMirror [style*=color]")].some((e) => e.textContent === "夕焼" && getComputedStyle(e).color === "rgb(224, 36, 36)")`,
      ),
    );
    expect(await app.execute<boolean>(`return !!document.querySelector(".qrl-color-menu")`)).toBe(false);

    await app.click(`.qrl-zoom-select option[value="150"]`);
    await waitFor("paper at 150 %", async () => (await paperZoom(app)) === "1.5");
    const scaled = await app.execute<{ paper: number; scaler: number }>(
      `return { paper: document.querySelector(".qrl-paper").offsetWidth, scaler: document.querySelector(".qrl-paper-scaler").offsetWidth }`,
    );
    expect(scaled.scaler).toBeCloseTo(scaled.paper * 1.5, 0);

    // The pointer over the bold button: the one bubble shows its tip with the shortcut spelled out.
    const r = await app.execute<{ x: number; y: number }>(
      `const b = document.querySelector('.qrl-command-palette [data-tip^="Bold"]').getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 }`,
    );
    await app.pointerMove(r.x, r.y);
    const bubble = await waitFor("tooltip", () =>
      app.execute<{ text: string; opacity: string; top: number } | null>(
        `const b = document.querySelector(".qrl-tooltip-bubble"); return b ? { text: b.textContent, opacity: b.style.opacity, top: b.getBoundingClientRect().top } : null`,
      ),
    );
    expect(bubble).toMatchObject({ text: "Bold (Ctrl+B)", opacity: "1" });
    expect(bubble.top).toBeGreaterThan(r.y);
  });
});

describe("the chrome in both themes", () => {
  it.each([
    ["light", {}],
    ["dark", { GTK_THEME: "Adwaita:dark" }],
  ] as const)("shows toolbar, menu bar and status bar (%s)", async (theme, env) => {
    const home = freshDir("qrl-data-");
    const app = await launch({ dataHome: home, env });
    await frameReady(app);
    await app.execute(`localStorage.setItem("qrl.theme", JSON.stringify(arguments[0])); localStorage.setItem("qrl.language", JSON.stringify("ja")); location.reload();`, theme);
    await frameReady(app);
    await menuBar(app, "ファイル");
    expect(await app.execute<string>(`return document.documentElement.getAttribute("data-theme")`)).toBe(theme);
    await typeAndSelect(app, "雨の夜、駅前に立つ。", 0, 2);
    await new Promise((r) => setTimeout(r, 400));
    const shot = windowShot(`chrome-${theme}.png`);
    expect(existsSync(shot)).toBe(true);
    // The Format menu opened with the mouse.
    const id = windowId();
    execFileSync("xdotool", ["mousemove", "--window", id, "100", "10", "click", "1"]);
    await new Promise((r) => setTimeout(r, 400));
    execFileSync("import", ["-window", "root", "-crop", "700x420+0+0", join(artifactsDir, `chrome-${theme}-menu.png`)]);
    execFileSync("xdotool", ["key", "Escape", "Escape", "Escape"]);
    const strip = await app.execute<{ toolbar: number; status: number; tabs: string[] }>(
      `return { toolbar: document.querySelector(".qrl-command-palette").getBoundingClientRect().height,
                status: document.querySelector(".qrl-statusbar").getBoundingClientRect().height,
                tabs: [...document.querySelectorAll(".qrl-statusbar [role=tab]")].map((t) => t.textContent) }`,
    );
    expect(strip.toolbar).toBeGreaterThan(30);
    expect(strip.status).toBe(28);
    expect(strip.tabs[0]).toBe("本文");
    expect(strip.tabs).toContain("人物表");
    expect(strip.tabs).toContain("相関図");
    expect(strip.tabs).toContain("表紙");
  });
});
