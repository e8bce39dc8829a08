import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { DraftSwitcher } from "../frame/DraftSwitcher";
import type { BlockType } from "../../model/body";
import { textColorPalette } from "../../model/records";
import type { EditorContext } from "../../editor/editorContext";
import { useTranslate } from "../../store/translate";
import { useAppStore } from "../../store";
import type { FormatMark } from "../../model/body";
import { ActionIcon, DialogueIcon, ProjectSettingsIcon, SceneIcon, type IconProps } from "./icons";

/** The window event that opens the colour menu (the native menu's custom-colour item sends it). */
export const openColorMenuEvent = "qrl-open-color-menu";

export interface EditorToolbarProps {
  ctx: EditorContext;
  title: string;
  coverMode: boolean;
  tableMode: boolean;
  onSetTitle(text: string): void;
  onToggleDecoration(kind: FormatMark): void;
  onSetLineType(type: BlockType): void;
  onSetColor(color: string): void;
  onClearColor(): void;
  onRuby(): void;
  /** Absent while there is no project settings dialog to open: the button is then not offered. */
  onOpenProjectSettings?: () => void;
}

export const formatButtons: ReadonlyArray<{ kind: FormatMark; label: string; style: string; tip: string }> = [
  { kind: "bold", label: "B", style: "font-bold", tip: "太字 (⌘B)" },
  { kind: "italic", label: "I", style: "italic", tip: "斜体 (⌘I)" },
  { kind: "underline", label: "U", style: "underline", tip: "下線 (⌘U)" },
  { kind: "strike", label: "S", style: "line-through", tip: "打ち消し線 (⇧⌘X)" },
];

export const lineTypeButtons: ReadonlyArray<{
  type: BlockType;
  Icon: (p: IconProps) => ReactNode;
  label: string;
  tip: string;
}> = [
  { type: "action", Icon: ActionIcon, label: "ト書き", tip: "⌘J" },
  { type: "dialog", Icon: DialogueIcon, label: "セリフ", tip: "⌘K" },
  { type: "scene", Icon: SceneIcon, label: "シーン", tip: "⌘L" },
];

const buttonBase =
  "qrl-tip inline-flex h-7 min-w-7 shrink-0 cursor-pointer items-center justify-center gap-1 rounded px-2 text-sm transition-colors";

/** A toolbar button's classes: dark when active, slate text with a hover tint otherwise. */
export function toolbarButtonClass(active: boolean): string {
  return `${buttonBase} ${active ? "bg-slate-700 text-white" : "text-slate-700 hover:bg-slate-200"}`;
}

// Keeps the editor's focus and selection when a formatting control is pressed.
const keepFocus = (e: MouseEvent) => e.preventDefault();

/** The bar across the top of the window: settings, title, line types, formatting, colour and ruby. */
export function EditorToolbar(props: EditorToolbarProps) {
  const t = useTranslate();
  const settings = props.onOpenProjectSettings ? (
    <button
      type="button"
      className={`qrl-open-project-settings ${toolbarButtonClass(false)}`}
      data-tip={t("プロジェクト設定")}
      aria-label={t("プロジェクト設定")}
      onClick={props.onOpenProjectSettings}
    >
      <ProjectSettingsIcon width="1em" height="1em" />
    </button>
  ) : null;

  if (props.tableMode) {
    return (
      <div className="qrl-command-palette flex shrink-0 items-center gap-2 border-b border-slate-300 bg-slate-100 px-2 py-1.5">
        {settings}
        <span className="text-sm text-slate-600">{t("人物表")}</span>
      </div>
    );
  }
  if (props.coverMode) {
    return (
      <div className="qrl-command-palette flex shrink-0 items-center gap-2 border-b border-slate-300 bg-slate-100 px-2 py-1.5">
        {settings}
        <span className="text-sm text-slate-600">{t("表紙")}</span>
        <div className="ml-auto">
          <FormatGroup {...props} />
        </div>
      </div>
    );
  }
  return (
    <div className="qrl-command-palette flex shrink-0 items-center gap-2 border-b border-slate-300 bg-slate-100 px-2 py-1.5">
      {settings}
      <DraftSwitcher />
      <div className="flex min-w-0 flex-1 items-center gap-2">
        <input
          type="text"
          className="qrl-title-field w-full min-w-0 max-w-80 rounded border border-transparent bg-transparent px-2 py-0.5 text-sm font-medium text-slate-800 placeholder:font-normal placeholder:text-slate-400 hover:border-slate-300 focus:border-slate-400 focus:bg-white focus:outline-none"
          placeholder={t("作品タイトル")}
          aria-label={t("作品タイトル")}
          value={props.title}
          onChange={(e) => props.onSetTitle(e.target.value)}
        />
      </div>
      <div className="flex shrink-0 items-center gap-1">
        {lineTypeButtons.map(({ type, Icon, label, tip }) => (
          <button
            key={type}
            type="button"
            className={toolbarButtonClass(props.ctx.lineType === type)}
            data-tip={tip}
            aria-pressed={props.ctx.lineType === type}
            onMouseDown={keepFocus}
            onClick={() => props.onSetLineType(type)}
          >
            <Icon width="1em" height="1em" />
            <span>{t(label)}</span>
          </button>
        ))}
      </div>
      <div className="flex min-w-0 flex-1 items-center justify-end">
        <FormatGroup {...props} />
      </div>
    </div>
  );
}

/** The four marks, the colour menu and the ruby button. */
function FormatGroup({ ctx, onToggleDecoration, onSetColor, onClearColor, onRuby }: EditorToolbarProps) {
  const t = useTranslate();
  return (
    <div className="flex items-center gap-1">
      {formatButtons.map(({ kind, label, style, tip }) => (
        <button
          key={kind}
          type="button"
          className={toolbarButtonClass(ctx.marks[kind])}
          data-tip={t(tip)}
          aria-label={t(tip)}
          aria-pressed={ctx.marks[kind]}
          onMouseDown={keepFocus}
          onClick={() => onToggleDecoration(kind)}
        >
          <span className={style}>{label}</span>
        </button>
      ))}
      <ColorMenu color={ctx.color} onSetColor={onSetColor} onClearColor={onClearColor} />
      <button
        type="button"
        className={`${toolbarButtonClass(ctx.ruby !== null)} qrl-ruby-button disabled:cursor-default disabled:opacity-40`}
        data-tip={t("ルビ")}
        aria-label={t("ルビ")}
        disabled={!ctx.hasSelection}
        onMouseDown={keepFocus}
        onClick={onRuby}
      >
        <ruby className="leading-none">
          字<rt className="text-[0.5em]">じ</rt>
        </ruby>
      </button>
    </div>
  );
}

function ColorMenu({
  color,
  onSetColor,
  onClearColor,
}: {
  color: string | null;
  onSetColor(color: string): void;
  onClearColor(): void;
}) {
  const t = useTranslate();
  const isJa = useAppStore((s) => s.isJa);
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onOpen = () => setOpen(true);
    window.addEventListener(openColorMenuEvent, onOpen);
    return () => window.removeEventListener(openColorMenuEvent, onOpen);
  }, []);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: Event) => {
      const target = e.target as Node | null;
      if (target && (button.current?.contains(target) || menu.current?.contains(target))) return;
      setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  const choose = (hex: string) => {
    onSetColor(hex);
    setOpen(false);
  };

  return (
    <div className="relative">
      <button
        ref={button}
        type="button"
        className={`${toolbarButtonClass(open)} qrl-color-button`}
        data-tip={t("文字色を変える")}
        aria-label={t("文字色を変える")}
        aria-expanded={open}
        onMouseDown={keepFocus}
        onClick={() => setOpen((o) => !o)}
      >
        <span>A</span>
        <span className="inline-block h-4 w-1 border border-slate-300" style={{ background: color ?? "#000000" }} />
      </button>
      {open ? (
        <div
          ref={menu}
          role="menu"
          className="qrl-color-menu absolute right-0 top-full z-40 mt-1 w-32 rounded border border-slate-300 bg-white py-1 text-sm text-slate-700 shadow-lg"
          onMouseDown={keepFocus}
        >
          {textColorPalette.map((c) => (
            <button
              key={c.hex}
              type="button"
              role="menuitem"
              data-color={c.hex}
              className="flex w-full cursor-pointer items-center gap-2 px-3 py-1 text-left hover:bg-slate-100"
              onClick={() => choose(c.hex)}
            >
              <span className="inline-block h-3.5 w-3.5 rounded-sm" style={{ background: c.hex }} />
              {isJa ? c.ja : c.en}
            </button>
          ))}
          <div className="my-1 h-px bg-slate-200" />
          <label className="relative flex w-full cursor-pointer items-center px-3 py-1 hover:bg-slate-100">
            {t("カスタム…")}
            <input
              type="color"
              className="absolute inset-0 h-full w-full cursor-pointer opacity-0"
              defaultValue={color ?? "#000000"}
              // The platform's picker opens from this press; the menu's own mouse-down guard must not cancel it.
              onMouseDown={(e) => e.stopPropagation()}
              onChange={(e) => choose(e.target.value)}
            />
          </label>
          <button
            type="button"
            role="menuitem"
            className="w-full cursor-pointer px-3 py-1 text-left hover:bg-slate-100"
            onClick={() => {
              onClearColor();
              setOpen(false);
            }}
          >
            {t("標準の色に戻す")}
          </button>
        </div>
      ) : null}
    </div>
  );
}
