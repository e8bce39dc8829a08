import { useTranslate } from "../../store/translate";
import { useAppStore, type MainView } from "../../store";
import { minFontZoom } from "../../store/zoom";
import { SettingsIcon } from "../toolbar/icons";
import { zoomPresets, zoomSelectValue } from "./zoomChoices";

/** Every view tab in its order; the frame passes those whose view exists. */
export const viewTabs: ReadonlyArray<{ view: MainView; label: string }> = [
  { view: "body", label: "本文" },
  { view: "cover", label: "表紙" },
  { view: "characterTable", label: "人物表" },
  { view: "graph", label: "相関図" },
];

export interface StatusBarProps {
  /** The views offered as tabs; a view whose screen is not there yet is left out. */
  views?: readonly MainView[];
  /** Absent while there is no preferences dialog: the gear is then not offered. */
  onOpenPreferences?: () => void;
}

/** The strip along the bottom: view tabs, the zoom selector and the preferences gear. */
export function StatusBar({ views = viewTabs.map((v) => v.view), onOpenPreferences }: StatusBarProps) {
  const t = useTranslate();
  const zoom = useAppStore((s) => s.zoom);
  const zoomAuto = useAppStore((s) => s.zoomAuto);
  const activeView = useAppStore((s) => s.activeView);
  const setZoom = useAppStore((s) => s.setZoom);
  const setZoomAuto = useAppStore((s) => s.setZoomAuto);
  const setActiveView = useAppStore((s) => s.setActiveView);

  const presets = zoomPresets(minFontZoom());
  const value = zoomSelectValue(zoom, zoomAuto, presets);
  const percent = Math.round(zoom * 100);
  const tabs = viewTabs.filter((v) => views.includes(v.view));

  return (
    <footer className="qrl-statusbar flex h-7 shrink-0 items-center justify-between border-t border-slate-200 bg-slate-50 px-3 text-xs text-slate-600">
      <div className="flex items-center gap-1" role="tablist">
        {tabs.map(({ view, label }) => (
          <button
            key={view}
            type="button"
            role="tab"
            aria-selected={view === activeView}
            data-view={view}
            className={`cursor-pointer rounded px-2 py-0.5 ${
              view === activeView ? "bg-slate-700 text-white" : "text-slate-600 hover:bg-slate-200"
            }`}
            onClick={() => setActiveView(view)}
          >
            {t(label)}
          </button>
        ))}
      </div>
      <div className="flex items-center gap-2">
        <label className="flex items-center">
          <span>{t("拡大率")}&nbsp;</span>
          <select
            className="qrl-zoom-select rounded border border-slate-300 bg-white px-1 py-0 text-xs text-slate-700"
            aria-label={t("表示倍率")}
            value={value}
            onChange={(e) => {
              const v = e.target.value;
              if (v === "auto") setZoomAuto(true);
              else if (v !== "current") setZoom(Number(v) / 100);
            }}
          >
            <option value="auto">{value === "auto" ? `${t("自動")}（${percent}%）` : t("自動")}</option>
            {value === "current" ? <option value="current">{`${percent}%`}</option> : null}
            {presets.map((p) => {
              const n = Math.round(p * 100);
              return (
                <option key={n} value={String(n)}>
                  {`${n}%`}
                </option>
              );
            })}
          </select>
        </label>
        {onOpenPreferences ? (
          <>
            <span className="h-3 w-px bg-slate-300" />
            <button
              type="button"
              className="qrl-tip cursor-pointer rounded p-1 text-slate-600 hover:bg-slate-200"
              data-tip={t("環境設定")}
              aria-label={t("環境設定")}
              onClick={onOpenPreferences}
            >
              <SettingsIcon width="1em" height="1em" />
            </button>
          </>
        ) : null}
      </div>
    </footer>
  );
}
