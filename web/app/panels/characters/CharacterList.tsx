import { useEffect, useMemo, useState } from "react";
import { useAppStore } from "../../../store";
import { useTranslate } from "../../../store/translate";
import { readCharacterSort, writeCharacterSort, type CharacterSort } from "../../../store/settings";
import { allSuffixes, castDisplayName } from "../../../model/records";
import { characterCounts, highlightColor, sortCharacters } from "../../../manuscript/derived";
import { useImeGuard } from "../../dialogs/imeGuard";
import { CharactersIcon, SettingsIcon, SortAscendingIcon, SortDescendingIcon } from "../../sidebar/icons";
import { headerButtonClass, SidebarSection } from "../../sidebar/SidebarSection";
import { CharacterOrderDialog } from "./CharacterOrderDialog";
import { CharacterSettingsDialog } from "./CharacterSettingsDialog";
import { useDebouncedText } from "./useDebouncedText";

export interface CharacterListProps {
  onRenameCharacter: (oldName: string, next: string) => void;
  markedNames?: ReadonlySet<string>;
  markLabel?: string;
  highlightable?: boolean;
  onPick?: (name: string) => void;
  pickedName?: string | null;
  pickTip?: (name: string) => string;
  collapsed?: boolean;
  onToggleCollapsed?: () => void;
  style?: React.CSSProperties;
  sectionRef?: React.Ref<HTMLElement>;
}

/** How long the list waits after the last keystroke before counting again. */
export const characterListDelay = 800;

const rowButton = "flex min-w-0 flex-1 cursor-pointer items-center gap-2 border-l-2 py-1 pl-2 text-left hover:bg-slate-200";

/** The characters pane: speakers and cast with their counts, sorted as chosen; highlight, pick or mark rows. */
export function CharacterList({
  onRenameCharacter,
  markedNames,
  markLabel = "済",
  highlightable = true,
  onPick,
  pickedName,
  pickTip,
  collapsed,
  onToggleCollapsed,
  style,
  sectionRef,
}: CharacterListProps) {
  const t = useTranslate();
  const text = useDebouncedText(characterListDelay);
  const cast = useAppStore((s) => s.cast);
  const suffixes = useAppStore((s) => s.characterSuffixes);
  const order = useAppStore((s) => s.characterOrder);
  const highlighted = useAppStore((s) => s.highlightedCharacters);
  const toggleHighlight = useAppStore((s) => s.toggleHighlightCharacter);
  const addCharacter = useAppStore((s) => s.addCharacter);
  const setCharacterOrder = useAppStore((s) => s.setCharacterOrder);

  const [sort, setSort] = useState<CharacterSort>(() => readCharacterSort());
  useEffect(() => writeCharacterSort(sort), [sort]);
  const [ownCollapsed, setOwnCollapsed] = useState(false);
  const isCollapsed = collapsed ?? ownCollapsed;
  const toggle = onToggleCollapsed ?? (() => setOwnCollapsed((c) => !c));
  const [adding, setAdding] = useState(false);
  const [draft, setDraft] = useState("");
  const [settingsFor, setSettingsFor] = useState<string | null>(null);
  const [ordering, setOrdering] = useState(false);
  const ime = useImeGuard();

  const castNames = useMemo(() => cast.map(castDisplayName), [cast]);
  const rows = useMemo(
    () => sortCharacters(characterCounts(text, castNames, allSuffixes(suffixes)), sort, order),
    [text, castNames, suffixes, sort, order],
  );

  const closeAdd = (commit: boolean) => {
    if (commit && draft.trim() !== "") addCharacter(draft);
    setDraft("");
    setAdding(false);
  };

  const actions = (
    <>
      <select
        className="h-6 appearance-none rounded border border-slate-300 bg-white px-1 text-xs text-slate-600 focus:border-slate-500 focus:outline-none"
        title="並び順"
        value={sort.mode}
        onChange={(e) => setSort({ ...sort, mode: e.target.value as CharacterSort["mode"] })}
      >
        <option value="registration">{t("登録順")}</option>
        <option value="count">{t("回数順")}</option>
        <option value="custom">{t("カスタム")}</option>
      </select>
      {sort.mode === "custom" ? (
        <button type="button" className={headerButtonClass} data-tip={t("並びを編集")} aria-label={t("並びを編集")} onClick={() => setOrdering(true)}>
          <SettingsIcon />
        </button>
      ) : (
        <button
          type="button"
          className={headerButtonClass}
          title={sort.dir === "asc" ? t("昇順") : t("降順")}
          onClick={() => setSort({ ...sort, dir: sort.dir === "asc" ? "desc" : "asc" })}
        >
          {sort.dir === "asc" ? <SortAscendingIcon /> : <SortDescendingIcon />}
        </button>
      )}
      <button type="button" className={headerButtonClass} data-tip={t("人物を追加")} aria-label={t("人物を追加")} onClick={() => setAdding((a) => !a)}>
        ＋
      </button>
    </>
  );

  return (
    <>
      <SidebarSection
        title={t("人物")}
        icon={<CharactersIcon />}
        collapsed={isCollapsed}
        onToggle={toggle}
        actions={actions}
        style={style}
        sectionRef={sectionRef}
      >
        {adding && (
          <div className="px-2 py-1">
            <input
              autoFocus
              className="h-7 w-full rounded border border-slate-300 bg-white px-2 text-sm focus:border-slate-500 focus:outline-none"
              placeholder="人物名を入力"
              value={draft}
              onChange={(e) => setDraft(e.target.value)}
              {...ime.composition}
              onKeyDown={(e) => {
                if (e.key === "Enter" && !ime.isImeKey(e)) {
                  e.preventDefault();
                  closeAdd(true);
                } else if (e.key === "Escape") {
                  e.preventDefault();
                  closeAdd(false);
                }
              }}
              onBlur={() => closeAdd(true)}
            />
          </div>
        )}
        {rows.length === 0 ? (
          <p className="px-3 py-2 text-xs text-slate-600">{t("人物の登録なし")}</p>
        ) : (
          <ul data-qrl-character-list="">
            {rows.map(({ name, count }) => {
              const hi = highlighted.indexOf(name);
              const marked = markedNames?.has(name) ?? false;
              const content = (
                <>
                  {highlightable ? (
                    <span
                      className="h-2.5 w-2.5 shrink-0 rounded-full border border-slate-300"
                      style={hi >= 0 ? { background: highlightColor(hi) } : undefined}
                      aria-hidden="true"
                    />
                  ) : (
                    <span
                      className={`flex h-4 w-4 shrink-0 items-center justify-center rounded-full text-[10px] ${
                        marked ? "bg-slate-700 text-white" : "border border-slate-300 text-transparent"
                      }`}
                      aria-hidden="true"
                    >
                      ✓
                    </span>
                  )}
                  <span
                    className={`min-w-0 truncate ${
                      highlightable ? (hi >= 0 ? "font-medium" : "") : marked ? "font-medium text-slate-800" : "text-slate-600"
                    }`}
                  >
                    {name}
                  </span>
                  {sort.mode === "count" && <span className="ml-auto pr-1 text-xs tabular-nums text-slate-600">{count}</span>}
                  {marked && <span className={`${sort.mode === "count" ? "" : "ml-auto"} pr-1 text-[10px] text-slate-600`}>{markLabel}</span>}
                </>
              );
              const picked = onPick !== undefined && pickedName === name;
              return (
                <li key={name} className="group flex items-center pr-1" data-name={name}>
                  {onPick ? (
                    <button
                      type="button"
                      className={`qrl-tip ${rowButton} ${picked ? "border-sky-500 bg-slate-200 font-semibold" : "border-transparent"}`}
                      aria-pressed={picked}
                      data-tip={pickTip ? pickTip(name) : name}
                      onClick={() => onPick(name)}
                    >
                      {content}
                    </button>
                  ) : highlightable ? (
                    <button
                      type="button"
                      className={`qrl-tip ${rowButton} border-transparent`}
                      aria-pressed={hi >= 0}
                      data-tip={t("「{n}」をハイライト", { n: name })}
                      onClick={() => toggleHighlight(name)}
                    >
                      {content}
                    </button>
                  ) : (
                    <div className="flex min-w-0 flex-1 items-center gap-2 border-l-2 border-transparent py-1 pl-2">{content}</div>
                  )}
                  <button
                    type="button"
                    className="qrl-tip h-6 w-6 shrink-0 cursor-pointer rounded text-slate-600 opacity-0 hover:bg-slate-200 focus:opacity-100 group-hover:opacity-100"
                    data-tip="人物設定"
                    aria-label={t("{n}の人物設定", { n: name })}
                    onClick={() => setSettingsFor(name)}
                  >
                    ⋮
                  </button>
                </li>
              );
            })}
          </ul>
        )}
      </SidebarSection>
      {settingsFor !== null && (
        <CharacterSettingsDialog name={settingsFor} onClose={() => setSettingsFor(null)} onRename={onRenameCharacter} />
      )}
      {ordering && (
        <CharacterOrderDialog
          names={sortCharacters(rows, { mode: "custom", dir: "asc" }, order).map((r) => r.name)}
          onSave={(names) => {
            setCharacterOrder(names);
            setOrdering(false);
          }}
          onCancel={() => setOrdering(false)}
        />
      )}
    </>
  );
}
