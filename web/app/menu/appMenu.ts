// The native menu bar as plain data, built in one language from the frame's callbacks.
import { setAppMenu, type MenuBarModel, type MenuEntry, type SystemRole } from "../../bridge/menu";
import { textColorPalette } from "../../model/records";
import { canonicalAccelerator, ownerOf, setMenuOwnedKeys } from "./keyOwners";

export interface AppMenuOptions {
  isJa: boolean;
  appName: string;
  canSelfUpdate: boolean;
  isDev: boolean;
  /** The platform name reported by the os service; "macos" gets the application menu. */
  platform: string;
}

type Action = () => void;

/**
 * What the items call. An item whose callback is absent is left out of the bar (its feature is not
 * there yet); a menu left with nothing in it is left out too.
 */
export interface AppMenuCallbacks {
  onNew?: Action;
  onOpen?: Action;
  onSave?: Action;
  onSaveAs?: Action;
  onFind?: Action;
  onPastePlain?: Action;
  onPrint?: Action;
  onBold?: Action;
  onItalic?: Action;
  onUnderline?: Action;
  onStrike?: Action;
  onTcy?: Action;
  onColor?: (hex: string) => void;
  onColorCustom?: Action;
  onColorClear?: Action;
  onZoomIn?: Action;
  onZoomOut?: Action;
  onZoomReset?: Action;
  onQuit?: Action;
  onProjectSettings?: Action;
  onAbout?: Action;
  onCheckUpdates?: Action;
  onExportDraft?: Action;
  onImportDraft?: Action;
  onDevtools?: Action;
}

export interface BuiltMenu {
  model: MenuBarModel;
  /** Item id → what it calls. */
  actions: Map<string, Action>;
  /** Accelerators that the native menu answers itself (canonical spelling). */
  menuKeys: string[];
}

type Row =
  | { id: string; ja: string; en: string; accel?: string; run?: Action }
  | { system: SystemRole; ja?: string; en?: string; accel?: string }
  | "-";

/** Builds the bar for the given language and platform; pure. */
export function buildMenuModel(options: AppMenuOptions, cb: AppMenuCallbacks): BuiltMenu {
  const { isJa, appName, canSelfUpdate, isDev } = options;
  const mac = options.platform === "macos";
  const actions = new Map<string, Action>();
  const menuKeys: string[] = [];

  const entries = (rows: Row[]): MenuEntry[] => {
    const out: MenuEntry[] = [];
    for (const row of rows) {
      if (row === "-") {
        // No separator at the start, at the end or twice in a row.
        if (out.length > 0 && out[out.length - 1].kind !== "separator") out.push({ kind: "separator" });
        continue;
      }
      if ("system" in row) {
        const label = isJa ? row.ja : row.en;
        out.push({
          kind: "system",
          role: row.system,
          ...(label !== undefined ? { label } : {}),
          ...(row.accel ? { accelerator: row.accel } : {}),
        });
        continue;
      }
      if (!row.run) continue;
      actions.set(row.id, row.run);
      const entry: MenuEntry = { kind: "item", id: row.id, label: isJa ? row.ja : row.en };
      if (row.accel) {
        entry.accelerator = row.accel;
        entry.keyOwner = ownerOf(row.accel);
        if (entry.keyOwner === "menu") menuKeys.push(canonicalAccelerator(row.accel));
      }
      out.push(entry);
    }
    while (out.length > 0 && out[out.length - 1].kind === "separator") out.pop();
    return out;
  };
  const submenu = (ja: string, en: string, rows: Row[]) => ({
    kind: "submenu" as const,
    label: isJa ? ja : en,
    items: entries(rows),
  });

  const about: Row = { id: "about", ja: `${appName}について`, en: `About ${appName}`, run: cb.onAbout };
  const checkUpdates: Row = {
    id: "checkUpdates",
    ja: "アップデートを確認…",
    en: "Check for Updates…",
    run: canSelfUpdate ? cb.onCheckUpdates : undefined,
  };
  const quit: Row = { id: "quit", ja: `${appName}を終了する`, en: `Quit ${appName}`, accel: "CommandOrControl+Q", run: cb.onQuit };

  const menus = [];
  if (mac) {
    menus.push(
      submenu(appName, appName, [
        about,
        "-",
        ...(canSelfUpdate ? [checkUpdates, "-" as const] : []),
        { system: "services", ja: "サービス", en: "Services" },
        "-",
        { system: "hide", ja: `${appName}を隠す`, en: `Hide ${appName}` },
        { system: "hideOthers", ja: "ほかを隠す", en: "Hide Others" },
        { system: "showAll", ja: "すべてを表示", en: "Show All" },
        "-",
        quit,
      ]),
    );
  }
  menus.push(
    submenu("ファイル", "File", [
      { id: "new", ja: "新規プロジェクト", en: "New Project", accel: "CommandOrControl+N", run: cb.onNew },
      { id: "open", ja: "開く", en: "Open", accel: "CommandOrControl+O", run: cb.onOpen },
      "-",
      { id: "projectSettings", ja: "プロジェクト設定…", en: "Project Settings…", run: cb.onProjectSettings },
      ...(mac ? [] : [checkUpdates]),
      "-",
      { id: "save", ja: "保存", en: "Save", accel: "CommandOrControl+S", run: cb.onSave },
      { id: "saveAs", ja: "別名で保存", en: "Save As...", accel: "Shift+CommandOrControl+S", run: cb.onSaveAs },
      "-",
      { id: "exportDraft", ja: "現在の稿をエクスポート", en: "Export Current Draft…", run: cb.onExportDraft },
      { id: "importDraft", ja: "稿をインポート", en: "Import Draft…", run: cb.onImportDraft },
      "-",
      { id: "export", ja: "書き出し…", en: "Export…", accel: "CommandOrControl+E", run: cb.onPrint },
      "-",
      mac ? { system: "closeWindow" } : quit,
      ...(isDev
        ? [{ id: "devtools", ja: "Developer Tool", en: "Developer Tool", accel: "Alt+CommandOrControl+I", run: cb.onDevtools }]
        : []),
    ]),
    submenu("編集", "Edit", [
      { system: "undo", ja: "元に戻す", en: "Undo", accel: "CommandOrControl+Z" },
      { system: "redo", ja: "やり直す", en: "Redo", accel: "Shift+CommandOrControl+Z" },
      "-",
      { system: "cut", ja: "カット", en: "Cut", accel: "CommandOrControl+X" },
      { system: "copy", ja: "コピー", en: "Copy", accel: "CommandOrControl+C" },
      { system: "paste", ja: "貼り付け", en: "Paste", accel: "CommandOrControl+V" },
      { id: "pastePlain", ja: "平文で貼り付け", en: "Paste as Plain Text", accel: "CommandOrControl+Shift+V", run: cb.onPastePlain },
      "-",
      { id: "find", ja: "探す", en: "Find", accel: "CommandOrControl+F", run: cb.onFind },
      { system: "selectAll", ja: "すべてを選択", en: "Select All", accel: "CommandOrControl+A" },
    ]),
    submenu("書式", "Format", [
      { id: "bold", ja: "太字", en: "Bold", accel: "CommandOrControl+B", run: cb.onBold },
      { id: "italic", ja: "斜体", en: "Italic", accel: "CommandOrControl+I", run: cb.onItalic },
      { id: "underline", ja: "下線", en: "Underline", accel: "CommandOrControl+U", run: cb.onUnderline },
      { id: "strike", ja: "取り消し線", en: "Strikethrough", accel: "Shift+CommandOrControl+X", run: cb.onStrike },
      "-",
      { id: "tcy", ja: "縦中横", en: "Tate-chu-yoko", accel: "Shift+CommandOrControl+H", run: cb.onTcy },
    ]),
    submenu("表示", "View", [
      { id: "zoomIn", ja: "拡大", en: "Zoom In", accel: "CommandOrControl+Equal", run: cb.onZoomIn },
      { id: "zoomOut", ja: "縮小", en: "Zoom Out", accel: "CommandOrControl+Minus", run: cb.onZoomOut },
      { id: "zoomReset", ja: "実際のサイズ", en: "Actual Size", accel: "Alt+CommandOrControl+0", run: cb.onZoomReset },
    ]),
  );
  // The colour items go at the end of the Format menu, as a submenu.
  const format = menus[menus.length - 2];
  const onColor = cb.onColor;
  const colors = submenu("文字色", "Text Color", [
    ...textColorPalette.map((c) => ({ id: `color:${c.hex}`, ja: c.ja, en: c.en, run: onColor && (() => onColor(c.hex)) })),
    { id: "colorCustom", ja: "カスタム…", en: "Custom…", run: cb.onColorCustom },
    { id: "colorClear", ja: "標準の色に戻す", en: "Reset Color", run: cb.onColorClear },
  ]);
  if (colors.items.length > 0) format.items.push(colors);
  if (!mac) menus.push(submenu("ヘルプ", "Help", [about]));

  const model: MenuBarModel = { menus: menus.filter((m) => m.items.length > 0) };
  return { model, actions, menuKeys };
}

let activeActions = new Map<string, Action>();

/**
 * Builds the bar from scratch and installs it in place of the previous one; resolves once it is
 * installed. A failure leaves the previous bar, its items and its keys as they were.
 */
export async function buildAppMenu(options: AppMenuOptions, callbacks: AppMenuCallbacks): Promise<BuiltMenu> {
  const built = buildMenuModel(options, callbacks);
  await setAppMenu(built.model);
  activeActions = built.actions;
  setMenuOwnedKeys(built.menuKeys);
  return built;
}

/** Runs the item of the installed bar with this id; false when there is none. */
export function runMenuItem(id: string): boolean {
  const run = activeActions.get(id);
  if (!run) return false;
  run();
  return true;
}

/** Forgets the installed bar's items and keys (the frame went away). */
export function forgetAppMenu(): void {
  activeActions = new Map();
  setMenuOwnedKeys([]);
}
