// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { appStore } from "./index";
import { translateNow, useTranslate } from "./translate";

describe("binding to the store's language", () => {
  afterEach(() => appStore.getState().setLangSetting("ja"));

  it("useTranslate re-renders in the new language", () => {
    appStore.getState().setLangSetting("ja");
    const { result } = renderHook(() => useTranslate());
    expect(result.current("保存")).toBe("保存");
    act(() => appStore.getState().setLangSetting("en"));
    expect(result.current("保存")).toBe("Save");
    expect(result.current("{n}分ごと", { n: 3 })).toBe("Every 3 min");
  });

  it("translateNow reads the language at the moment of the call", () => {
    appStore.getState().setLangSetting("en");
    const shown = translateNow("無題");
    appStore.getState().setLangSetting("ja");
    expect(shown).toBe("Untitled");
    expect(translateNow("無題")).toBe("無題");
  });
});
