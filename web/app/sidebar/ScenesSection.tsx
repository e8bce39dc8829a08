import { useDeferredValue } from "react";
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
          {list.map((scene, i) => {
            const focused = mode === "graph" && focus?.kind === "scene" && focus.sceneIndex === i;
            return (
              // Keyed by the scene's place in the list: a line added before a scene shifts the line
              // numbers of all later ones, and keys made of them would redraw the whole list.
              <li key={i}>
                <button
                  type="button"
                  className={`${rowClass} ${focused ? "border-sky-500 bg-slate-200 font-semibold" : "border-transparent"}`}
                  title={scene.text}
                  aria-pressed={mode === "graph" ? focused : undefined}
                  onClick={() => {
                    if (mode === "body") onJump(scene.blockIndex);
                    else setGraphFocus(focused ? null : { kind: "scene", sceneIndex: i });
                  }}
                >
                  <span className="w-6 shrink-0 text-right text-xs tabular-nums text-slate-600">{scene.number}</span>
                  <span className="truncate">{scene.text || "(無題)"}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </SidebarSection>
  );
}
