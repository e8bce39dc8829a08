// @vitest-environment jsdom
import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { digitsOnly, NumericInput } from "./NumericInput";

afterEach(cleanup);

describe("the number field", () => {
  it.each([
    ["１２", "12"],
    ["3列", "3"],
    ["a-1.5", "15"],
    ["", ""],
  ])("keeps the digits of %s: %s", (text, digits) => expect(digitsOnly(text)).toBe(digits));

  it("reports clamped numbers, waits through a composition and settles an empty field to the minimum", () => {
    const onChange = vi.fn();
    const { container } = render(<NumericInput value={10} min={1} max={30} onChange={onChange} />);
    const input = container.querySelector("input")!;
    fireEvent.focus(input);
    fireEvent.change(input, { target: { value: "45" } });
    expect([input.value, onChange.mock.lastCall]).toEqual(["30", [30]]);
    fireEvent.change(input, { target: { value: "0" } });
    expect([input.value, onChange.mock.lastCall]).toEqual(["0", [1]]);
    onChange.mockClear();
    fireEvent.compositionStart(input);
    fireEvent.change(input, { target: { value: "２" } });
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.compositionEnd(input, { target: { value: "２" } });
    expect([input.value, onChange.mock.lastCall]).toEqual(["2", [2]]);
    fireEvent.change(input, { target: { value: "" } });
    fireEvent.blur(input);
    expect([input.value, onChange.mock.lastCall]).toEqual(["1", [1]]);
  });
});
