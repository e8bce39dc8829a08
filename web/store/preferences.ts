// The writer's settings as the store holds them: language, theme, zoom and the auto-save interval.
// Their reading and writing in local storage is in settings.ts.

import { type Language, type LanguageSetting, type Theme, type ThemeSetting, applyTheme, resolveLanguage, resolveTheme } from "./settings";
import type { SliceContext } from "./slice";
import { clampZoom } from "./zoom";

export interface PreferencesState {
  langSetting: LanguageSetting;
  lang: Language;
  isJa: boolean;
  themeSetting: ThemeSetting;
  theme: Theme;
  zoom: number;
  zoomAuto: boolean;
  /** Minutes; 0 = auto-save off. */
  autoSaveInterval: number;
}

export interface PreferencesActions {
  setAutoSaveInterval(minutes: number): void;
  setThemeSetting(setting: ThemeSetting): void;
  setLangSetting(setting: LanguageSetting): void;
  setZoom(z: number): void;
  stepZoom(k: number): void;
  setZoomAuto(flag: boolean): void;
  setZoomFit(z: number): void;
}

type PreferencesSlice = PreferencesState & PreferencesActions;

export function preferencesSlice({ update, get, init }: SliceContext<PreferencesSlice>): PreferencesSlice {
  return {
    langSetting: init.langSetting,
    lang: init.lang,
    isJa: init.lang === "ja",
    themeSetting: init.themeSetting,
    theme: init.theme,
    zoom: init.zoom,
    zoomAuto: init.zoomAuto,
    autoSaveInterval: init.autoSaveInterval,

    setAutoSaveInterval: (minutes) => {
      update({ autoSaveInterval: Math.max(0, Math.floor(minutes)) });
    },

    setThemeSetting: (setting) => {
      const theme = resolveTheme(setting);
      applyTheme(theme);
      update({ themeSetting: setting, theme });
    },

    setLangSetting: (setting) => {
      const lang = resolveLanguage(setting);
      update({ langSetting: setting, lang, isJa: lang === "ja" });
    },

    setZoom: (z) => update({ zoom: clampZoom(z), zoomAuto: false }),

    stepZoom: (k) => {
      const zoom = k === 0 ? 1 : clampZoom(Math.round((get().zoom + k * 0.1) * 100) / 100);
      update({ zoom, zoomAuto: false });
    },

    setZoomAuto: (flag) => update({ zoomAuto: flag }),
    setZoomFit: (z) => update({ zoom: clampZoom(Math.floor(z * 32) / 32) }),
  };
}
