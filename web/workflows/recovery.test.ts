// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installScriptedHost, removeScriptedHost } from "../testing/scriptedHost";
import { parseRecoveryRecord } from "./recovery";

describe("parseRecoveryRecord", () => {
  it.each([
    [null, null],
    ["", null],
    ["not json", null],
    ["[1]", null],
    ['{"path":"/a"}', null],
    ['{"content":3}', null],
    ['{"path":"/a.qrlproj","content":"x","savedAt":5}', { path: "/a.qrlproj", content: "x", savedAt: 5 }],
    ['{"path":7,"content":"","savedAt":"12"}', { path: null, content: "", savedAt: 12 }],
    ['{"content":"x","savedAt":"soon"}', { path: null, content: "x", savedAt: 0 }],
  ])("%s reads as %j", (text, record) => {
    expect(parseRecoveryRecord(text)).toEqual(record);
  });
});

describe("the recovery commands", () => {
  afterEach(() => removeScriptedHost());

  it("write the record with its keys in order and read it back", async () => {
    vi.resetModules();
    const host = installScriptedHost();
    const { writeRecovery, readRecovery, clearRecovery } = await import("./recovery");
    await writeRecovery({ savedAt: 9, content: "本文", path: null } as never);
    expect(host.recovery).toBe('{"path":null,"content":"本文","savedAt":9}');
    expect(await readRecovery()).toEqual({ path: null, content: "本文", savedAt: 9 });
    await clearRecovery();
    expect(await readRecovery()).toBeNull();
  });

  it("do nothing outside the host", async () => {
    vi.resetModules();
    removeScriptedHost();
    const { writeRecovery, readRecovery, clearRecovery } = await import("./recovery");
    await expect(writeRecovery({ path: null, content: "x", savedAt: 1 })).resolves.toBeUndefined();
    await expect(readRecovery()).resolves.toBeNull();
    await expect(clearRecovery()).resolves.toBeUndefined();
  });
});
