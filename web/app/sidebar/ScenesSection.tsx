import { memo, useCallback, useDeferredValue, useRef } from "react";
import { useAppStore } from "../../store";
import { useTranslate } from "../../store/translate";
import { ScenesIcon } from "./icons";
import { SidebarSection } from "./SidebarSection";

export interface ScenesSectionProps {
  mode: "body" | "graph";
  onJump: (blockIndex: number) => void;
  collapsed: boolean;
  onToggle: () => void;
  style?: React.CSSProperties;
  sectionRef?: React.Ref<HTMLElement>;
}

const rowClass = "flex w-full cursor-pointer items-baseline gap-2 border-l-2 py-1 pr-2 text-left hover:bg-slate-200";

/** The scenes pane: one row per scene heading; a click jumps there (script view) or focuses the scene in the graph. */
export function ScenesSection({ mode, onJump, collapsed, onToggle, style, sectionRef }: ScenesSectionProps) {
  const t = useTranslate();
  // Listed after the script is drawn: a long script has hundreds of scenes.
  const scenes = useDeferredValue(useAppStore((s) => s.docDerived?.scenes));
  const focus = useAppStore((s) => s.graphFocus);
  const setGraphFocus = useAppStore((s) => s.setGraphFocus);
  const list = scenes ?? [];
  // Read at the click: every line added before a scene changes its line number, and a row that
  // held it would be drawn again for every Enter.
  const latest = useRef({ list, mode, focus });
  latest.current = { list, mode, focus };
  const pick = useCallback(
    (i: number) => {
      const { list: now, mode: m, focus: f } = latest.current;
      if (m === "body") onJump(now[i].blockIndex);
      else setGraphFocus(f?.kind === "scene" && f.sceneIndex === i ? null : { kind: "scene", sceneIndex: i });
    },
    [onJump, setGraphFocus],
  );
  return (
    <SidebarSection
      title={t("シーン（柱）")}
      icon={<ScenesIcon />}
      collapsed={collapsed}
      onToggle={onToggle}
      style={style}
      sectionRef={sectionRef}
    >
      {list.length === 0 ? (
        <p className="px-3 py-2 text-xs text-slate-600">{t("シーン（柱）の登録なし")}</p>
      ) : (
        <ul>
          {list.map((scene, i) => (
            // Keyed by the scene's place in the list: a line added before a scene shifts the line
            // numbers of all later ones, and keys made of them would redraw the whole list.
            <SceneRow
              key={i}
              index={i}
              number={scene.number}
              text={scene.text}
              focused={mode === "graph" && focus?.kind === "scene" && focus.sceneIndex === i}
              graph={mode === "graph"}
              onPick={pick}
            />
          ))}
        </ul>
      )}
    </SidebarSection>
  );
}

interface SceneRowProps {
  index: number;
  number: string;
  text: string;
  focused: boolean;
  graph: boolean;
  onPick: (index: number) => void;
}

const SceneRow = memo(function SceneRow({ index, number, text, focused, graph, onPick }: SceneRowProps) {
  return (
    <li>
      <button
        type="button"
        className={`${rowClass} ${focused ? "border-sky-500 bg-slate-200 font-semibold" : "border-transparent"}`}
        title={text}
        aria-pressed={graph ? focused : undefined}
        onClick={() => onPick(index)}
      >
        <span className="w-6 shrink-0 text-right text-xs tabular-nums text-slate-600">{number}</span>
        <span className="truncate">{text || "(無題)"}</span>
      </button>
    </li>
  );
});
