import { describe, expect, it } from "vitest";
import { encodeBody } from "../model/body";
import { newDefaultSheetPage } from "../model/castSheet";
import { newCastMember, newDefaultCover } from "../model/records";
import { type ExportServices, type ExportSource, runTextExport, runWordExport } from "./exportHandlers";
import { buildWordDocument } from "./wordDocument";
import { defaultWordExportOptions } from "./wordOptions";

/** Scripted services that record what the flow did, in order. */
function services(answerPath: string | null, { failWrite, source }: { failWrite?: unknown; source?: Partial<ExportSource> } = {}) {
  const log: string[] = [];
  const written = new Map<string, Uint8Array | string>();
  let state: ExportSource = {
    text: encodeBody([{ type: "scene", text: "公園" }, { type: "dialog", text: "おはよう", character: "太郎" }]),
    title: "夜の駅",
    cover: newDefaultCover(),
    cast: [newCastMember("太郎")],
    castSheet: { pages: [{ ...newDefaultSheetPage(), columns: ["太郎"], rows: ["name"] }] },
    characterSuffixes: [],
    ...source,
  };
  const s: ExportServices = {
    closeDialog: () => log.push("close"),
    readSource: () => {
      log.push("read");
      return state;
    },
    exportBaseName: () => "夜の駅（第1稿）",
    askDocxSavePath: async (base) => {
      log.push("ask " + base + ".docx");
      // The writer edits while the modal dialog is open.
      state = { ...state, text: "", title: "changed" };
      return answerPath;
    },
    askTextSavePath: async (base) => {
      log.push("ask " + base + ".txt");
      state = { ...state, text: "" };
      return answerPath;
    },
    writeByteFile: async (path, bytes) => {
      if (failWrite !== undefined) throw failWrite;
      log.push("write " + path);
      written.set(path, bytes);
    },
    writeTextFile: async (path, text) => {
      if (failWrite !== undefined) throw failWrite;
      log.push("write " + path);
      written.set(path, text);
    },
    translate: (key) => (key === "書き出しエラー" ? "Export error" : key),
    showError: async (title, message) => {
      log.push(`error ${title}: ${message}`);
    },
  };
  return { s, log, written, source: () => state };
}

describe("runWordExport", () => {
  it("writes the document of the project as it was when the export started", async () => {
    const { s, log, written } = services("/out/a.docx");
    const original = s.readSource();
    log.length = 0;
    await runWordExport(s, defaultWordExportOptions, true, true);
    expect(log).toEqual(["close", "read", "ask 夜の駅（第1稿）.docx", "write /out/a.docx"]);
    const cast = [[{ text: "太郎" }]];
    expect(written.get("/out/a.docx")).toEqual(buildWordDocument(original.text, "夜の駅", defaultWordExportOptions, original.cover, cast));
  });

  it.each([
    ["no cover, no cast", false, false],
    ["cast only", false, true],
  ])("passes the include flags: %s", async (_, cover, cast) => {
    const { s, written } = services("/x.docx", { source: { title: null } });
    const { text } = s.readSource();
    await runWordExport(s, defaultWordExportOptions, cover, cast);
    const lines = cast ? [[{ text: "太郎" }]] : [];
    expect(written.get("/x.docx")).toEqual(buildWordDocument(text, "", defaultWordExportOptions, undefined, lines));
  });

  it("ends silently when the save dialog is cancelled", async () => {
    const { s, log, written } = services(null);
    await runWordExport(s, defaultWordExportOptions, true, true);
    expect(log).toEqual(["close", "read", "ask 夜の駅（第1稿）.docx"]);
    expect(written.size).toBe(0);
  });

  it.each([
    ["the host's text as it is", "Permission denied (os error 13)", "Permission denied (os error 13)"],
    ["a page error with its kind", new Error("boom"), "Error: boom"],
  ])("shows a failed write under the export error title: %s", async (_, failure, message) => {
    const { s, log } = services("/ro/a.docx", { failWrite: failure });
    await runWordExport(s, defaultWordExportOptions, false, false);
    expect(log.at(-1)).toBe("error Export error: " + message);
  });

  it("writes nothing when the document cannot be built", async () => {
    const { s, log, written } = services("/out/a.docx", { source: { castSheet: null as never } });
    await runWordExport(s, defaultWordExportOptions, false, true);
    expect(written.size).toBe(0);
    expect(log.at(-1)).toMatch(/^error Export error: TypeError: /);
  });
});

describe("runTextExport", () => {
  it("writes the plain text of the body read at the start", async () => {
    const { s, log, written } = services("/out/a.txt");
    await runTextExport(s);
    expect(log).toEqual(["close", "read", "ask 夜の駅（第1稿）.txt", "write /out/a.txt"]);
    expect(written.get("/out/a.txt")).toBe("◯公園\n太郎「おはよう」\n");
  });

  it("ends silently on cancel and reports a failed write", async () => {
    const cancelled = services(null);
    await runTextExport(cancelled.s);
    expect(cancelled.log).toEqual(["close", "read", "ask 夜の駅（第1稿）.txt"]);
    const failing = services("/a.txt", { failWrite: "No such file or directory (os error 2)" });
    await runTextExport(failing.s);
    expect(failing.log.at(-1)).toBe("error Export error: No such file or directory (os error 2)");
  });
});
