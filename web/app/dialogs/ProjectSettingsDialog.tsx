// The project's title and author and its drafts: switch, add (copying chosen parts of a draft),
// rename, delete, export and import. Every change goes straight to the store.

import { useEffect, useRef, useState } from "react";
import { type Draft, type DraftCopyOptions, nextDraftName } from "../../model/project";
import { useAppStore } from "../../store";
import { useTranslate } from "../../store/translate";
import { formatDraftTime } from "../frame/formatDraftTime";
import { ConfirmDialog } from "./ConfirmDialog";
import { useImeGuard } from "./imeGuard";
import { Modal } from "./Modal";
import { buttonClass, buttonRowClass, growingBoxClass } from "./looks";

export interface ProjectSettingsDialogProps {
  onClose: () => void;
  onExportDraft: (id: string) => void;
  onImportDraft: () => void;
}

/** What the writer ticked; the manuscript decides what the other boxes mean. */
export type CopyChoices = DraftCopyOptions;

/** The parts a new draft takes: the characters always go with the manuscript, the cast sheet never without it. */
export function effectiveCopyOptions(c: CopyChoices): DraftCopyOptions {
  return { body: c.body, chars: c.body || c.chars, cover: c.cover, castSheet: c.body && c.castSheet };
}

const inputClass = "w-full rounded border border-slate-300 px-2 py-1 text-sm text-slate-800 focus:border-slate-500 focus:outline-none";
const labelClass = "mb-1 block text-xs font-bold text-slate-600";

function NameEditor({ draft, onDone }: { draft: Draft; onDone: (name: string | null) => void }) {
  const [value, setValue] = useState(draft.name);
  const ime = useImeGuard();
  // Enter and Escape end the edit before the field goes; a blur that follows must not act again.
  const finished = useRef(false);
  const finish = (name: string | null) => {
    if (finished.current) return;
    finished.current = true;
    onDone(name);
  };
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, []);
  useEffect(() => {
    // Escape abandons the edit; the dialog's own Escape waits while a name is being edited.
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") finish(null);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  });
  return (
    <input
      ref={input}
      className={`${inputClass} min-w-0 flex-1`}
      value={value}
      data-draft-rename={draft.id}
      onChange={(e) => setValue(e.target.value)}
      {...ime.composition}
      onKeyDown={(e) => {
        if (e.key === "Enter" && !ime.isImeKey(e)) {
          e.preventDefault();
          finish(value);
        }
      }}
      onBlur={() => finish(value)}
    />
  );
}

function DraftRow({
  draft,
  active,
  single,
  editing,
  onSwitch,
  onExport,
  onRename,
  onRenamed,
  onDelete,
}: {
  draft: Draft;
  active: boolean;
  single: boolean;
  editing: boolean;
  onSwitch: () => void;
  onExport: () => void;
  onRename: () => void;
  onRenamed: (name: string | null) => void;
  onDelete: () => void;
}) {
  const t = useTranslate();
  const small = "shrink-0 cursor-pointer rounded px-2 py-1 text-xs text-slate-600 hover:bg-slate-200 disabled:cursor-default disabled:opacity-40 disabled:hover:bg-transparent";
  return (
    <li className={`flex items-center gap-1 rounded px-1 py-1 ${active ? "bg-slate-100" : ""}`} data-draft-row={draft.id}>
      {editing ? (
        <NameEditor draft={draft} onDone={onRenamed} />
      ) : (
        <button
          type="button"
          className="qrl-tip min-w-0 flex-1 cursor-pointer rounded px-1 text-left hover:bg-slate-200"
          data-tip={t("この稿に切り替え")}
          onClick={onSwitch}
        >
          <div className="flex items-center gap-1">
            <span className={`truncate text-sm text-slate-800 ${active ? "font-bold" : ""}`}>{draft.name}</span>
            {active && <span className="shrink-0 rounded bg-slate-600 px-1 text-[0.6rem] text-white">{t("編集中")}</span>}
          </div>
          <div className="text-[0.65rem] text-slate-500">
            作成 {formatDraftTime(draft.created)}／更新 {formatDraftTime(draft.updated)}
          </div>
        </button>
      )}
      <button type="button" className={`qrl-tip ${small}`} data-tip={t("この稿を書き出す（.qrldraft）")} onClick={onExport}>
        {t("書き出し")}
      </button>
      <button type="button" className={`qrl-tip ${small}`} data-tip={t("名前を変更")} onClick={onRename}>
        {t("名前変更")}
      </button>
      <button
        type="button"
        className={`qrl-tip ${small} text-red-700`}
        data-tip={t("この稿を削除")}
        disabled={single}
        onClick={onDelete}
      >
        {t("削除")}
      </button>
    </li>
  );
}

export function ProjectSettingsDialog({ onClose, onExportDraft, onImportDraft }: ProjectSettingsDialogProps) {
  const t = useTranslate();
  const title = useAppStore((s) => s.title ?? "");
  const author = useAppStore((s) => s.author ?? "");
  const drafts = useAppStore((s) => s.drafts);
  const activeId = useAppStore((s) => s.activeId);
  const store = useAppStore.getState;

  const [screen, setScreen] = useState<"list" | "create">("list");
  const [editingId, setEditingId] = useState<string | null>(null);
  const [newName, setNewName] = useState("");
  const [sourceId, setSourceId] = useState(activeId);
  const [choices, setChoices] = useState<CopyChoices>({ body: true, chars: true, cover: true, castSheet: true });
  const [deleting, setDeleting] = useState<{ id: string; name: string } | null>(null);
  const ime = useImeGuard();

  // Escape steps back one layer: the create screen, then a name edit (its field handles it), then the dialog.
  const escape = useRef(() => {});
  escape.current = () => {
    if (screen === "create") setScreen("list");
    else if (editingId === null) onClose();
  };
  useEffect(() => {
    if (deleting) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") escape.current();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [deleting]);

  const create = () => {
    const name = newName.trim() === "" ? nextDraftName(drafts) : newName.trim();
    store().addDraft(name, effectiveCopyOptions(choices), sourceId);
    onClose();
  };

  const effective = effectiveCopyOptions(choices);
  const box = (key: keyof CopyChoices, label: string, disabled: boolean) => (
    <label className={`flex items-center gap-2 text-sm ${disabled ? "text-slate-400" : "text-slate-700"}`}>
      <input
        type="checkbox"
        data-copy={key}
        checked={effective[key]}
        disabled={disabled}
        onChange={(e) => setChoices({ ...choices, [key]: e.target.checked })}
      />
      {label}
    </label>
  );

  return (
    <Modal onCancel={onClose} noEscape suspended={deleting !== null} boxClassName={`w-[28rem] p-5 ${growingBoxClass}`} label={t("プロジェクト設定")}>
      <div className="qrl-project-settings">
        <h2 className="mb-4 text-base font-bold text-slate-800">{t("プロジェクト設定")}</h2>
        {screen === "list" ? (
          <>
            <label className={labelClass}>
              {t("作品タイトル")}
              <input
                className={`${inputClass} mt-1 font-normal`}
                placeholder={t("作品タイトル")}
                value={title}
                data-field="title"
                onChange={(e) => store().setTitle(e.target.value)}
              />
            </label>
            <label className={`${labelClass} mt-3`}>
              {t("作成者")}
              <input
                className={`${inputClass} mt-1 font-normal`}
                placeholder={t("作成者")}
                value={author}
                data-field="author"
                onChange={(e) => store().setAuthor(e.target.value)}
              />
            </label>
            <div className="mt-4 flex items-center gap-2">
              <span className="text-xs font-bold text-slate-600">{t("稿")}</span>
              <span className="flex-1" />
              <button
                type="button"
                className="qrl-tip cursor-pointer rounded px-2 py-1 text-xs text-slate-600 hover:bg-slate-100"
                data-tip="稿（.qrldraft）を読み込みプロジェクトに追加"
                onClick={onImportDraft}
              >
                {t("稿をインポート")}
              </button>
              <button
                type="button"
                className="cursor-pointer rounded bg-slate-700 px-2 py-1 text-xs text-white hover:bg-slate-800"
                data-action="add-draft"
                onClick={() => {
                  setNewName(nextDraftName(drafts));
                  setSourceId(activeId);
                  setChoices({ body: true, chars: true, cover: true, castSheet: true });
                  setScreen("create");
                }}
              >
                {t("＋ 稿を追加")}
              </button>
            </div>
            <ul className="mt-2">
              {drafts.map((d) => (
                <DraftRow
                  key={d.id}
                  draft={d}
                  active={d.id === activeId}
                  single={drafts.length <= 1}
                  editing={editingId === d.id}
                  onSwitch={() => {
                    store().switchDraft(d.id);
                    onClose();
                  }}
                  onExport={() => onExportDraft(d.id)}
                  onRename={() => setEditingId(d.id)}
                  onRenamed={(name) => {
                    if (name !== null && name.trim() !== "") store().renameDraft(d.id, name);
                    setEditingId(null);
                  }}
                  onDelete={() => setDeleting({ id: d.id, name: d.name })}
                />
              ))}
            </ul>
            <div className={`${buttonRowClass} mt-4`}>
              <button type="button" className={buttonClass("secondary")} onClick={onClose}>
                {t("閉じる")}
              </button>
            </div>
          </>
        ) : (
          <>
            <label className={labelClass}>
              {t("稿の名前")}
              <input
                autoFocus
                className={`${inputClass} mt-1 font-normal`}
                value={newName}
                data-field="draft-name"
                onChange={(e) => setNewName(e.target.value)}
                {...ime.composition}
                onKeyDown={(e) => {
                  if (e.key === "Enter" && !ime.isImeKey(e)) {
                    e.preventDefault();
                    create();
                  }
                }}
              />
            </label>
            <label className={`${labelClass} mt-3`}>
              {t("引き継ぎ元の稿")}
              <select
                className={`${inputClass} mt-1 font-normal`}
                value={sourceId}
                data-field="source"
                onChange={(e) => setSourceId(e.target.value)}
              >
                {drafts.map((d) => (
                  <option key={d.id} value={d.id}>
                    {d.name}
                    {d.id === activeId ? t("（編集中）") : ""}
                  </option>
                ))}
              </select>
            </label>
            <fieldset className="mt-3 rounded border border-slate-300 px-3 pb-2 pt-1">
              <legend className="px-1 text-xs font-bold text-slate-600">{t("引き継ぐ内容")}</legend>
              {box("body", t("本文を引き継ぐ"), false)}
              {box("chars", t("人物を引き継ぐ"), choices.body)}
              {box("cover", t("表紙を引き継ぐ"), false)}
              {box("castSheet", t("人物表を引き継ぐ"), !choices.body)}
            </fieldset>
            <div className={`${buttonRowClass} mt-4`}>
              <button type="button" className={buttonClass("secondary")} onClick={() => setScreen("list")}>
                {t("戻る")}
              </button>
              <button type="button" className={buttonClass("primary")} data-action="create-draft" onClick={create}>
                {t("作成")}
              </button>
            </div>
          </>
        )}
      </div>
      {deleting && (
        <ConfirmDialog
          message={t("稿「{n}」を削除しますか？\nこの稿の本文・人物・表紙・人物表は失われます。", { n: deleting.name })}
          confirmLabel={t("削除")}
          cancelLabel={t("キャンセル")}
          onConfirm={() => {
            store().deleteDraft(deleting.id);
            setDeleting(null);
          }}
          onCancel={() => setDeleting(null)}
        />
      )}
    </Modal>
  );
}
