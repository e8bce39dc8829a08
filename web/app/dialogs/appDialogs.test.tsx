// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store";
import { AboutDialog } from "./AboutDialog";
import { AppDialogs } from "./AppDialogs";
import { closeAbout, closePreferences, openAbout, openPreferences } from "./appDialogs";
import { filterNotices, readLicenseNotices, type NoticePackage } from "./licenseNotices";
import { OpenSourceLicensesDialog } from "./OpenSourceLicensesDialog";
import { PreferencesDialog } from "./PreferencesDialog";
import { termsTextFor } from "./terms";

const key = (k: string) => fireEvent.keyDown(document, { key: k });
const state = () => appStore.getState();

beforeEach(() => {
  localStorage.clear();
  state().setLangSetting("ja");
  state().setThemeSetting("light");
  state().setAutoSaveInterval(5);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  act(() => {
    closeAbout();
    closePreferences();
  });
});

describe("PreferencesDialog", () => {
  it("applies each choice at once: interval, language (its own labels too) and theme", () => {
    render(<PreferencesDialog onClose={() => {}} />);
    const [interval, lang, theme] = screen.getAllByRole("combobox") as HTMLSelectElement[];
    expect(interval.value).toBe("5");
    fireEvent.change(interval, { target: { value: "0" } });
    expect(state().autoSaveInterval).toBe(0);
    expect(localStorage.getItem("qrl.autoSaveInterval")).toBe("0");
    fireEvent.change(theme, { target: { value: "dark" } });
    expect(document.documentElement.dataset.theme).toBe("dark");
    expect(screen.getByText("アプリケーション設定")).toBeTruthy();
    fireEvent.change(lang, { target: { value: "en" } });
    expect(state().lang).toBe("en");
    expect(screen.getByText("Preferences")).toBeTruthy();
    expect(screen.getByRole("option", { name: "Off" })).toBeTruthy();
    expect(screen.getByRole("option", { name: "Every 30 min" })).toBeTruthy();
  });

  it("selects no interval for a stored value outside the choices", () => {
    appStore.setState({ autoSaveInterval: 2.5 });
    render(<PreferencesDialog onClose={() => {}} />);
    expect((screen.getAllByRole("combobox")[0] as HTMLSelectElement).value).toBe("");
  });

  it("opens through openPreferences and closes on Escape", () => {
    render(<AppDialogs />);
    expect(screen.queryByText("アプリケーション設定")).toBeNull();
    act(() => openPreferences());
    expect(screen.getByText("アプリケーション設定")).toBeTruthy();
    act(() => key("Escape"));
    expect(screen.queryByText("アプリケーション設定")).toBeNull();
  });
});

const notices = {
  note: "x",
  texts: ["MIT License text", "<b>not markup</b>"],
  packages: [
    { source: "npm", name: "react", version: "19.3.1", license: "MIT", authors: ["Meta"], repository: "https://github.com/react/react", textId: 0 },
    { source: "npm", name: "admittance", version: "1.0.0", license: "ISC", authors: [], repository: null, textId: 1, inherited: true },
    { source: "debian", name: "qpdf", version: "11.3.0", license: "Apache-2.0", authors: [], repository: null },
    { source: "npm", name: "nolicence", version: "0.1.0", authors: [], repository: null, textId: 9 },
  ],
};

function serve(body: unknown, ok = true) {
  vi.stubGlobal(
    "fetch",
    vi.fn(async () => ({ ok, status: ok ? 200 : 404, json: async () => (typeof body === "string" ? JSON.parse(body) : body) })),
  );
}

describe("OpenSourceLicensesDialog", () => {
  it.each([
    ["", ["react", "admittance", "qpdf", "nolicence"]],
    ["  MIT ", ["react", "admittance"]],
    ["APACHE", ["qpdf"]],
    ["zzz", []],
  ])("filter %j keeps %j", (filter, names) => {
    const list = readLicenseNotices(notices)!.packages as NoticePackage[];
    expect(filterNotices(list, filter).map((p) => p.name)).toEqual(names);
  });

  it("lists, filters with a count, and shows details with the text as text", async () => {
    serve(notices);
    render(<OpenSourceLicensesDialog onClose={() => {}} />);
    expect(screen.getByText("読み込み中…")).toBeTruthy();
    await screen.findByText("4件");
    fireEvent.change(screen.getByPlaceholderText("名前またはライセンスで絞り込み"), { target: { value: "mit" } });
    expect(screen.getByText("2件")).toBeTruthy();
    fireEvent.click(screen.getByText("admittance"));
    expect(screen.getByText("（配布物にライセンス本文が含まれないため、宣言されたライセンスの全文を表示しています）")).toBeTruthy();
    const pre = screen.getByText("<b>not markup</b>");
    expect(pre.tagName).toBe("PRE");
    expect(pre.querySelector("b")).toBeNull();
    fireEvent.click(screen.getByText("react"));
    expect(screen.queryByText("<b>not markup</b>")).toBeNull();
    expect(screen.getByText("MIT License text")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("名前またはライセンスで絞り込み"), { target: { value: "nothing" } });
    expect(screen.getByText("該当なし")).toBeTruthy();
    expect(screen.getByText("0件")).toBeTruthy();
  });

  it("shows the no-text line for a package whose text index is missing", async () => {
    serve(notices);
    render(<OpenSourceLicensesDialog onClose={() => {}} />);
    fireEvent.click(await screen.findByText("nolicence"));
    expect(screen.getByText("ライセンス本文は配布物に含まれていません。")).toBeTruthy();
    expect(screen.getAllByText("—")).toHaveLength(1);
  });

  it.each([
    ["a failed response", () => serve(notices, false)],
    ["a body that is not JSON", () => serve("<html>")],
  ])("shows the failure line for %s, without a count", async (_, setUp) => {
    setUp();
    render(<OpenSourceLicensesDialog onClose={() => {}} />);
    await screen.findByText("ライセンス情報を読み込めませんでした。");
    expect(screen.queryByText(/件$/)).toBeNull();
  });
});

describe("AboutDialog", () => {
  it("shows the version; Escape closes only the inner dialog first", async () => {
    serve(notices);
    const onClose = vi.fn();
    render(<AboutDialog onClose={onClose} />);
    expect(screen.getByText(/^バージョン /)).toBeTruthy();
    expect(document.querySelector("img")!.getAttribute("alt")).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "オープンソースライセンス" }));
    await screen.findByText("4件");
    act(() => key("Escape"));
    expect(screen.queryByText("4件")).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    act(() => key("Escape"));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("opens through openAbout and leads to the terms", () => {
    render(<AppDialogs />);
    act(() => openAbout());
    fireEvent.click(screen.getByRole("button", { name: "利用規約" }));
    expect(screen.getByText(/Quorlin Writer 利用規約/)).toBeTruthy();
  });
});

describe("termsTextFor", () => {
  it.each([
    ["en", "English", "日本語", "English"],
    ["en", "  \n", "日本語", "日本語"],
    ["ja", "English", "日本語", "日本語"],
  ] as const)("%s with English %j gives %j", (lang, en, ja, want) => {
    expect(termsTextFor(lang, en, ja)).toBe(want);
  });
});
