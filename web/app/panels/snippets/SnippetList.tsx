import { useState } from "react";
import { useAppStore } from "../../../store";
import { useTranslate } from "../../../store/translate";
import { maxSnippets, snippetShortcutLabel, type Snippet } from "../../../model/records";
import { formatShortcutLabel } from "../../frame/shortcutLabel";
import { LineTypeIcon, SettingsIcon } from "../../sidebar/icons";
import { headerButtonClass, SidebarSection } from "../../sidebar/SidebarSection";
import { SnippetEditorDialog } from "./SnippetEditorDialog";
import { SnippetOrderDialog } from "./SnippetOrderDialog";
import { SnippetTitle } from "./SnippetTitle";

export interface SnippetListProps {
  onRun: (snippet: Snippet) => void;
  collapsed?: boolean;
  onToggleCollapsed?: () => void;
  style?: React.CSSProperties;
  sectionRef?: React.Ref<HTMLElement>;
}

/** The snippets pane: up to ten pieces of script, inserted by a click or by their shortcut. */
export function SnippetList({ onRun, collapsed, onToggleCollapsed, style, sectionRef }: SnippetListProps) {
  const t = useTranslate();
  const snippets = useAppStore((s) => s.snippets);
  const addSnippet = useAppStore((s) => s.addSnippet);
  const updateSnippet = useAppStore((s) => s.updateSnippet);
  const removeSnippet = useAppStore((s) => s.removeSnippet);
  const reorderSnippets = useAppStore((s) => s.reorderSnippets);
  const [ownCollapsed, setOwnCollapsed] = useState(false);
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<Snippet | null>(null);
  const [ordering, setOrdering] = useState(false);
  const full = snippets.length >= maxSnippets;
  const addTip = full ? t("定型文は最大{n}個までです", { n: maxSnippets }) : t("定型文を追加");

  const actions = (
    <>
      {snippets.length > 1 && (
        <button type="button" className={headerButtonClass} data-tip={t("並びを編集")} aria-label={t("並びを編集")} onClick={() => setOrdering(true)}>
          <SettingsIcon />
        </button>
      )}
      <button
        type="button"
        className={`${headerButtonClass} ${full ? "cursor-default opacity-40" : ""}`}
        data-tip={addTip}
        aria-label={addTip}
        aria-disabled={full}
        onClick={() => {
          if (!full) setAdding(true);
        }}
      >
        ＋
      </button>
    </>
  );

  return (
    <>
      <SidebarSection
        title={t("定型文")}
        collapsed={collapsed ?? ownCollapsed}
        onToggle={onToggleCollapsed ?? (() => setOwnCollapsed((c) => !c))}
        actions={actions}
        style={style}
        sectionRef={sectionRef}
      >
        {snippets.length === 0 ? (
          <p className="px-3 py-2 text-xs text-slate-600">{t("定型文の登録なし")}</p>
        ) : (
          <ul>
            {snippets.map((s, i) => {
              const shortcut = snippetShortcutLabel(i);
              return (
                <li key={s.id} className="group flex items-center pr-1" data-qrl-snippet-row="">
                  <button
                    type="button"
                    className={`${shortcut ? "qrl-tip" : ""} flex h-[46px] min-w-0 flex-1 cursor-pointer items-center gap-2 px-3 hover:bg-slate-200`}
                    data-tip={shortcut}
                    aria-label={shortcut ? `${s.label.trim() || s.text} (${formatShortcutLabel(shortcut)})` : undefined}
                    onClick={() => onRun(s)}
                  >
                    <LineTypeIcon type={s.type} className="shrink-0 text-slate-700" />
                    <SnippetTitle snippet={s} />
                  </button>
                  <button
                    type="button"
                    className="h-6 w-6 shrink-0 cursor-pointer rounded text-slate-600 opacity-0 hover:bg-slate-200 focus:opacity-100 group-hover:opacity-100"
                    title={t("定型文を編集")}
                    onClick={() => setEditing(s)}
                  >
                    ⋮
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </SidebarSection>
      {adding && <SnippetEditorDialog onSave={addSnippet} onClose={() => setAdding(false)} />}
      {editing && (
        <SnippetEditorDialog
          snippet={editing}
          onSave={(fields) => updateSnippet(editing.id, fields)}
          onDelete={() => removeSnippet(editing.id)}
          onClose={() => setEditing(null)}
        />
      )}
      {ordering && (
        <SnippetOrderDialog
          snippets={snippets}
          onSave={(ids) => {
            reorderSnippets(ids);
            setOrdering(false);
          }}
          onCancel={() => setOrdering(false)}
        />
      )}
    </>
  );
}
