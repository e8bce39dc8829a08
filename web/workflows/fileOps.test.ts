// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { encodeBody } from "../model/body";
import { installScriptedHost, removeScriptedHost, type ScriptedHost } from "../testing/scriptedHost";

type Ops = typeof import("./fileOps");
type Dialogs = typeof import("./fileDialogs");
type Store = typeof import("../store");
type Project = typeof import("../model/project");

let host: ScriptedHost;
let ops: Ops;
let dialogs: Dialogs;
let store: Store["appStore"];
let project: Project;

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  host = installScriptedHost();
  ops = await import("./fileOps");
  dialogs = await import("./fileDialogs");
  store = (await import("../store")).appStore;
  project = await import("../model/project");
  store.getState().setLangSetting("ja");
});
afterEach(() => removeScriptedHost());

const body = (text: string) => encodeBody([{ type: "action", text }]);
const state = () => store.getState();

/** Types into the live document, so the project counts as edited. */
function edit(text = "書きかけ") {
  state().setText(body(text));
}

function messages() {
  return host.questions.filter((q) => q.cmd === "plugin:dialog|message").map((q) => [q.args.title, q.args.message]);
}

const saveQuestion = ["ファイル保存の確認", "編集済みのファイルを保存していません。\n自動保存の内容は破棄されます。"];

describe("the save question", () => {
  it.each([
    ["保存する", "save"],
    ["Yes", "save"],
    ["保存しない", "not-save"],
    ["No", "not-save"],
    ["キャンセル", "cancel"],
    [null, "cancel"],
  ])("answer %s means %s", async (answer, choice) => {
    host.answers.push(answer);
    expect(await dialogs.askSaveChanges(true)).toBe(choice);
    expect(host.questions[0].args).toMatchObject({
      title: "ファイル保存の確認",
      kind: "warning",
      buttons: ["保存する", "保存しない", "キャンセル"],
      cancel: "キャンセル",
    });
  });

  it("asks in English when the interface is English", async () => {
    host.answers.push("Don't save");
    expect(await dialogs.askSaveChanges(false)).toBe("not-save");
    expect(host.questions[0].args).toMatchObject({
      title: "Confirm",
      message: "You haven't saved the work yet.\nAuto saved data will be discarded.",
      buttons: ["Save", "Don't save", "Cancel"],
    });
  });
});

describe("New and Quit with unsaved changes", () => {
  // Each case: the answers given, whether the work may be dropped, and the file expected afterwards.
  const cases = [
    { name: "don't save", answers: ["保存しない"], proceeds: true, saved: false },
    { name: "cancel", answers: ["キャンセル"], proceeds: false, saved: false },
    { name: "save, dialog cancelled", answers: ["保存する", null], proceeds: false, saved: false },
    { name: "save to a file", answers: ["保存する", "/w/脚本.qrlproj"], proceeds: true, saved: true },
    { name: "save, write fails", answers: ["保存する", "/ro/脚本.qrlproj"], proceeds: false, saved: false },
  ];

  for (const c of cases) {
    it(`New: ${c.name}`, async () => {
      host.failWrites.set("/ro/脚本.qrlproj", "Permission denied (os error 13)");
      host.recovery = '{"path":null,"content":"x","savedAt":1}';
      edit();
      const before = state().docLoadId;
      host.answers.push(...c.answers);
      await ops.startNewProject();
      expect(messages()[0]).toEqual(saveQuestion);
      expect(host.files.has("/w/脚本.qrlproj")).toBe(c.saved);
      if (c.proceeds) {
        expect(state().docLoadId).toBe(before + 1);
        expect(state().text).toBe(project.newProject().drafts[0].body);
        expect(state().isEdited()).toBe(false);
        expect(host.recovery).toBeNull();
      } else {
        // The work is kept and still guarded, and so is its recovery record.
        expect(state().docLoadId).toBe(before);
        expect(state().text).toBe(body("書きかけ"));
        expect(state().isEdited()).toBe(true);
        expect(host.recovery).not.toBeNull();
      }
      if (c.name === "save, write fails") {
        expect(messages()[1]).toEqual(["保存エラー", "Permission denied (os error 13)"]);
      }
    });

    it(`Quit: ${c.name}`, async () => {
      host.failWrites.set("/ro/脚本.qrlproj", "Permission denied (os error 13)");
      host.recovery = '{"path":null,"content":"x","savedAt":1}';
      edit();
      host.answers.push(...c.answers);
      await ops.requestQuit();
      expect(host.quit).toBe(c.proceeds);
      expect(host.recovery === null).toBe(c.proceeds);
    });
  }

  it("an unedited project starts anew and quits without a question", async () => {
    await ops.startNewProject();
    await ops.requestQuit();
    expect(messages()).toEqual([]);
    expect(host.quit).toBe(true);
  });

  it("Quit stops when the recovery record cannot be removed", async () => {
    host.failRecoveryClear = "Permission denied (os error 13)";
    await ops.requestQuit();
    expect(host.quit).toBe(false);
    expect(messages()).toEqual([["終了エラー", "Permission denied (os error 13)"]]);
  });
});

describe("Save", () => {
  it("asks for a never-saved project with 無題.qrlproj and takes the file's name as title", async () => {
    edit();
    host.answers.push("/w/夜の駅.qrlproj");
    expect(await ops.saveProject()).toBe(true);
    expect(host.questions[0]).toMatchObject({
      cmd: "plugin:dialog|save",
      args: { defaultPath: "無題.qrlproj", filters: [{ name: "Quorlin Writer", extensions: ["qrlproj"] }] },
    });
    expect(state().title).toBe("夜の駅");
    expect(state().path).toBe("/w/夜の駅.qrlproj");
    expect(state().isEdited()).toBe(false);
    const saved = project.parseProject(host.files.get("/w/夜の駅.qrlproj")!);
    expect(saved.drafts[0].body).toBe(body("書きかけ"));
  });

  it("cancelled in the dialog leaves the project edited and the recovery record in place", async () => {
    edit();
    host.recovery = "{}";
    host.answers.push(null);
    expect(await ops.saveProject()).toBe(false);
    expect(state().isEdited()).toBe(true);
    expect(host.recovery).toBe("{}");
    expect(messages()).toEqual([]);
  });

  // Only a project file is ever written over; anything else opened goes through the dialog.
  it.each([
    ["/w/a.qrlproj", null],
    ["/w/a.QrlProj", null],
    ["/w/a.txt", "/w/a.qrlproj"],
    ["/w/A.TXT", "/w/A.qrlproj"],
    ["/w/a.docx", "/w/a.qrlproj"],
    ["/w/a.doc", "/w/a.qrlproj"],
    ["/w/a.pdf", "/w/a.qrlproj"],
    ["/w/notes.md", "/w/notes.qrlproj"],
    ["/w/notes", "/w/notes.qrlproj"],
    ["/w/v1.2/draft", "/w/v1.2/draft.qrlproj"],
  ])("of a project opened from %s proposes %s", async (path, proposed) => {
    host.files.set(path, "original");
    dialogs.setWordFileReader(async (p) => host.files.get(p)!);
    await ops.openProjectPath(path);
    edit();
    host.answers.push(proposed === null ? null : "/w/chosen.qrlproj");
    expect(await ops.saveProject()).toBe(true);
    if (proposed === null) {
      expect(host.questions).toEqual([]);
      expect(project.parseProject(host.files.get(path)!).drafts[0].body).toBe(body("書きかけ"));
    } else {
      expect(host.questions[0].args.defaultPath).toBe(proposed);
      expect(host.files.get(path)).toBe("original");
      expect(state().path).toBe("/w/chosen.qrlproj");
    }
  });

  it("Save As always asks with 無題.qrlproj, and a titled project keeps its title", async () => {
    host.files.set("/w/a.qrlproj", "");
    await ops.openProjectPath("/w/a.qrlproj");
    state().setTitle("本当の題");
    host.answers.push("/w/別名.qrlproj");
    expect(await ops.saveProjectAs()).toBe(true);
    expect(host.questions[0].args.defaultPath).toBe("無題.qrlproj");
    expect(state().title).toBe("本当の題");
    expect(project.parseProject(host.files.get("/w/別名.qrlproj")!).title).toBe("本当の題");
  });

  it("a failed write shows the host's text under 保存エラー and keeps the edited state", async () => {
    edit();
    host.failWrites.set("/full/a.qrlproj", "No space left on device (os error 28)");
    host.answers.push("/full/a.qrlproj");
    expect(await ops.saveProjectAs()).toBe(false);
    expect(messages()).toEqual([["保存エラー", "No space left on device (os error 28)"]]);
    expect(host.questions.at(-1)?.args).toMatchObject({ kind: "error", buttons: ["OK"] });
    expect(state().isEdited()).toBe(true);
    expect(state().path).toBeNull();
  });
});

describe("Open", () => {
  it("reads the chosen file before asking, so an unreadable file asks nothing", async () => {
    edit();
    host.answers.push("/w/gone.qrlproj");
    await ops.openProject();
    expect(messages()).toEqual([["ファイル読み込みエラー", "No such file or directory (os error 2)"]]);
    expect(state().text).toBe(body("書きかけ"));
  });

  it("keeps the old project when Save is chosen and the save dialog is cancelled", async () => {
    host.files.set("/w/other.qrlproj", "台本の一行");
    edit();
    host.answers.push("/w/other.qrlproj", "保存する", null);
    await ops.openProject();
    expect(host.questions.map((q) => q.cmd)).toEqual(["plugin:dialog|open", "plugin:dialog|message", "plugin:dialog|save"]);
    expect(state().text).toBe(body("書きかけ"));
    expect(state().path).toBeNull();
  });

  it("loads a file chosen in the dialog with the open filter, named after it", async () => {
    host.files.set("/w/台本.txt", "\uFEFF柱\n一行");
    host.answers.push("/w/台本.txt");
    await ops.openProject();
    expect(host.questions[0].args.filters).toEqual([{ name: "Quorlin Writer", extensions: ["qrlproj", "txt", "docx", "doc"] }]);
    expect(state().title).toBe("台本");
    expect(state().path).toBe("/w/台本.txt");
    expect(state().isEdited()).toBe(false);
  });

  it("a path whose bytes are not UTF-8 fails with the host's text and changes nothing", async () => {
    host.files.set("/w/bad.qrlproj", "a\uFFFDb");
    const before = state().docLoadId;
    await ops.openProjectPath("/w/bad.qrlproj");
    expect(messages()).toEqual([["ファイル読み込みエラー", "stream did not contain valid UTF-8"]]);
    expect(state().docLoadId).toBe(before);
  });

  it("a .pdf from the operating system opens as a plain-text script", async () => {
    host.files.set("/w/scan.pdf", "%PDF-1.4 rubbish");
    await ops.routeOpenedPath("/w/scan.pdf");
    expect(state().title).toBe("scan");
    expect(state().text).toContain("%PDF-1.4 rubbish");
  });
});

describe("drafts", () => {
  it("exports the active draft with the title and draft name proposed, readable as a draft file", async () => {
    state().setTitle("夜の駅");
    edit("一稿の本文");
    host.answers.push("/w/out.qrldraft");
    await ops.exportDraftFile();
    expect(host.questions[0].args).toMatchObject({
      defaultPath: "夜の駅_初稿.qrldraft",
      filters: [{ name: "Quorlin Writer 稿", extensions: ["qrldraft"] }],
    });
    const file = project.parseDraftFile(host.files.get("/w/out.qrldraft")!);
    expect(file?.title).toBe("夜の駅");
    expect(file?.draft.body).toBe(body("一稿の本文"));
  });

  it("a failed export shows its own dialog", async () => {
    host.failWrites.set("/ro/x.qrldraft", "Read-only file system (os error 30)");
    host.answers.push("/ro/x.qrldraft");
    await ops.exportDraftFile();
    expect(messages()).toEqual([["稿のエクスポートに失敗しました", "Read-only file system (os error 30)"]]);
  });

  it("an imported draft whose name is taken is renamed, and the writer is told", async () => {
    const own = project.newProject();
    host.files.set("/w/初稿.qrldraft", project.serializeDraftFile({ ...own.drafts[0], body: body("他の") }, "t"));
    await ops.routeOpenedPath("/w/初稿.qrldraft");
    await ops.importDraftPath("/w/初稿.qrldraft");
    const names = state().drafts.map((d) => d.name);
    expect(names).toEqual(["初稿", "初稿 (2)", "初稿 (3)"]);
    expect(state().text).toBe(body("他の"));
    expect(messages()).toEqual([
      ["稿を読み込みました", "同じ名前の稿があるため「初稿 (2)」として追加しました。"],
      ["稿を読み込みました", "同じ名前の稿があるため「初稿 (3)」として追加しました。"],
    ]);
  });

  it("a draft file in capitals from the operating system is imported, not opened", async () => {
    const own = project.newProject();
    host.files.set("/w/B.QRLDRAFT", project.serializeDraftFile({ ...own.drafts[0], name: "別稿" }, ""));
    const path = state().path;
    await ops.routeOpenedPath("/w/B.QRLDRAFT");
    expect(state().drafts.map((d) => d.name)).toEqual(["初稿", "別稿"]);
    expect(state().path).toBe(path);
    expect(messages()).toEqual([]);
  });

  it("a file that holds no draft is refused; a read failure has its own title", async () => {
    host.files.set("/w/x.qrldraft", "ただのテキスト");
    host.answers.push("/w/x.qrldraft");
    await ops.importDraftFile();
    await ops.importDraftPath("/w/missing.qrldraft");
    expect(messages()).toEqual([
      ["稿を読み込めませんでした", "このファイルは稿ファイル（.qrldraft）ではないようです。"],
      ["稿のインポートに失敗しました", "No such file or directory (os error 2)"],
    ]);
    expect(state().drafts).toHaveLength(1);
  });
});

describe("names", () => {
  it.each([
    ["/a/b/台本.qrlproj", "台本"],
    ["/a/b/v1.2.final.txt", "v1.2.final"],
    ["/a/b/README", "README"],
    ["/a/b/.txt", ""],
    ["C:\\scripts\\夜.docx", "夜"],
    ["/a/b\\c.d/e", "e"],
  ])("baseName(%s) is %s", (path, name) => {
    expect(dialogs.baseName(path)).toBe(name);
  });

  it("exportBaseName uses the title, or 無題 / Untitled, with the draft in full-width parentheses", () => {
    expect(dialogs.exportBaseName()).toBe("無題（初稿）");
    state().setLangSetting("en");
    expect(dialogs.exportBaseName()).toBe("Untitled（初稿）");
    state().setTitle("  夜の駅 ");
    expect(dialogs.exportBaseName()).toBe("夜の駅（初稿）");
  });
});
