// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { hideDrawnCaret } from "./drawnCaret";

describe("hiding the drawn caret", () => {
  it("keeps the bar in its container, hidden, and gives the native caret back", () => {
    // Taking the bar out of the container would make the engine lay out the whole script again.
    const container = document.createElement("div");
    container.className = "qrl-prose pm-drawn-caret-host";
    const bar = document.createElement("div");
    container.appendChild(bar);
    hideDrawnCaret(container, bar);
    expect(bar.parentNode).toBe(container);
    expect(bar.style.display).toBe("none");
    expect(container.classList.contains("pm-drawn-caret-host")).toBe(false);
    // A bar never shown stays out of the page.
    const unplaced = document.createElement("div");
    hideDrawnCaret(container, unplaced);
    expect(unplaced.parentNode).toBeNull();
  });
});
