// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DownloadEvent } from "../../bridge/updater";

// The host's download: the test sends its events and settles it.
const download = vi.hoisted(() => ({
  onEvent: null as ((e: DownloadEvent) => void) | null,
  settle: null as ((failure?: string) => void) | null,
  restarts: 0,
}));
vi.mock("../../bridge/updater", () => ({
  downloadAndInstall: (_u: unknown, onEvent: (e: DownloadEvent) => void) =>
    new Promise<void>((resolve, reject) => {
      download.onEvent = onEvent;
      download.settle = (failure) => (failure ? reject(failure) : resolve());
    }),
  restartApp: async () => void download.restarts++,
}));

import { appStore } from "../../store";
import { UpdateDialog } from "./UpdateDialog";

afterEach(cleanup);
beforeEach(() => {
  localStorage.clear();
  appStore.getState().setLangSetting("ja");
  download.restarts = 0;
});

const handle = { rid: 1, version: "1.2.0", notes: "" };
const press = (key: string) => fireEvent.keyDown(document, { key });
const bar = () => document.querySelector<HTMLElement>(".qrl-update-progress");

function open(notes = "") {
  const onDismiss = vi.fn();
  render(<UpdateDialog info={{ version: "1.2.0", notes, handle }} onDismiss={onDismiss} />);
  return onDismiss;
}

describe("update dialog", () => {
  it("shows the offer, and the notes with their line breaks only when there are notes", () => {
    open("一行目\n二行目");
    expect(screen.getByText("最新版 1.2.0 があります。更新しますか？")).toBeTruthy();
    expect(document.querySelector(".qrl-update-notes")!.textContent).toBe("一行目\n二行目");
    cleanup();
    open("");
    expect(document.querySelector(".qrl-update-notes")).toBeNull();
  });

  it("Later and Escape pass the skip box", () => {
    const onDismiss = open();
    fireEvent.click(screen.getByText("あとで"));
    fireEvent.click(screen.getByLabelText("このバージョンの更新確認を表示しない"));
    press("Escape");
    expect(onDismiss.mock.calls).toEqual([[false], [true]]);
  });

  it("while updating shows progress and ignores Escape; a failure brings the buttons back with the error", async () => {
    const onDismiss = open();
    fireEvent.click(screen.getByText("更新する"));
    expect(screen.getByText("更新中…").closest("button")!.disabled).toBe(true);
    expect(screen.getByText("あとで").closest("button")!.disabled).toBe(true);
    expect(screen.queryByLabelText("このバージョンの更新確認を表示しない")).toBeNull();
    expect(bar()!.style.width).toBe("0%");
    act(() => {
      download.onEvent!({ event: "Started", contentLength: 300 });
      download.onEvent!({ event: "Progress", chunkLength: 100 });
    });
    expect(bar()!.style.width).toBe("33%");
    act(() => download.onEvent!({ event: "Progress", chunkLength: 500 }));
    expect(bar()!.style.width).toBe("100%");
    press("Escape");
    expect(onDismiss).not.toHaveBeenCalled();

    await act(async () => download.settle!("the update's signature does not match the downloaded file"));
    const alert = document.querySelector(".qrl-alert-error")!;
    expect(alert.textContent).toBe("更新に失敗しました。the update's signature does not match the downloaded file");
    expect(bar()).toBeNull();
    expect(screen.getByText("更新する").closest("button")!.disabled).toBe(false);
    expect(download.restarts).toBe(0);
    press("Escape");
    expect(onDismiss).toHaveBeenCalledWith(false);
  });

  it("restarts once the update is installed and stays open", async () => {
    const onDismiss = open();
    fireEvent.click(screen.getByText("更新する"));
    await act(async () => download.settle!());
    expect(download.restarts).toBe(1);
    expect(onDismiss).not.toHaveBeenCalled();
    expect(screen.getByText("更新中…")).toBeTruthy();
  });
});
