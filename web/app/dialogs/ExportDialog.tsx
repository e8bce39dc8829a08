// The export dialog: PDF, Word or plain text, with the extra pages, the paper layout and the Word
// layout options with named templates. It exports nothing itself: its callbacks hand the choices
// to the frame.

import { type ReactNode, useEffect, useRef, useState } from "react";
import { FileText, FileType, FileCode, Settings } from "lucide-react";
import { useTranslate } from "../../store/translate";
import { pdfLayoutChoices, type PdfLayoutId } from "../../print/layouts";
import {
  type WordExportOptions,
  type WordExportTemplate,
  charMm,
  clampMargins,
  defaultWordExportOptions,
  deleteWordTemplate,
  loadLastWordOptions,
  loadWordTemplates,
  maxColumnChars,
  maxLineCount,
  renameWordTemplate,
  saveLastWordOptions,
  saveWordTemplate,
  saveWordTemplates,
  wordPageHeightMm,
  wordPageWidthMm,
} from "../../interchange/wordOptions";
import { useAppStore } from "../../store";
import { useImeGuard } from "./imeGuard";
import { buttonClass, buttonRowClass, fieldClass, growingBoxClass, overlayClass, titleStripClass } from "./looks";
import { Modal } from "./Modal";
import { NumericInput } from "./NumericInput";

export type ExportFormat = "pdf" | "word" | "txt";

export interface ExportDialogProps {
  onExportPdf: (layout: PdfLayoutId, includeCover: boolean, includeCast: boolean) => void;
  onExportWord: (options: WordExportOptions, includeCover: boolean, includeCast: boolean) => void;
  onExportTxt: () => void;
  onCancel: () => void;
  /** The project's cast sheet has at least one page. */
  hasCastSheet: boolean;
  /** Whether the Word and text tabs are offered. */
  wordAndTextAvailable?: boolean;
}

/** The room the text grid leaves for the margins: top + bottom and left + right, in millimetres. */
export function marginBudgets(o: WordExportOptions): { vertical: number; horizontal: number } {
  return {
    vertical: Math.max(0, Math.floor(wordPageHeightMm - o.columnChars * charMm)),
    horizontal: Math.max(0, Math.floor(wordPageWidthMm - o.lineCount * charMm)),
  };
}

const numberClass = "h-7 w-16 rounded border border-slate-300 px-1 text-right text-sm focus:border-slate-600 focus:outline-none";

function Group({ title, children }: { title: string; children: ReactNode }) {
  return (
    <fieldset className="mt-3 rounded border border-slate-300 px-3 pb-2 pt-1">
      <legend className="-mt-[0.7em] bg-white px-1 text-xs text-slate-600">{title}</legend>
      {children}
    </fieldset>
  );
}

function Check({ label, checked, disabled = false, onChange }: { label: string; checked: boolean; disabled?: boolean; onChange: (v: boolean) => void }) {
  return (
    <label className={`flex items-center gap-2 py-0.5 text-sm ${disabled ? "text-slate-400" : "text-slate-700"}`}>
      <input type="checkbox" checked={checked} disabled={disabled} onChange={(e) => onChange(e.target.checked)} />
      {label}
    </label>
  );
}

/** A small dialog over the export dialog with a name field. */
function NameSubDialog({
  heading,
  label,
  name,
  onName,
  note,
  onClose,
  onSubmit,
  canSubmit,
  buttons,
}: {
  heading: string;
  label?: string;
  name: string;
  onName: (v: string) => void;
  note: ReactNode;
  onClose: () => void;
  onSubmit: () => void;
  canSubmit: boolean;
  buttons: ReactNode;
}) {
  const guard = useImeGuard();
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  return (
    <div
      className={`${overlayClass} z-[55]`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div role="dialog" aria-modal="true" aria-label={heading} className="w-72 max-w-full rounded-lg bg-white p-4 shadow-xl" onMouseDown={(e) => e.stopPropagation()}>
        <div className="mb-2 text-sm font-bold text-slate-800">{heading}</div>
        {label ? <div className="mb-1 text-xs text-slate-600">{label}</div> : null}
        <input
          ref={field}
          className={fieldClass}
          value={name}
          placeholder={label ? undefined : "テンプレート名"}
          onChange={(e) => onName(e.target.value)}
          {...guard.composition}
          onKeyDown={(e) => {
            if (e.key !== "Enter" || guard.isImeKey(e)) return;
            e.preventDefault();
            if (canSubmit) onSubmit();
          }}
        />
        <div className="mt-1 min-h-[1rem] text-xs">{note}</div>
        <div className={`${buttonRowClass} mt-3`}>{buttons}</div>
      </div>
    </div>
  );
}

export function ExportDialog({ onExportPdf, onExportWord, onExportTxt, onCancel, hasCastSheet, wordAndTextAvailable = true }: ExportDialogProps) {
  const t = useTranslate();
  const lang = useAppStore((s) => s.lang);
  const [format, setFormat] = useState<ExportFormat>("pdf");
  const [layout, setLayout] = useState<PdfLayoutId>("b5");
  const [includeCover, setIncludeCover] = useState(true);
  const [includeCast, setIncludeCast] = useState(true);
  const [options, setOptionsState] = useState<WordExportOptions>(() => clampMargins(loadLastWordOptions()));
  const [templates, setTemplates] = useState<WordExportTemplate[]>(() => loadWordTemplates());
  const [chosen, setChosen] = useState("");
  const [sub, setSub] = useState<"save" | "settings" | null>(null);
  const [name, setName] = useState("");

  // The options shown are the ones stored, from the first showing on.
  useEffect(() => saveLastWordOptions(options), [options]);

  // Escape closes the sub-dialog first, then the dialog.
  const subRef = useRef(sub);
  subRef.current = sub;
  const cancelRef = useRef(onCancel);
  cancelRef.current = onCancel;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      if (subRef.current !== null) setSub(null);
      else cancelRef.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  const setNumber = (key: keyof WordExportOptions, value: number) => setOptionsState((o) => clampMargins({ ...o, [key]: value }));
  const setFlag = (key: keyof WordExportOptions, value: boolean) =>
    setOptionsState((o) => (key === "sceneCircle" && value ? { ...o, sceneCircle: true, headerScenes: false } : { ...o, [key]: value }));

  const chosenExists = templates.some((x) => x.name === chosen);
  const trimmed = name.trim();
  const storeTemplates = (list: WordExportTemplate[]) => {
    setTemplates(list);
    saveWordTemplates(list);
  };
  const saveTemplate = () => {
    const list = saveWordTemplate(templates, name, options, lang);
    if (!list) return;
    storeTemplates(list);
    setChosen(trimmed);
    setSub(null);
  };
  const nameTaken = trimmed !== "" && trimmed !== chosen && templates.some((x) => x.name === trimmed);
  const canRename = trimmed !== "" && !nameTaken;
  const renameTemplate = () => {
    if (!canRename) return;
    if (trimmed !== chosen) {
      const list = renameWordTemplate(templates, chosen, trimmed, lang);
      if (list) {
        storeTemplates(list);
        setChosen(trimmed);
      }
    }
    setSub(null);
  };

  const castChecked = includeCast && hasCastSheet;
  const budgets = marginBudgets(options);

  const exportNow = () => {
    if (format === "pdf") onExportPdf(layout, includeCover, castChecked);
    else if (format === "word") onExportWord(options, includeCover, castChecked);
    else onExportTxt();
  };

  const tabs: { id: ExportFormat; domId: string; label: string; icon: ReactNode }[] = [
    { id: "pdf", domId: "pdf-ex-type", label: "PDF", icon: <FileText className="h-[1em] w-[1em]" aria-hidden="true" /> },
    { id: "word", domId: "word-ex-type", label: "Word", icon: <FileType className="h-[1em] w-[1em]" aria-hidden="true" /> },
    { id: "txt", domId: "txt-ex-type", label: t("テキスト"), icon: <FileCode className="h-[1em] w-[1em]" aria-hidden="true" /> },
  ];
  const offered = wordAndTextAvailable ? tabs : tabs.filter((x) => x.id === "pdf");

  const number = (key: keyof WordExportOptions, min: number, max?: number) => (
    <NumericInput className={numberClass} value={options[key] as number} min={min} max={max} onChange={(v) => setNumber(key, v)} aria-label={key} />
  );

  return (
    <Modal onCancel={onCancel} noEscape ignoreBackdrop boxClassName={`w-[28rem] ${growingBoxClass}`} label={t("書き出し")}>
      <div className={`${titleStripClass} rounded-t-lg`}>{t("書き出し")}</div>
      <div className="px-4 pb-4 pt-3">
        <div className="flex justify-center gap-1" role="radiogroup">
          {offered.map((tab) => (
            <div key={tab.id}>
              <input
                type="radio"
                className="sr-only"
                name="fmt"
                id={tab.domId}
                checked={format === tab.id}
                onChange={() => setFormat(tab.id)}
              />
              <label
                htmlFor={tab.domId}
                className={`flex w-20 cursor-pointer items-center justify-center gap-1 rounded py-1 text-sm ${
                  format === tab.id ? "bg-slate-800 font-bold text-white" : "text-slate-600 hover:bg-slate-100"
                }`}
              >
                {tab.icon}
                {tab.label}
              </label>
            </div>
          ))}
        </div>

        {format !== "txt" ? (
          <div className="mt-3">
            <Check label={t("表紙を含める")} checked={includeCover} onChange={setIncludeCover} />
            <Check label={t("人物表を含める")} checked={castChecked} disabled={!hasCastSheet} onChange={setIncludeCast} />
          </div>
        ) : null}

        {format === "pdf" ? (
          <Group title={t("ページレイアウト")}>
            {pdfLayoutChoices.map((choice) => (
              <label key={choice.id} className="flex items-center gap-2 py-0.5 text-sm text-slate-700">
                <input type="radio" name="pdfLayout" value={choice.id} checked={layout === choice.id} onChange={() => setLayout(choice.id)} />
                {t(choice.label)}
              </label>
            ))}
          </Group>
        ) : null}

        {format === "word" ? (
          <>
            <div className="mt-3 flex items-center gap-2 text-sm text-slate-700">
              <span>{t("テンプレート")}</span>
              <select
                className="h-7 min-w-0 flex-1 rounded border border-slate-300 px-1 text-sm"
                value={chosenExists ? chosen : ""}
                onChange={(e) => {
                  const next = e.target.value;
                  const found = templates.find((x) => x.name === next);
                  // A template stored by an older build may lack keys: the defaults fill them.
                  if (found) setOptionsState(clampMargins({ ...defaultWordExportOptions, ...found.options }));
                  setChosen(next);
                }}
              >
                <option value="">{t("（デフォルト）")}</option>
                {templates.map((x) => (
                  <option key={x.name} value={x.name}>
                    {x.name}
                  </option>
                ))}
              </select>
              <button
                type="button"
                className="qrl-tip flex h-7 w-7 items-center justify-center rounded border border-slate-300 text-slate-600 hover:bg-slate-100 disabled:opacity-40"
                data-tip={t("テンプレートの設定（名前の変更・削除）")}
                aria-label={t("テンプレートの設定（名前の変更・削除）")}
                disabled={!chosenExists}
                onClick={() => {
                  setName(chosen);
                  setSub("settings");
                }}
              >
                <Settings className="h-4 w-4" aria-hidden="true" />
              </button>
            </div>

            <Group title={t("原稿レイアウト")}>
              <div className="flex items-center gap-2 py-0.5 text-sm text-slate-700">
                <span>{t("行数\u3000")}</span>
                {number("lineCount", 1, maxLineCount)}
                <span>{t("行 / ページ")}</span>
              </div>
              <div className="flex items-center gap-2 py-0.5 text-sm text-slate-700">
                <span>{t("文字数")}</span>
                {number("columnChars", 1, maxColumnChars)}
                <span>{t("字 / 行")}</span>
              </div>
            </Group>

            <Group title={t("余白（mm）")}>
              <div className="grid grid-cols-2 gap-x-4 gap-y-1 text-sm text-slate-700">
                <label className="flex items-center justify-between gap-2">
                  {t("上")}
                  {number("marginTop", 0, Math.max(0, budgets.vertical - options.marginBottom))}
                </label>
                <label className="flex items-center justify-between gap-2">
                  {t("下")}
                  {number("marginBottom", 0, Math.max(0, budgets.vertical - options.marginTop))}
                </label>
                <label className="flex items-center justify-between gap-2">
                  {t("左")}
                  {number("marginLeft", 0, Math.max(0, budgets.horizontal - options.marginRight))}
                </label>
                <label className="flex items-center justify-between gap-2">
                  {t("右")}
                  {number("marginRight", 0, Math.max(0, budgets.horizontal - options.marginLeft))}
                </label>
              </div>
              <p className="qrl-margin-note mt-1 text-xs text-slate-500">
                余白は行数・文字数が収まる範囲に自動制限されます
                <br />
                {t("※ 上下：計")}
                <b>{budgets.vertical}</b>mm{t("・左右：計")}
                <b>{budgets.horizontal}</b>mm まで
              </p>
            </Group>

            <Group title={t("字下げ")}>
              <div className="grid grid-cols-[4rem_1fr_1fr] items-center gap-x-2 gap-y-1 text-sm text-slate-700">
                <span />
                <span className="text-xs text-slate-500">{t("1行目")}</span>
                <span className="text-xs text-slate-500">{t("2行目以降")}</span>
                <span>{t("ト書き")}</span>
                {number("actionIndent1", 0)}
                {number("actionIndentRest", 0)}
                <span>{t("セリフ")}</span>
                {number("dialogIndent1", 0)}
                {number("dialogIndentRest", 0)}
                <span>{t("シーン")}</span>
                {number("sceneIndent1", 0)}
                {number("sceneIndentRest", 0)}
              </div>
            </Group>

            <Group title={t("ヘッダー・フッター設定")}>
              <Check label={t("シーン番号を「〇」に置き換える")} checked={options.sceneCircle} onChange={(v) => setFlag("sceneCircle", v)} />
              <Check label={t("フッターにページ番号を入れる")} checked={options.footerPageNumber} onChange={(v) => setFlag("footerPageNumber", v)} />
              <Check label={t("ヘッダーにタイトルを入れる")} checked={options.headerTitle} onChange={(v) => setFlag("headerTitle", v)} />
              <Check
                label={t("ヘッダーにシーン番号を入れる")}
                checked={options.headerScenes}
                disabled={options.sceneCircle}
                onChange={(v) => setFlag("headerScenes", v)}
              />
            </Group>
          </>
        ) : null}

        {format === "txt" ? (
          <div className="mt-3 space-y-1 text-sm text-slate-700">
            <p>{t("プレーンテキスト（レガシー形式）で書き出します。")}</p>
            <p>{t("シーン → 行頭が（◯ ● ■ □ △ ◇ ▲）")}</p>
            <p>{t("セリフ → 名前「セリフ」")}</p>
            <p className="text-xs text-slate-500">※ 装飾（太字・色・縦中横など）は保存されません。</p>
          </div>
        ) : null}

        <div className={`${buttonRowClass} mt-4`}>
          {format === "word" ? (
            <button
              type="button"
              className={`${buttonClass("secondary")} mr-auto`}
              onClick={() => {
                setName("");
                setSub("save");
              }}
            >
              {t("テンプレート保存")}
            </button>
          ) : null}
          <button type="button" className={buttonClass("secondary")} onClick={onCancel}>
            {t("キャンセル")}
          </button>
          <button type="button" className={buttonClass("primary")} onClick={exportNow}>
            {t("書き出す")}
          </button>
        </div>
      </div>

      {sub === "save" ? (
        <NameSubDialog
          heading="テンプレートを保存"
          name={name}
          onName={setName}
          note={trimmed !== "" && templates.some((x) => x.name === trimmed) ? <span className="text-amber-700">同名のテンプレートを上書きします。</span> : null}
          onClose={() => setSub(null)}
          onSubmit={saveTemplate}
          canSubmit={trimmed !== ""}
          buttons={
            <>
              <button type="button" className={buttonClass("secondary")} onClick={() => setSub(null)}>
                {t("キャンセル")}
              </button>
              <button type="button" className={buttonClass("primary")} disabled={trimmed === ""} onClick={saveTemplate}>
                保存
              </button>
            </>
          }
        />
      ) : null}

      {sub === "settings" ? (
        <NameSubDialog
          heading="テンプレートの設定"
          label="テンプレート名"
          name={name}
          onName={setName}
          note={nameTaken ? <span className="text-red-700">同じ名前のテンプレートが既にあります。</span> : null}
          onClose={() => setSub(null)}
          onSubmit={renameTemplate}
          canSubmit={canRename}
          buttons={
            <>
              <button
                type="button"
                className={`${buttonClass("destructive")} mr-auto`}
                onClick={() => {
                  storeTemplates(deleteWordTemplate(templates, chosen));
                  setChosen("");
                  setSub(null);
                }}
              >
                削除
              </button>
              <button type="button" className={buttonClass("secondary")} onClick={() => setSub(null)}>
                {t("キャンセル")}
              </button>
              <button type="button" className={buttonClass("primary")} disabled={!canRename} onClick={renameTemplate}>
                更新
              </button>
            </>
          }
        />
      ) : null}
    </Modal>
  );
}
