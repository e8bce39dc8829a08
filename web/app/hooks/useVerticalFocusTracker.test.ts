// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { installVerticalFocusTracker } from "./useVerticalFocusTracker";

afterEach(() => {
  document.body.innerHTML = "";
});

function field(tag: "div" | "input", vertical: boolean): HTMLElement {
  const el = document.createElement(tag);
  if (tag === "div") el.contentEditable = "true";
  el.tabIndex = 0;
  if (vertical) el.style.writingMode = "vertical-rl";
  document.body.appendChild(el);
  return el;
}

describe("vertical focus tracker", () => {
  it("sends once at start and then only when the focused element's writing mode changes", async () => {
    const sent: boolean[] = [];
    const editor = field("div", true);
    const cover = field("div", true);
    const input = field("input", false);
    const stop = installVerticalFocusTracker(document, async (v) => {
      sent.push(v);
    });
    editor.focus();
    cover.focus();
    input.focus();
    input.blur();
    editor.focus();
    stop();
    input.focus();
    // Between two vertical fields the focus-out sees the body for a moment; the focus-in sets it right.
    expect(sent).toEqual([false, true, false, true, false, true]);
  });

  it("a refused hint is not retried and does not stop the tracker", async () => {
    const sent: boolean[] = [];
    const editor = field("div", true);
    const input = field("input", false);
    const stop = installVerticalFocusTracker(document, (v) => {
      sent.push(v);
      return Promise.reject(new Error("refused"));
    });
    editor.focus();
    input.focus();
    await Promise.resolve();
    stop();
    expect(sent).toEqual([false, true, false]);
  });
});
