// The script as a document: three line types and seven marks. The same rules draw the editor and
// read its own clipboard back.

import { Schema, type DOMOutputSpec } from "prosemirror-model";
import { isSceneVariant } from "../model/body";
import { isSafeColor } from "./color";

/** The schema of the script document. `action` comes first: it is the line the toolkit creates by itself. */
export const ScreenplaySchema = new Schema({
  nodes: {
    doc: { content: "block+" },
    action: {
      group: "block",
      content: "text*",
      toDOM: (): DOMOutputSpec => ["div", { class: "pm-line pm-line--action" }, 0],
      parseDOM: [{ tag: "div.pm-line--action" }],
    },
    scene: {
      group: "block",
      content: "text*",
      attrs: { variant: { default: "normal" } },
      toDOM: (node): DOMOutputSpec => {
        const v = String(node.attrs.variant);
        return ["div", { class: `pm-line pm-line--scene pm-scene--${v}`, "data-variant": v }, 0];
      },
      parseDOM: [
        {
          tag: "div.pm-line--scene",
          getAttrs: (dom: HTMLElement) => {
            const v = dom.getAttribute("data-variant");
            return { variant: v && isSceneVariant(v) ? v : "normal" };
          },
        },
      ],
    },
    dialog: {
      group: "block",
      content: "dialogCharacter dialogBody",
      toDOM: (): DOMOutputSpec => ["div", { class: "pm-line pm-line--dialog" }, 0],
      parseDOM: [{ tag: "div.pm-line--dialog" }],
    },
    dialogCharacter: {
      content: "text*",
      marks: "",
      toDOM: (): DOMOutputSpec => ["div", { class: "pm-dialog-character" }, 0],
      parseDOM: [{ tag: "div.pm-dialog-character" }],
    },
    dialogBody: {
      content: "text*",
      toDOM: (): DOMOutputSpec => ["div", { class: "pm-dialog-body" }, 0],
      parseDOM: [{ tag: "div.pm-dialog-body" }],
    },
    text: { group: "inline" },
  },
  marks: {
    bold: {
      toDOM: (): DOMOutputSpec => ["strong", 0],
      parseDOM: [{ tag: "strong" }, { tag: "b" }],
    },
    italic: {
      toDOM: (): DOMOutputSpec => ["em", 0],
      parseDOM: [{ tag: "em" }, { tag: "i" }],
    },
    underline: {
      toDOM: (): DOMOutputSpec => ["u", 0],
      parseDOM: [{ tag: "u" }],
    },
    strike: {
      toDOM: (): DOMOutputSpec => ["s", 0],
      parseDOM: [{ tag: "s" }, { tag: "del" }],
    },
    tcy: {
      inclusive: false,
      toDOM: (): DOMOutputSpec => ["span", { class: "pm-tcy" }, 0],
      parseDOM: [{ tag: "span.pm-tcy" }],
    },
    textColor: {
      attrs: { color: {} },
      toDOM: (mark): DOMOutputSpec => {
        const c = String(mark.attrs.color);
        return ["span", isSafeColor(c) ? { style: `color:${c.trim()}` } : {}, 0];
      },
      parseDOM: [
        {
          style: "color",
          getAttrs: (value: string) => (isSafeColor(value) ? { color: value.trim() } : false),
        },
      ],
    },
    ruby: {
      attrs: { text: {} },
      inclusive: false,
      toDOM: (mark): DOMOutputSpec => ["span", { class: "qrl-ruby", "data-ruby": String(mark.attrs.text) }, 0],
      parseDOM: [
        { tag: "span.qrl-ruby", getAttrs: (dom: HTMLElement) => ({ text: dom.getAttribute("data-ruby") ?? "" }) },
        {
          tag: "ruby",
          getAttrs: (dom: HTMLElement) => ({ text: dom.querySelector("rt")?.textContent ?? "" }),
          contentElement: (dom: HTMLElement) => dom.querySelector("span") ?? dom,
        },
        // The reading lives in the mark; its rt and rp elements are never text of the line.
        { tag: "rt", ignore: true },
        { tag: "rp", ignore: true },
      ],
    },
  },
});
