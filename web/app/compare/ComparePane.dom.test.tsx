// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { deriveDocument } from "../../manuscript/derived";
import { sheetPitch } from "../../manuscript/grid";
import { appStore } from "../../store";
import { sampleScript } from "../../testing/editorBench";
import { stubLayout } from "../../testing/stubLayout";
import { docOfText } from "../frame/useDerivedDocument";
import { ComparePane } from "./ComparePane";

beforeAll(() => {
  stubLayout();
  appStore.getState().setLangSetting("ja");
});
afterEach(cleanup);

describe("the comparison pane", () => {
  // The pane draws only the lines near its screen; its width must still span every page, or its
  // pages stand off their sheets and a width read back from the lines drawn keeps growing.
  it.each([1, 30])("spans the %i-page draft's sheets before any line is measured", (pages) => {
    const text = sampleScript(pages);
    const count = deriveDocument(docOfText(text)).pageCount;
    const { container } = render(<ComparePane name="第二稿" text={text} heightPct={50} />);
    const prose = container.querySelector<HTMLElement>(".qrl-compare-prose")!;
    const root = prose.querySelector<HTMLElement>(".ProseMirror")!;
    const width = `${count * sheetPitch - 86}px`;
    expect(count).toBeGreaterThanOrEqual(pages);
    expect(prose.style.width).toBe(width);
    expect(root.style.width).toBe("100%");
  });
});
