import { describe, expect, it, vi } from "vitest";
import type { MenuEntry } from "../../bridge/menu";
import { shortcutCommand } from "../commands/keys";
import { buildMenuModel, type AppMenuCallbacks } from "./appMenu";
import { canonicalAccelerator, eventAccelerator, keyOwners, menuOwnsKey, setMenuOwnedKeys } from "./keyOwners";

const names = [
  "onNew", "onOpen", "onSave", "onSaveAs", "onFind", "onPastePlain", "onPrint", "onBold", "onItalic", "onUnderline",
  "onStrike", "onTcy", "onColorCustom", "onColorClear", "onZoomIn", "onZoomOut", "onZoomReset", "onQuit",
  "onProjectSettings", "onAbout", "onCheckUpdates", "onExportDraft", "onImportDraft",
] as const;

function allCallbacks(): AppMenuCallbacks & { onColor: ReturnType<typeof vi.fn> } {
  const cb: Record<string, unknown> = { onColor: vi.fn() };
  for (const n of names) cb[n] = vi.fn();
  return cb as unknown as AppMenuCallbacks & { onColor: ReturnType<typeof vi.fn> };
}

/** Each menu as "label: item | item …", items as label[id][accelerator/owner]. */
function outline(entries: MenuEntry[]): string[] {
  return entries.map((e) => {
    if (e.kind === "separator") return "---";
    if (e.kind === "submenu") return `${e.label}{${outline(e.items).join(" | ")}}`;
    if (e.kind === "system") return `${e.label ?? ""}<${e.role}>${e.accelerator ? `[${e.accelerator}]` : ""}`;
    return `${e.label}#${e.id}${e.accelerator ? `[${e.accelerator}/${e.keyOwner}]` : ""}`;
  });
}

const linux = { appName: "Quorlin Writer", canSelfUpdate: false, isDev: false, platform: "linux" };

describe("the native menu bar", () => {
  it("reads in Japanese with every item, id and key", () => {
    const { model } = buildMenuModel({ ...linux, isJa: true }, allCallbacks());
    expect(outline(model.menus)).toEqual([
      "ファイル{新規プロジェクト#new[CommandOrControl+N/menu] | 開く#open[CommandOrControl+O/menu] | --- | プロジェクト設定…#projectSettings | --- | 保存#save[CommandOrControl+S/menu] | 別名で保存#saveAs[Shift+CommandOrControl+S/menu] | --- | 現在の稿をエクスポート#exportDraft | 稿をインポート#importDraft | --- | 書き出し…#export[CommandOrControl+E/menu] | --- | Quorlin Writerを終了する#quit[CommandOrControl+Q/menu]}",
      "編集{元に戻す<undo>[CommandOrControl+Z] | やり直す<redo>[Shift+CommandOrControl+Z] | --- | カット<cut>[CommandOrControl+X] | コピー<copy>[CommandOrControl+C] | 貼り付け<paste>[CommandOrControl+V] | 平文で貼り付け#pastePlain[CommandOrControl+Shift+V/menu] | --- | 探す#find[CommandOrControl+F/menu] | すべてを選択<selectAll>[CommandOrControl+A]}",
      "書式{太字#bold[CommandOrControl+B/page] | 斜体#italic[CommandOrControl+I/page] | 下線#underline[CommandOrControl+U/page] | 取り消し線#strike[Shift+CommandOrControl+X/page] | --- | 縦中横#tcy[Shift+CommandOrControl+H/page] | 文字色{黄#color:#eab308 | 赤#color:#e02424 | 青#color:#2563eb | 緑#color:#16a34a | 灰#color:#6b7280 | カスタム…#colorCustom | 標準の色に戻す#colorClear}}",
      "表示{拡大#zoomIn[CommandOrControl+Equal/menu] | 縮小#zoomOut[CommandOrControl+Minus/menu] | 実際のサイズ#zoomReset[Alt+CommandOrControl+0/menu]}",
      "ヘルプ{Quorlin Writerについて#about}",
    ]);
  });

  it("reads in English, keeps the three full stops of Save As..., and offers updates after the project settings", () => {
    const { model } = buildMenuModel({ ...linux, isJa: false, canSelfUpdate: true }, allCallbacks());
    const lines = outline(model.menus);
    expect(model.menus.map((m) => m.label)).toEqual(["File", "Edit", "Format", "View", "Help"]);
    expect(lines[0]).toContain("Project Settings…#projectSettings | Check for Updates…#checkUpdates | ---");
    expect(lines[0]).toContain("Save As...#saveAs");
    expect(lines[0]).toMatch(/Quit Quorlin Writer#quit\[CommandOrControl\+Q\/menu\]}$/);
    expect(lines[2]).toContain("Text Color{Yellow#color:#eab308 | Red#color:#e02424 | Blue#color:#2563eb | Green#color:#16a34a | Gray#color:#6b7280 | Custom…#colorCustom | Reset Color#colorClear}");
    expect(lines[4]).toBe("Help{About Quorlin Writer#about}");
  });

  it("on macOS starts with the application menu and ends File with Close Window", () => {
    const { model } = buildMenuModel({ ...linux, platform: "macos", isJa: false, canSelfUpdate: true }, allCallbacks());
    expect(model.menus.map((m) => m.label)).toEqual(["Quorlin Writer", "File", "Edit", "Format", "View"]);
    const app = outline(model.menus)[0];
    expect(app).toMatch(/^Quorlin Writer\{About Quorlin Writer#about \| --- \| Check for Updates…#checkUpdates \| --- \| Services<services>/);
    expect(outline(model.menus)[1]).toMatch(/<closeWindow>}$/);
  });

  it("calls the callback of the item and the colour of the palette entry", () => {
    const cb = allCallbacks();
    const { actions } = buildMenuModel({ ...linux, isJa: true }, cb);
    actions.get("save")!();
    actions.get("color:#2563eb")!();
    expect(cb.onSave).toHaveBeenCalledOnce();
    expect(cb.onColor).toHaveBeenCalledWith("#2563eb");
  });

  it("leaves out the items whose feature is not there, and menus and separators left empty", () => {
    const { model, actions } = buildMenuModel({ ...linux, isJa: false }, { onSave: vi.fn(), onBold: vi.fn() });
    expect(outline(model.menus)).toEqual([
      "File{Save#save[CommandOrControl+S/menu]}",
      "Edit{Undo<undo>[CommandOrControl+Z] | Redo<redo>[Shift+CommandOrControl+Z] | --- | Cut<cut>[CommandOrControl+X] | Copy<copy>[CommandOrControl+C] | Paste<paste>[CommandOrControl+V] | --- | Select All<selectAll>[CommandOrControl+A]}",
      "Format{Bold#bold[CommandOrControl+B/page]}",
    ]);
    expect([...actions.keys()]).toEqual(["save", "bold"]);
  });
});

const key = (code: string, mods: { ctrl?: boolean; shift?: boolean; alt?: boolean } = {}) => ({
  code,
  key: code.replace(/^(Key|Digit)/, "").toLowerCase(),
  ctrlKey: mods.ctrl ?? true,
  shiftKey: mods.shift ?? false,
  altKey: mods.alt ?? false,
  metaKey: false,
});

/** The key press spelled by an accelerator, physical keys as on a US keyboard. */
function pressOf(accelerator: string) {
  const parts = canonicalAccelerator(accelerator).split("+");
  const k = parts.pop()!;
  const code = /^[A-Z]$/.test(k) ? `Key${k}` : /^[0-9]$/.test(k) ? `Digit${k}` : k;
  const e = key(code, { ctrl: parts.includes("Ctrl"), shift: parts.includes("Shift"), alt: parts.includes("Alt") });
  if (code === "Equal") e.key = "=";
  if (code === "Minus") e.key = "-";
  return e;
}

describe("one owner per key", () => {
  it("gives every key the menu shows exactly one owner, and the menu installs only its own", () => {
    const built = buildMenuModel({ ...linux, isJa: true, isDev: true, canSelfUpdate: true }, { ...allCallbacks(), onDevtools: vi.fn() });
    const shown: string[] = [];
    const walk = (entries: MenuEntry[]) =>
      entries.forEach((e) => {
        if (e.kind === "submenu") walk(e.items);
        else if ((e.kind === "item" || e.kind === "system") && e.accelerator) shown.push(e.accelerator);
      });
    walk(built.model.menus);
    const canon = shown.map(canonicalAccelerator);
    expect(new Set(canon).size).toBe(canon.length);
    for (const a of shown) expect(keyOwners[a], a).toMatch(/^(menu|page)$/);
    expect(built.menuKeys.sort()).toEqual(shown.filter((a) => keyOwners[a] === "menu").map(canonicalAccelerator).sort());
  });

  it("leaves every menu-owned key to the menu once installed, and no page key to it", () => {
    const built = buildMenuModel({ ...linux, isJa: false, isDev: true }, { ...allCallbacks(), onDevtools: vi.fn() });
    setMenuOwnedKeys(built.menuKeys);
    try {
      for (const [accel, owner] of Object.entries(keyOwners)) {
        const e = pressOf(accel);
        expect(eventAccelerator(e), accel).toBe(canonicalAccelerator(accel));
        expect(menuOwnsKey(e), accel).toBe(owner === "menu");
      }
      // The page keeps the zoom keys the menu's accelerators do not cover.
      for (const e of [
        { ...key("Equal", { shift: true }), key: "+" },
        { ...key("NumpadAdd"), key: "+" },
        { ...key("NumpadSubtract"), key: "-" },
        { ...key("Digit0", { shift: true }), key: ")" },
      ]) {
        expect(menuOwnsKey(e)).toBe(false);
        expect(shortcutCommand(e, false)).not.toBeNull();
      }
    } finally {
      setMenuOwnedKeys([]);
    }
  });

  it("lets the page answer every key while no menu is installed", () => {
    setMenuOwnedKeys([]);
    expect(menuOwnsKey(key("KeyS"))).toBe(false);
    expect(shortcutCommand(key("KeyS"), false)).toBe("save");
  });
});
