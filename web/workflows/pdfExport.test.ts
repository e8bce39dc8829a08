// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installScriptedHost, removeScriptedHost, type ScriptedHost } from "../testing/scriptedHost";

type Export = typeof import("./pdfExport");
type Store = typeof import("../store");

let host: ScriptedHost;
let pdf: Export;
let store: Store["appStore"];
const originalTz = process.env.TZ;

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  host = installScriptedHost();
  pdf = await import("./pdfExport");
  store = (await import("../store")).appStore;
  store.getState().setLangSetting("ja");
  // The print view is not mounted here: one sheet stands in for it while exporting.
  store.subscribe((s, prev) => {
    if (s.exporting && !prev.exporting) document.body.insertAdjacentHTML("beforeend", '<div class="qrl-pdf-sheet"></div>');
    if (!s.exporting && prev.exporting) document.querySelectorAll(".qrl-pdf-sheet").forEach((e) => e.remove());
  });
});
afterEach(() => {
  removeScriptedHost();
  process.env.TZ = originalTz;
});

describe("pdfDateStrings", () => {
  it.each([
    { tz: "Asia/Tokyo", date: [2026, 0, 5, 0, 3, 7], iso: "2026-01-05T00:03:07+09:00", pdf: "D:20260105000307+09'00'" },
    { tz: "America/St_Johns", date: [2026, 11, 17, 23, 59, 59], iso: "2026-12-17T23:59:59-03:30", pdf: "D:20261217235959-03'30'" },
    { tz: "UTC", date: [2026, 6, 1, 9, 5, 0], iso: "2026-07-01T09:05:00+00:00", pdf: "D:20260701090500+00'00'" },
  ])("$tz", ({ tz, date, iso, pdf: pdfText }) => {
    process.env.TZ = tz;
    const [y, mo, d, h, mi, s] = date;
    expect(pdf.pdfDateStrings(new Date(y, mo, d, h, mi, s))).toEqual({ iso, pdf: pdfText });
  });

  it("sends an absent or blank title and author as null, others trimmed", () => {
    const now = new Date(2026, 0, 1);
    expect(pdf.pdfMeta(null, "  ", now)).toMatchObject({ title: null, author: null });
    expect(pdf.pdfMeta("\u3000夏の駅 ", " 山田", now)).toMatchObject({ title: "夏の駅", author: "山田" });
  });
});

describe("runPdfExport", () => {
  const exportCalls = () => host.calls.filter((c) => c.cmd === "export_pdf");
  const messages = () => host.questions.filter((q) => q.cmd === "plugin:dialog|message").map((q) => [q.args.title, q.args.message]);

  it("changes nothing when the file dialog is cancelled", async () => {
    const seen: boolean[] = [];
    store.subscribe((s) => seen.push(s.exporting));
    host.answers.push(null);
    await pdf.runPdfExport("a4-2up", false, false);
    expect(seen).toEqual([]);
    expect(store.getState()).toMatchObject({ pdfLayout: "b5", exportCover: true, exportCast: true, exporting: false });
    expect(exportCalls()).toEqual([]);
    expect(host.questions[0].args).toMatchObject({ defaultPath: "無題（初稿）.pdf", filters: [{ name: "PDF", extensions: ["pdf"] }] });
  });

  it("stores the choices, shows the sheets while the host works and hands it the sheets, size and metadata", async () => {
    store.getState().setTitle(" 夏の駅 ");
    host.answers.push("/tmp/台本.pdf");
    host.hold("export_pdf");
    const running = pdf.runPdfExport("b4-2up", false, true);
    await vi.waitFor(() => expect(host.held.has("export_pdf")).toBe(true));
    expect(store.getState()).toMatchObject({ exporting: true, pdfLayout: "b4-2up", exportCover: false, exportCast: true });
    expect(document.documentElement.style.getPropertyValue("--qrl-sheet-w")).toBe("364mm");
    host.held.get("export_pdf")!();
    await running;
    expect(store.getState().exporting).toBe(false);
    expect(host.files.get("/tmp/台本.pdf")).toBe("%PDF-1.5");
    const args = exportCalls()[0].args;
    expect(args).toMatchObject({ path: "/tmp/台本.pdf", sheet: [364, 257], meta: { title: "夏の駅", author: null } });
    expect(args.rects).toEqual([[0, 0, 0, 0]]);
    expect(messages()).toEqual([]);
    expect(pdf.lastPdfExportTimings()).toMatchObject({ sheets: 1 });
  });

  it("shows the host's failure under PDF出力エラー with the editor back, and writes nothing", async () => {
    host.answers.push("/ro/台本.pdf");
    host.failWrites.set("/ro/台本.pdf", "Permission denied (os error 13)");
    let exportingWhenAsked: boolean | null = null;
    host.hold("plugin:dialog|message");
    const running = pdf.runPdfExport("b5", true, true);
    await vi.waitFor(() => expect(host.held.has("plugin:dialog|message")).toBe(true));
    exportingWhenAsked = store.getState().exporting;
    host.held.get("plugin:dialog|message")!();
    await running;
    expect(exportingWhenAsked).toBe(false);
    expect(messages()).toEqual([["PDF出力エラー", "Permission denied (os error 13)"]]);
    expect(host.files.has("/ro/台本.pdf")).toBe(false);
    expect(store.getState().exporting).toBe(false);
  });

  it("runs one export at a time", async () => {
    host.answers.push("/tmp/a.pdf", "/tmp/b.pdf");
    host.hold("export_pdf");
    const first = pdf.runPdfExport("b5", true, true);
    await vi.waitFor(() => expect(host.held.has("export_pdf")).toBe(true));
    await pdf.runPdfExport("a4", true, true);
    host.held.get("export_pdf")!();
    await first;
    expect(exportCalls()).toHaveLength(1);
    expect(host.questions.filter((q) => q.cmd === "plugin:dialog|save")).toHaveLength(1);
  });
});
