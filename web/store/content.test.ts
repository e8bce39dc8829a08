import { describe, expect, it } from "vitest";
import { type Draft, emptyDraftContent } from "../model/project";
import { newCastMember } from "../model/records";
import {
  type ProjectFields,
  type SavedSnapshot,
  contentDiffers,
  isProjectEdited,
  liveDrafts,
  valueEquals,
} from "./content";

function draft(id: string, name: string, body = ""): Draft {
  return { id, name, created: 10, updated: 20, ...emptyDraftContent(), body };
}

function fields(drafts: Draft[], activeId = drafts[0].id): ProjectFields {
  const a = drafts.find((d) => d.id === activeId)!;
  return {
    title: "題",
    author: null,
    drafts,
    activeId,
    snippets: [],
    text: a.body,
    cast: a.cast,
    characterSuffixes: a.suffixes,
    cover: a.cover,
    characterOrder: a.characterOrder,
    castSheet: a.castSheet,
  };
}

const snapshotOf = (drafts: Draft[]): SavedSnapshot => ({ title: "題", author: "", drafts, snippets: [] });

describe("valueEquals", () => {
  it.each<[string, unknown, unknown, boolean]>([
    ["equal nested records", { a: [1, { b: "x" }] }, { a: [1, { b: "x" }] }, true],
    ["key order does not count", { a: 1, b: 2 }, { b: 2, a: 1 }, true],
    ["a key holding undefined counts as absent", { a: 1, b: undefined }, { a: 1 }, true],
    ["a missing key", { a: 1, b: 2 }, { a: 1 }, false],
    ["a different value deep down", { a: [1, { b: "x" }] }, { a: [1, { b: "y" }] }, false],
    ["an array is not an object", [], {}, false],
    ["lengths differ", [1, 2], [1, 2, 3], false],
    ["null against an object", null, {}, false],
    ["a number against its text", 1, "1", false],
  ])("%s", (_name, a, b, expected) => {
    expect(valueEquals(a, b)).toBe(expected);
    expect(valueEquals(b, a)).toBe(expected);
  });
});

describe("contentDiffers", () => {
  const base = { ...emptyDraftContent(), body: "x" };
  it.each<[string, object, boolean]>([
    ["the same content in new records", { ...emptyDraftContent(), body: "x" }, false],
    ["another body", { body: "y" }, true],
    ["another cast", { cast: [newCastMember("太郎")] }, true],
    ["another suffix list", { suffixes: ["（回想）"] }, true],
    ["another title page", { cover: { ...base.cover, right: { ...base.cover.right, align: "center" } } }, true],
    ["another character order", { characterOrder: ["太郎"] }, true],
    ["another cast sheet", { castSheet: { pages: [{ columns: [null] }] } }, true],
  ])("%s", (_name, change, expected) => {
    expect(contentDiffers(base, { ...base, ...change })).toBe(expected);
  });
});

describe("liveDrafts", () => {
  it("rebuilds only the active draft, stamping updated only when its content changed", () => {
    const a = draft("a", "初稿", "A");
    const b = draft("b", "第2稿", "B");
    const same = liveDrafts(fields([a, b], "b"), 99);
    expect(same[0]).toBe(a);
    expect(same[1]).not.toBe(b);
    expect(same[1]).toEqual(b);
    const changed = liveDrafts({ ...fields([a, b], "b"), text: "B2" }, 99);
    expect(changed[1]).toMatchObject({ id: "b", name: "第2稿", created: 10, updated: 99, body: "B2" });
    expect(b.body).toBe("B");
  });
});

describe("isProjectEdited", () => {
  const a = draft("a", "初稿", "A");
  const b = draft("b", "第2稿", "B");

  it.each<[string, Draft[], boolean]>([
    ["the same records", [a, b], false],
    ["copies differing only in their times", [{ ...a, created: 1, updated: 2 }, { ...b, updated: 3 }], false],
    ["the drafts in another order", [b, a], true],
    ["a draft missing", [a], true],
    ["an inactive draft with another body", [a, { ...b, body: "B!" }], true],
    ["an inactive draft renamed", [a, { ...b, name: "改" }], true],
    ["an inactive draft with another id", [a, { ...b, id: "z" }], true],
  ])("%s", (_name, drafts, expected) => {
    expect(isProjectEdited(fields(drafts, "a"), snapshotOf([a, b]))).toBe(expected);
  });

  it("compares the active draft by its live fields, not its stale entry in the list", () => {
    const stale = { ...fields([a, b], "a"), drafts: [{ ...a, body: "old" }, b] };
    expect(isProjectEdited(stale, snapshotOf([a, b]))).toBe(false);
    expect(isProjectEdited({ ...fields([a, b], "a"), text: "A!" }, snapshotOf([a, b]))).toBe(true);
  });

  it("counts the title and author with none as empty, and edits without a snapshot", () => {
    expect(isProjectEdited({ ...fields([a]), title: "題", author: "" }, snapshotOf([a]))).toBe(false);
    expect(isProjectEdited({ ...fields([a]), title: null }, snapshotOf([a]))).toBe(true);
    expect(isProjectEdited({ ...fields([a]), author: "人" }, snapshotOf([a]))).toBe(true);
    expect(isProjectEdited(fields([a]), null)).toBe(true);
  });
});
