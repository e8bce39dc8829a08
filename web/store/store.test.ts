import { beforeEach, describe, expect, it, vi } from "vitest";
import { type CastSheet, emptyCastSheet, newDefaultSheetPage } from "../model/castSheet";
import { type Draft, type Project, emptyDraftContent } from "../model/project";
import { type Snippet, newCastMember, newDefaultCover } from "../model/records";
import { type AppStore, type AppStoreInit, createAppStore, fallbackStoreInit } from "./index";
import type { StoreApi } from "zustand/vanilla";

const written = vi.hoisted(() => ({ appSnippets: [] as unknown[] }));
vi.mock("./settings", async (importOriginal) => {
  const original = await importOriginal<typeof import("./settings")>();
  return {
    ...original,
    writeAppSnippets: (list: unknown) => {
      written.appSnippets.push(list);
    },
    applyTheme: () => {},
  };
});

beforeEach(() => {
  written.appSnippets = [];
});

// ---- Builders ----

const line = (text: string) => JSON.stringify({ type: "action", text });

function draft(id: string, name: string, body = "", extra: Partial<Draft> = {}): Draft {
  return { id, name, created: 1000, updated: 2000, ...emptyDraftContent(), body, ...extra };
}

function snippet(id: string, scope: Snippet["scope"], order: number, text = "text " + id): Snippet {
  return { id, type: "action", text, label: "", scope, order };
}

function project(drafts: Draft[], extra: Partial<Project> = {}): Project {
  return { title: "作品", author: "作者", drafts, activeId: drafts[0].id, snippets: [], ...extra };
}

function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const v of Object.values(value)) deepFreeze(v);
  }
  return value;
}

/** A store holding three drafts (B active), one application and two project snippets, saved. */
function loadedStore(init: Partial<AppStoreInit> = {}): StoreApi<AppStore> {
  const store = createAppStore({ ...fallbackStoreInit, snippets: [snippet("app1", "app", 0)], ...init });
  const p = project([draft("a", "初稿", line("一")), draft("b", "第2稿", line("二")), draft("c", "第3稿", line("三"))], {
    activeId: "b",
    snippets: [snippet("p1", "project", 1), snippet("p2", "project", 2)],
  });
  store.getState().loadProject(p, "/tmp/作品.qrlproj");
  return store;
}

/** Runs an action on a frozen state, so that changing any record in place throws. */
function run<T>(store: StoreApi<AppStore>, action: (s: AppStore) => T): T {
  deepFreeze(store.getState());
  return action(store.getState());
}

// ---- The edited check ----

describe("the edited check", () => {
  it("starts unedited for the initial project and right after a load", () => {
    expect(createAppStore().getState().isEdited()).toBe(false);
    expect(loadedStore().getState().isEdited()).toBe(false);
  });

  it.each<[string, (s: AppStore) => void]>([
    ["a new title", (s) => s.setTitle("別題")],
    ["a new author", (s) => s.setAuthor("別人")],
    ["the active draft's text", (s) => s.setText(line("二") + "\n" + line("追加"))],
    ["another draft's text", (s) => (s.switchDraft("a"), s.setText(line("変更")))],
    ["an inactive draft changed earlier", (s) => (s.switchDraft("a"), s.setText(line("変更")), s.switchDraft("b"))],
    ["a character added", (s) => s.addCharacter("太郎")],
    ["a user suffix", (s) => s.addCharacterSuffix("（回想）")],
    ["the title page's size", (s) => s.updateCover("right", { fontSize: 20 })],
    ["the character order", (s) => s.setCharacterOrder(["太郎"])],
    ["the cast sheet", (s) => s.setCastSheet({ pages: [newDefaultSheetPage()] })],
    ["a draft renamed", (s) => s.renameDraft("c", "決定稿")],
    ["a draft added", (s) => s.addDraft("", { body: true, chars: true, cover: true, castSheet: true })],
    ["a draft deleted", (s) => s.deleteDraft("c")],
    ["a draft imported", (s) => s.importDraft(draft("x", "他稿"))],
    ["a project snippet added", (s) => s.addSnippet({ type: "action", text: "x", label: "", scope: "project" })],
    ["a project snippet edited", (s) => s.updateSnippet("p1", { label: "新" })],
    ["a project snippet removed", (s) => s.removeSnippet("p2")],
    ["project snippets moved", (s) => s.reorderSnippets(["app1", "p2", "p1"])],
    ["an application snippet moved past a project one", (s) => s.reorderSnippets(["p1", "app1", "p2"])],
    ["forceDirty", (s) => s.forceDirty()],
  ])("counts %s", (_name, action) => {
    const store = loadedStore();
    run(store, action);
    expect(store.getState().isEdited()).toBe(true);
  });

  it.each<[string, (s: AppStore) => void]>([
    ["zoom", (s) => (s.setZoom(2), s.stepZoom(1), s.setZoomAuto(true), s.setZoomFit(1.3))],
    ["theme and language", (s) => (s.setThemeSetting("dark"), s.setLangSetting("en"))],
    ["the auto-save interval", (s) => s.setAutoSaveInterval(10)],
    ["highlights", (s) => (s.toggleHighlightCharacter("太郎"), s.toggleHighlightCharacter("花子"))],
    ["the view and graph focus", (s) => (s.setActiveView("graph"), s.setGraphFocus({ kind: "scene", sceneIndex: 1 }))],
    ["find state", (s) => s.setFind({ searchTerm: "一", openSearch: true, matchIndex: 0, matchCount: 1 })],
    ["export state", (s) => (s.setPdfLayout("a4-2up"), s.setExporting(true), s.setExportCover(false), s.setExportCast(false))],
    ["derived data", (s) => s.setDocDerived({ pageCount: 2, pageSceneLabels: ["", ""], scenes: [] })],
    ["the suffix dialog", (s) => s.openSuffixEditor({ mode: "add" })],
    ["switching the active draft", (s) => s.switchDraft("c")],
    ["switching away and back", (s) => (s.switchDraft("c"), s.switchDraft("a"), s.switchDraft("b"))],
    ["switching to an unknown draft", (s) => s.switchDraft("nope")],
    ["a compare draft", (s) => s.setCompareDraft("a")],
    ["an application snippet edited", (s) => s.updateSnippet("app1", { text: "別" })],
    ["an application snippet added at the end", (s) => s.addSnippet({ type: "scene", text: "x", label: "", scope: "app" })],
    ["typing and undoing back to the saved text", (s) => (s.setText(line("二x")), s.setText(line("二")))],
    ["renaming a draft and back", (s) => (s.renameDraft("c", "仮"), s.renameDraft("c", "第3稿"))],
    ["a blank rename", (s) => s.renameDraft("a", "   ")],
    ["the title set to what it is", (s) => s.setTitle("作品")],
    ["an equal copy of a character list", (s) => s.setCharacterOrder([...s.characterOrder])],
    ["a refused delete", (s) => s.deleteDraft("nope")],
  ])("ignores %s", (_name, action) => {
    const store = loadedStore();
    run(store, action);
    expect(store.getState().isEdited()).toBe(false);
  });

  it("treats a title of none and an empty title alike", () => {
    const store = createAppStore();
    store.getState().setTitle("");
    store.getState().setAuthor("");
    expect(store.getState().isEdited()).toBe(false);
    store.getState().setTitle(null);
    expect(store.getState().isEdited()).toBe(false);
  });

  it("ends with markSaved, which snapshots the merged drafts, the title and the path", () => {
    const store = loadedStore();
    const s = store.getState();
    s.setText(line("保存前"));
    s.forceDirty();
    expect(store.getState().isEdited()).toBe(true);
    store.getState().markSaved({ title: "新題", path: "/tmp/新題.qrlproj" });
    const after = store.getState();
    expect(after.isEdited()).toBe(false);
    expect(after.title).toBe("新題");
    expect(after.path).toBe("/tmp/新題.qrlproj");
    expect(after.drafts.find((d) => d.id === "b")?.body).toBe(line("保存前"));
    expect(after.savedSnapshot?.title).toBe("新題");
    expect(after.savedSnapshot?.author).toBe("作者");
    expect(after.savedSnapshot?.snippets.map((x) => x.id)).toEqual(["p1", "p2"]);
  });

  it("shows a project as edited when merging with the application snippets renumbers its own", () => {
    const store = createAppStore({ ...fallbackStoreInit, snippets: [snippet("app1", "app", 0), snippet("app2", "app", 1)] });
    store.getState().loadProject(project([draft("a", "初稿")], { snippets: [snippet("p1", "project", 0)] }), null);
    // The project snippet ties with app1 at 0, follows it, and is renumbered 1 instead of its stored 0.
    expect(store.getState().snippets.map((x) => [x.id, x.order])).toEqual([["app1", 0], ["p1", 1], ["app2", 2]]);
    expect(store.getState().isEdited()).toBe(true);
  });
});

// ---- Notification and records ----

describe("store behaviour", () => {
  it("notifies with a new state after every action, also one that changes nothing", () => {
    const store = loadedStore();
    const seen: AppStore[] = [];
    store.subscribe((s) => seen.push(s));
    const before = store.getState();
    before.deleteDraft("nope");
    before.addCharacter("   ");
    before.switchDraft("b");
    expect(seen).toHaveLength(3);
    expect(seen[0]).not.toBe(before);
    expect(seen[2].drafts).toBe(seen[0].drafts);
  });

  it("answers the two queries without notifying", () => {
    const store = loadedStore();
    const listener = vi.fn();
    store.subscribe(listener);
    store.getState().isEdited();
    store.getState().currentProject();
    expect(listener).not.toHaveBeenCalled();
  });

  it("gives currentProject the live content of the active draft and only project snippets", () => {
    const store = loadedStore();
    store.getState().setText(line("最新"));
    store.getState().setTitle(null);
    const p = store.getState().currentProject();
    expect(p.title).toBe("");
    expect(p.author).toBe("作者");
    expect(p.activeId).toBe("b");
    expect(p.drafts.map((d) => d.body)).toEqual([line("一"), line("最新"), line("三")]);
    expect(p.snippets.map((x) => x.id)).toEqual(["p1", "p2"]);
    // Merging is a query here: the store's own list is untouched.
    expect(store.getState().drafts[1].body).toBe(line("二"));
  });
});

// ---- Loading ----

describe("loadProject", () => {
  const filledTitle = [[{ text: "作品" }]];
  const filledCredit = [[{ text: "脚本：作者" }]];

  it.each<[string, Partial<Project>, unknown, unknown, boolean, boolean]>([
    ["an empty title page takes title and credit", {}, filledTitle, filledCredit, false, false],
    ["no title and no author leave it empty", { title: "", author: "" }, [], [], false, false],
    ["a blank author gives no credit", { author: "  " }, filledTitle, [], false, false],
  ])("%s", (_name, extra, title, left, titleEdited, leftEdited) => {
    const store = createAppStore();
    store.getState().loadProject(project([draft("a", "初稿")], extra), "/p.qrlproj");
    const s = store.getState();
    expect(s.cover.title.content).toEqual(title);
    expect(s.cover.left.content).toEqual(left);
    expect(s.coverTitleEdited).toBe(titleEdited);
    expect(s.coverLeftEdited).toBe(leftEdited);
    expect(s.drafts[0].cover).toBe(s.cover);
    expect(s.savedSnapshot?.drafts[0].cover).toBe(s.cover);
    expect(s.isEdited()).toBe(false);
  });

  it("keeps parts that already have lines as the writer's own", () => {
    const cover = newDefaultCover();
    cover.title.content = [[{ text: "自分の題" }]];
    const store = createAppStore();
    store.getState().loadProject(project([draft("a", "初稿", "", { cover })]), null);
    const s = store.getState();
    expect(s.cover.title.content).toEqual([[{ text: "自分の題" }]]);
    expect(s.cover.left.content).toEqual([[{ text: "脚本：作者" }]]);
    expect(s.coverTitleEdited).toBe(true);
    expect(s.coverLeftEdited).toBe(false);
    s.setTitle("別題");
    s.setAuthor("別人");
    expect(store.getState().cover.title.content).toEqual([[{ text: "自分の題" }]]);
    expect(store.getState().cover.left.content).toEqual([[{ text: "脚本：別人" }]]);
  });

  it("fills only the active draft's title page, keeping the other drafts as given", () => {
    const a = draft("a", "初稿");
    const b = draft("b", "第2稿");
    const store = createAppStore();
    store.getState().loadProject(project([a, b], { activeId: "b" }), null);
    const s = store.getState();
    expect(s.drafts[0]).toBe(a);
    expect(s.drafts[1].cover.title.content).toEqual(filledTitle);
    expect(b.cover.title.content).toEqual([]);
  });

  it("follows title and author after loading, until the writer edits the part", () => {
    const store = createAppStore();
    store.getState().loadProject(project([draft("a", "初稿")]), null);
    store.getState().setTitle("改題");
    expect(store.getState().cover.title.content).toEqual([[{ text: "改題" }]]);
    store.getState().setTitle("");
    expect(store.getState().cover.title.content).toEqual([]);
    store.getState().updateCover("title", { content: [[{ text: "手書き" }]] });
    expect(store.getState().coverTitleEdited).toBe(true);
    store.getState().setTitle("また改題");
    expect(store.getState().cover.title.content).toEqual([[{ text: "手書き" }]]);
    expect(store.getState().title).toBe("また改題");
  });

  it("makes the first draft active when activeId names none, and replaces the whole project state", () => {
    const store = loadedStore();
    store.getState().setCompareDraft("a");
    const before = store.getState();
    const p = project([draft("x", "X稿", line("x")), draft("y", "Y稿")], { activeId: "zz", title: "", author: "" });
    store.getState().loadProject(p, null);
    const s = store.getState();
    expect(s.activeId).toBe("x");
    expect(s.text).toBe(line("x"));
    expect(s.title).toBeNull();
    expect(s.author).toBeNull();
    expect(s.path).toBeNull();
    expect(s.compareDraftId).toBeNull();
    expect(s.docLoadId).toBe(before.docLoadId + 1);
    expect(s.snippets.map((x) => x.id)).toEqual(["app1"]);
    expect(s.savedSnapshot).toEqual({ title: "", author: "", drafts: s.drafts, snippets: [] });
  });

  it("leaves settings, view, find, highlights and export flags alone", () => {
    const store = loadedStore();
    const s = store.getState();
    s.setZoom(2);
    s.setActiveView("cover");
    s.setFind({ searchTerm: "一" });
    s.toggleHighlightCharacter("太郎");
    s.setExportCast(false);
    store.getState().loadProject(project([draft("x", "X稿")]), null);
    const after = store.getState();
    expect([after.zoom, after.activeView, after.searchTerm, after.highlightedCharacters, after.exportCast]).toEqual([
      2,
      "cover",
      "一",
      ["太郎"],
      false,
    ]);
  });
});

// ---- Drafts ----

describe("draft actions", () => {
  it("merges the active draft into the list when switching, stamping updated only on a change", () => {
    const store = loadedStore();
    const old = store.getState().drafts;
    store.getState().switchDraft("a");
    let s = store.getState();
    expect(s.drafts[0]).toBe(old[0]);
    expect(s.drafts[1]).not.toBe(old[1]);
    expect(s.drafts[1].updated).toBe(2000);
    s.setText(line("改"));
    store.getState().switchDraft("c");
    s = store.getState();
    expect(s.drafts[0].body).toBe(line("改"));
    expect(s.drafts[0].updated).toBeGreaterThan(2000);
    expect(s.text).toBe(line("三"));
    expect(s.docLoadId).toBe(3);
  });

  it.each<[string, string | null, string, string | null]>([
    ["clears the compare draft that becomes active", "a", "a", null],
    ["keeps another compare draft", "c", "a", "c"],
  ])("switchDraft %s", (_name, compare, to, expected) => {
    const store = loadedStore();
    store.getState().setCompareDraft(compare);
    store.getState().switchDraft(to);
    expect(store.getState().compareDraftId).toBe(expected);
  });

  it("does nothing but notify when switching to the active draft", () => {
    const store = loadedStore();
    const before = store.getState();
    before.switchDraft("b");
    const s = store.getState();
    expect(s.drafts).toBe(before.drafts);
    expect(s.docLoadId).toBe(before.docLoadId);
  });

  it("merges but keeps the active draft on an unknown id", () => {
    const store = loadedStore();
    store.getState().setText(line("新"));
    store.getState().switchDraft("nope");
    const s = store.getState();
    expect(s.activeId).toBe("b");
    expect(s.drafts[1].body).toBe(line("新"));
    expect(s.docLoadId).toBe(1);
  });

  it.each<[string, string, string | null, string, string]>([
    ["a blank name counts the drafts", "  ", null, "第4稿", line("二")],
    ["a name is trimmed", " 改訂稿 ", null, "改訂稿", line("二")],
    ["a source id copies that draft", "写し", "c", "写し", line("三")],
    ["an unknown source falls back to the active draft", "写し", "nope", "写し", line("二")],
  ])("addDraft: %s", (_name, name, sourceId, expectedName, expectedBody) => {
    const store = loadedStore();
    store.getState().addDraft(name, { body: true, chars: false, cover: false, castSheet: false }, sourceId);
    const s = store.getState();
    expect(s.drafts).toHaveLength(4);
    const added = s.drafts[3];
    expect(added.name).toBe(expectedName);
    expect(s.activeId).toBe(added.id);
    expect(s.text).toBe(expectedBody);
    expect(s.docLoadId).toBe(2);
  });

  it("addDraft copies from the live content of the active draft and takes only what the options ask", () => {
    const store = loadedStore();
    const s0 = store.getState();
    s0.setText(line("未保存"));
    s0.addCharacter("太郎");
    store.getState().addDraft("", { body: true, chars: false, cover: true, castSheet: false });
    const s = store.getState();
    expect(s.text).toBe(line("未保存"));
    expect(s.cast).toEqual([]);
    expect(s.drafts[1].body).toBe(line("未保存"));
    expect(s.drafts[1].cast.map((m) => m.familyName)).toEqual(["太郎"]);
  });

  it("addDraft with a blank name and two drafts names the new one 第3稿", () => {
    const store = createAppStore();
    store.getState().loadProject(project([draft("a", "初稿"), draft("b", "第2稿")]), null);
    store.getState().addDraft("", { body: false, chars: false, cover: false, castSheet: false });
    expect(store.getState().drafts.map((d) => d.name)).toEqual(["初稿", "第2稿", "第3稿"]);
  });

  it.each<[string, string, string, string[]]>([
    ["trims the new name", "c", "  決定稿 ", ["初稿", "第2稿", "決定稿"]],
    ["keeps the old name when blank", "c", " \u3000 ", ["初稿", "第2稿", "第3稿"]],
    ["renames the active draft too", "b", "今の稿", ["初稿", "今の稿", "第3稿"]],
    ["ignores an unknown id", "nope", "x", ["初稿", "第2稿", "第3稿"]],
  ])("renameDraft %s", (_name, id, name, expected) => {
    const store = loadedStore();
    run(store, (s) => s.renameDraft(id, name));
    expect(store.getState().drafts.map((d) => d.name)).toEqual(expected);
  });

  it("importDraft appends a renamed copy, activates it and answers the final name", () => {
    const store = loadedStore();
    store.getState().setText(line("作業中"));
    const incoming = draft("a", "初稿", line("外"), { cast: [newCastMember("客")] });
    const name = run(store, (s) => s.importDraft(incoming));
    const s = store.getState();
    expect(name).toBe("初稿 (2)");
    expect(s.drafts.map((d) => d.name)).toEqual(["初稿", "第2稿", "第3稿", "初稿 (2)"]);
    expect(s.drafts[1].body).toBe(line("作業中"));
    expect(s.activeId).toBe(s.drafts[3].id);
    expect(s.activeId).not.toBe("a");
    expect(s.text).toBe(line("外"));
    expect(s.cast).toEqual(incoming.cast);
    expect(s.cast).not.toBe(incoming.cast);
    expect(s.docLoadId).toBe(2);
  });

  it("deleteDraft with a single draft changes nothing", () => {
    const store = createAppStore();
    const before = store.getState();
    before.deleteDraft(before.activeId);
    expect(store.getState().drafts).toBe(before.drafts);
    expect(store.getState().docLoadId).toBe(0);
  });

  it.each<[string, string, string | null, string, string[], string | null, number]>([
    ["the active one activates the first remaining", "b", null, "a", ["a", "c"], null, 2],
    ["the first while active elsewhere keeps the active one", "a", null, "b", ["b", "c"], null, 1],
    ["the compare draft clears the comparison", "c", "c", "b", ["a", "b"], null, 1],
    ["the active one clears a comparison with its successor", "b", "a", "a", ["a", "c"], null, 2],
    ["another one keeps the comparison", "a", "c", "b", ["b", "c"], "c", 1],
  ])("deleteDraft of %s", (_name, id, compare, active, ids, expectedCompare, loadId) => {
    const store = loadedStore();
    store.getState().setCompareDraft(compare);
    run(store, (s) => s.deleteDraft(id));
    const s = store.getState();
    expect(s.activeId).toBe(active);
    expect(s.drafts.map((d) => d.id)).toEqual(ids);
    expect(s.compareDraftId).toBe(expectedCompare);
    expect(s.docLoadId).toBe(loadId);
  });

  it("deleteDraft keeps the live content of the active draft when another is deleted", () => {
    const store = loadedStore();
    store.getState().setText(line("生"));
    store.getState().deleteDraft("a");
    const s = store.getState();
    expect(s.text).toBe(line("生"));
    expect(s.drafts[0].body).toBe(line("生"));
  });

  it.each<[string, string | null | undefined, string | null]>([
    ["another existing draft", "c", "c"],
    ["the active draft", "b", null],
    ["an unknown draft", "nope", null],
    ["none", null, null],
    ["nothing given", undefined, null],
  ])("setCompareDraft with %s", (_name, id, expected) => {
    const store = loadedStore();
    store.getState().setCompareDraft("a");
    store.getState().setCompareDraft(id);
    expect(store.getState().compareDraftId).toBe(expected);
  });
});

// ---- Title page ----

describe("title and title page", () => {
  it("updateCover lays the patch over one part and marks only a content change as the writer's own", () => {
    const store = createAppStore();
    const before = store.getState().cover;
    run(store, (s) => s.updateCover("left", { fontSize: 9, align: "top" }));
    let s = store.getState();
    expect(s.cover.left).toEqual({ content: [], fontSize: 9, align: "top" });
    expect(s.cover.right).toBe(before.right);
    expect(s.coverLeftEdited).toBe(false);
    run(store, (x) => x.updateCover("left", { content: [[{ text: "2026年" }]] }));
    s = store.getState();
    expect(s.coverLeftEdited).toBe(true);
    expect(s.coverTitleEdited).toBe(false);
    s.setAuthor("作者");
    expect(store.getState().cover.left.content).toEqual([[{ text: "2026年" }]]);
    expect(store.getState().author).toBe("作者");
  });

  it("setTitle keeps the same cover when the title part already shows that title", () => {
    const store = createAppStore();
    store.getState().setTitle("題");
    const cover = store.getState().cover;
    store.getState().setTitle("題");
    expect(store.getState().cover).toBe(cover);
  });
});

// ---- Characters and suffixes ----

describe("characters", () => {
  function sheetWith(columns: Array<string | null>[]): CastSheet {
    return { pages: columns.map((c) => ({ ...newDefaultSheetPage(), columns: c })) };
  }

  it("removeCharacter empties every column holding the name and drops it from order and highlights", () => {
    const store = createAppStore();
    const s0 = store.getState();
    s0.addCharacter("太郎");
    s0.addCharacter("花子");
    s0.setCharacterOrder(["花子", "太郎"]);
    s0.toggleHighlightCharacter("太郎");
    s0.toggleHighlightCharacter("花子");
    const page1 = sheetWith([["花子", null]]).pages[0];
    s0.setCastSheet({ pages: [page1, sheetWith([["太郎", "花子", "太郎"]]).pages[0]] });
    run(store, (s) => s.removeCharacter("太郎"));
    const s = store.getState();
    expect(s.cast.map((m) => m.familyName)).toEqual(["花子"]);
    expect(s.characterOrder).toEqual(["花子"]);
    expect(s.highlightedCharacters).toEqual(["花子"]);
    expect(s.castSheet.pages[1].columns).toEqual([null, "花子", null]);
    expect(s.castSheet.pages[0]).toBe(page1);
  });

  it("removeCharacter of an unknown name changes nothing, and leaves a sheet without the name as it is", () => {
    const store = createAppStore();
    store.getState().addCharacter("太郎");
    const sheet = emptyCastSheet();
    store.getState().setCastSheet(sheet);
    const before = store.getState();
    before.removeCharacter("次郎");
    expect(store.getState().cast).toBe(before.cast);
    store.getState().removeCharacter("太郎");
    expect(store.getState().castSheet).toBe(sheet);
  });

  it.each<[string, string, string[]]>([
    ["a new name is trimmed and appended", " 次郎 ", ["太郎", "次郎"]],
    ["a blank name is ignored", " \u3000", ["太郎"]],
    ["an existing display name is ignored", "太郎", ["太郎"]],
  ])("addCharacter: %s", (_name, name, expected) => {
    const store = createAppStore();
    store.getState().addCharacter("太郎");
    run(store, (s) => s.addCharacter(name));
    expect(store.getState().cast.map((m) => m.familyName)).toEqual(expected);
  });

  it("upsertCharacter replaces the member by display name, or appends", () => {
    const store = createAppStore();
    store.getState().addCharacter("太郎");
    store.getState().addCharacter("花子");
    const taro = { ...newCastMember("山田"), givenName: "太郎", displayGiven: true, age: "30" };
    run(store, (s) => s.upsertCharacter("太郎", taro));
    run(store, (s) => s.upsertCharacter("次郎", newCastMember("次郎")));
    expect(store.getState().cast.map((m) => [m.familyName, m.age])).toEqual([
      ["山田", "30"],
      ["花子", ""],
      ["次郎", ""],
    ]);
  });

  it("toggles highlights on and off, appending at the end", () => {
    const store = createAppStore();
    const s = store.getState();
    s.toggleHighlightCharacter("a");
    s.toggleHighlightCharacter("b");
    s.toggleHighlightCharacter("a");
    s.toggleHighlightCharacter("c");
    expect(store.getState().highlightedCharacters).toEqual(["b", "c"]);
    store.getState().clearHighlightedCharacters();
    expect(store.getState().highlightedCharacters).toEqual([]);
  });

  it.each<[string, (s: AppStore) => void, string[]]>([
    ["add trims and appends", (s) => s.addCharacterSuffix(" （電話） "), ["（回想）", "（電話）"]],
    ["add ignores a blank", (s) => s.addCharacterSuffix("  "), ["（回想）"]],
    ["add ignores a present one", (s) => s.addCharacterSuffix("（回想）"), ["（回想）"]],
    ["add ignores a built-in one", (s) => s.addCharacterSuffix("（Ｍ）"), ["（回想）"]],
    ["rename replaces in place", (s) => (s.addCharacterSuffix("（夢）"), s.renameCharacterSuffix("（回想）", "（過去）")), ["（過去）", "（夢）"]],
    ["rename ignores a built-in target", (s) => s.renameCharacterSuffix("（回想）", "（ＯＳ）"), ["（回想）"]],
    ["rename ignores a present target", (s) => (s.addCharacterSuffix("（夢）"), s.renameCharacterSuffix("（回想）", "（夢）")), ["（回想）", "（夢）"]],
    ["rename ignores a blank", (s) => s.renameCharacterSuffix("（回想）", " "), ["（回想）"]],
    ["remove drops it", (s) => s.removeCharacterSuffix("（回想）"), []],
  ])("suffixes: %s", (_name, action, expected) => {
    const store = createAppStore();
    store.getState().addCharacterSuffix("（回想）");
    run(store, (s) => action(s));
    expect(store.getState().characterSuffixes).toEqual(expected);
  });

  it("opens and closes the suffix editor", () => {
    const store = createAppStore();
    store.getState().openSuffixEditor({ mode: "edit", suffix: "（回想）" });
    expect(store.getState().suffixEditor).toEqual({ mode: "edit", suffix: "（回想）" });
    store.getState().closeSuffixEditor();
    expect(store.getState().suffixEditor).toBeNull();
  });
});

// ---- Snippets ----

describe("snippets", () => {
  const ids = (s: AppStore) => s.snippets.map((x) => `${x.id}:${x.order}`);

  it("addSnippet appends with a new id and the next order, then writes the application snippets", () => {
    const store = loadedStore();
    run(store, (s) => s.addSnippet({ type: "dialog", text: "はい", label: "返事", scope: "app" }));
    const s = store.getState();
    const added = s.snippets[3];
    expect(added).toMatchObject({ type: "dialog", text: "はい", label: "返事", scope: "app", order: 3 });
    expect(added.id).toMatch(/^s[0-9a-z]+-[0-9a-z]{6}$/);
    expect(written.appSnippets.at(-1)).toEqual([s.snippets[0], added]);
  });

  it("addSnippet with ten snippets present changes nothing", () => {
    const ten = Array.from({ length: 10 }, (_, i) => snippet("s" + i, "app", i));
    const store = createAppStore({ ...fallbackStoreInit, snippets: ten });
    const before = store.getState().snippets;
    store.getState().addSnippet({ type: "action", text: "x", label: "", scope: "project" });
    expect(store.getState().snippets).toEqual(before);
  });

  it("updateSnippet lays the patch over one snippet and keeps its id", () => {
    const store = loadedStore();
    run(store, (s) => s.updateSnippet("p1", { text: "新しい", label: "L" }));
    expect(store.getState().snippets[1]).toMatchObject({ id: "p1", text: "新しい", label: "L", order: 1 });
    expect(written.appSnippets).toHaveLength(1);
  });

  it("removeSnippet renumbers what is left", () => {
    const store = loadedStore();
    run(store, (s) => s.removeSnippet("app1"));
    expect(ids(store.getState())).toEqual(["p1:0", "p2:1"]);
    expect(written.appSnippets.at(-1)).toEqual([]);
  });

  it.each<[string, string[], string[]]>([
    ["puts the named ones first", ["p2", "app1"], ["p2:0", "app1:1", "p1:2"]],
    ["skips unknown ids and keeps every snippet", ["zz", "p2"], ["p2:0", "app1:1", "p1:2"]],
    ["takes a repeated id once", ["p1", "p1"], ["p1:0", "app1:1", "p2:2"]],
    ["with no ids keeps the order", [], ["app1:0", "p1:1", "p2:2"]],
  ])("reorderSnippets %s", (_name, order, expected) => {
    const store = loadedStore();
    run(store, (s) => s.reorderSnippets(order));
    expect(ids(store.getState())).toEqual(expected);
  });
});

// ---- Settings and view ----

describe("settings and view state", () => {
  it.each<[string, number, number]>([
    ["2.95 up one step reaches the limit", 2.95, 3],
    ["1 up one step", 1, 1.09375],
    ["1 down one step", 1, 0.90625],
  ])("stepZoom: %s", (_name, from, expected) => {
    const store = createAppStore({ ...fallbackStoreInit, zoom: from });
    store.getState().setZoomAuto(true);
    store.getState().stepZoom(expected < from ? -1 : 1);
    expect(store.getState().zoom).toBe(expected);
    expect(store.getState().zoomAuto).toBe(false);
  });

  it("stepZoom(0) resets to 1 and turns automatic zoom off", () => {
    const store = createAppStore({ ...fallbackStoreInit, zoom: 2, zoomAuto: true });
    store.getState().stepZoom(0);
    expect([store.getState().zoom, store.getState().zoomAuto]).toEqual([1, false]);
  });

  it("setZoom clamps and turns automatic zoom off; setZoomFit rounds down and keeps it", () => {
    const store = createAppStore({ ...fallbackStoreInit, zoomAuto: true });
    store.getState().setZoomFit(1.99);
    expect([store.getState().zoom, store.getState().zoomAuto]).toEqual([1.96875, true]);
    store.getState().setZoom(10);
    expect([store.getState().zoom, store.getState().zoomAuto]).toEqual([3, false]);
  });

  it.each<[number, number]>([
    [10, 10],
    [2.7, 2],
    [-3, 0],
    [0, 0],
  ])("setAutoSaveInterval(%d) stores %d", (minutes, expected) => {
    const store = createAppStore();
    store.getState().setAutoSaveInterval(minutes);
    expect(store.getState().autoSaveInterval).toBe(expected);
  });

  it.each<["ja" | "en", boolean]>([
    ["en", false],
    ["ja", true],
  ])("setLangSetting(%s) resolves the language", (setting, isJa) => {
    const store = createAppStore({ ...fallbackStoreInit, langSetting: "system" });
    store.getState().setLangSetting(setting);
    expect([store.getState().langSetting, store.getState().lang, store.getState().isJa]).toEqual([setting, setting, isJa]);
  });

  it("setThemeSetting stores the setting and its resolution", () => {
    const store = createAppStore();
    store.getState().setThemeSetting("dark");
    expect([store.getState().themeSetting, store.getState().theme]).toEqual(["dark", "dark"]);
  });

  it("keeps the graph focus only in the graph view", () => {
    const store = createAppStore();
    const focus = { kind: "character", name: "太郎" } as const;
    store.getState().setGraphFocus(focus);
    store.getState().setActiveView("graph");
    expect(store.getState().graphFocus).toBe(focus);
    store.getState().setActiveView("cover");
    expect(store.getState().graphFocus).toBeNull();
  });

  it("setFind lays only the given fields over the state", () => {
    const store = createAppStore();
    store.getState().setFind({ searchTerm: "夜", openSearch: true });
    store.getState().setFind({ matchIndex: 2, matchCount: 5 });
    const s = store.getState();
    expect([s.searchTerm, s.replaceTerm, s.openSearch, s.openReplace, s.matchIndex, s.matchCount]).toEqual([
      "夜",
      "",
      true,
      false,
      2,
      5,
    ]);
  });

  it("starts with the documented initial state", () => {
    const s = createAppStore({ ...fallbackStoreInit, snippets: [snippet("x", "app", 4)] }).getState();
    expect(s.drafts).toHaveLength(1);
    expect(s.drafts[0].name).toBe("初稿");
    expect(s.activeId).toBe(s.drafts[0].id);
    expect([s.text, s.title, s.author, s.path]).toEqual(["", null, null, null]);
    expect(s.savedSnapshot).toEqual({ title: "", author: "", drafts: s.drafts, snippets: [] });
    expect(s.snippets.map((x) => x.order)).toEqual([0]);
    expect([s.pdfLayout, s.exportCover, s.exportCast, s.activeView, s.matchIndex, s.docLoadId]).toEqual([
      "b5",
      true,
      true,
      "body",
      -1,
      0,
    ]);
  });
});
