// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { encodeBody } from "../../model/body";
import { installScriptedHost, removeScriptedHost, type ScriptedHost } from "../../testing/scriptedHost";

let host: ScriptedHost;
let hooks: typeof import("./recoveryHooks");
let store: typeof import("../../store")["appStore"];
let model: typeof import("../../model/project");

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  host = installScriptedHost();
  hooks = await import("./recoveryHooks");
  store = (await import("../../store")).appStore;
  model = await import("../../model/project");
  store.getState().setLangSetting("en");
});
afterEach(() => {
  cleanup();
  removeScriptedHost();
});

function Frame() {
  const { useAutoSaveTimer, useRecoveryOffer } = hooks;
  useAutoSaveTimer();
  return <>{useRecoveryOffer()}</>;
}

function storedRecord(text: string) {
  const p = model.newProject();
  p.drafts[0] = { ...p.drafts[0], body: encodeBody([{ type: "action", text }]) };
  host.recovery = JSON.stringify({ path: "/w/夜の駅.qrlproj", content: model.serializeProject(p), savedAt: 3 });
}

it.each([
  ["Restore", true],
  ["Discard", false],
])("the offer's %s button", async (button, restored) => {
  storedRecord("取り戻す台詞");
  render(<Frame />);
  await screen.findByText(/did not exit normally/);
  fireEvent.click(screen.getByRole("button", { name: button }));
  expect(screen.queryByText(/did not exit normally/)).toBeNull();
  const s = store.getState();
  expect(s.text.includes("取り戻す台詞")).toBe(restored);
  expect(s.isEdited()).toBe(restored);
  expect(s.title).toBe(restored ? "夜の駅" : null);
  // Restoring keeps the record for the next tick to replace; discarding removes it.
  expect(host.recovery !== null).toBe(restored);
});

it("shows no offer without a record", async () => {
  render(<Frame />);
  await act(async () => {});
  expect(host.calls.some((c) => c.cmd === "recovery_read")).toBe(true);
  expect(screen.queryByRole("dialog")).toBeNull();
});
