// A bare contenteditable holding the sample script, one paragraph per line: the engine's own editing alone.

import { setUpBarePage } from "./barePage";
import { sampleLines } from "./keyBench";
import { settle } from "./keyBench";

const takeKeyTimes = setUpBarePage();
const root = document.getElementById("editor") as HTMLElement;

function lineElement(line: number): HTMLElement {
  const el = root.children[line];
  if (!(el instanceof HTMLElement)) throw new Error(`no line ${line}`);
  return el;
}

window.__qrlKeyBench = {
  async load(pages) {
    root.replaceChildren(
      ...sampleLines(pages).map((text) => {
        const p = document.createElement("p");
        if (text) p.textContent = text;
        else p.appendChild(document.createElement("br"));
        return p;
      }),
    );
    await settle();
    return root.children.length;
  },
  async caret(line, offset) {
    const el = lineElement(line);
    root.focus();
    const text = el.firstChild;
    if (!(text instanceof Text) || text.data.length < offset) throw new Error(`line ${line} is shorter than ${offset}`);
    getSelection()?.collapse(text, offset);
    el.scrollIntoView({ block: "center", inline: "center" });
    await settle();
  },
  lineText: (line) => lineElement(line).textContent ?? "",
  lineCount: () => root.children.length,
  takeKeyTimes,
};
