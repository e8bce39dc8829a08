// @vitest-environment jsdom
import { DOMParser as PMDOMParser, DOMSerializer } from "prosemirror-model";
import { describe, expect, it } from "vitest";
import { docFromText, docToText } from "./convert";
import { ScreenplaySchema as schema } from "./schema";

function parse(html: string): string {
  const el = document.createElement("div");
  el.innerHTML = html;
  return docToText(PMDOMParser.fromSchema(schema).parse(el));
}

describe("schema HTML", () => {
  it.each([
    [
      "a ruby element with a span and rt gives the span's text with the reading",
      '<div class="pm-line pm-line--action"><ruby><span>漢字</span><rt>かんじ</rt></ruby>です</div>',
      '{"type":"action","content":[{"text":"漢字","ruby":"かんじ"},{"text":"です"}]}',
    ],
    [
      "a ruby element without a span keeps the reading out of the text",
      '<div class="pm-line pm-line--action"><ruby>漢<rp>(</rp><rt>かん</rt><rp>)</rp></ruby></div>',
      '{"type":"action","content":[{"text":"漢","ruby":"かん"}]}',
    ],
    [
      "the editor's own lines read back with variant, speaker and marks",
      '<div class="pm-line pm-line--scene" data-variant="alpha">公園</div><div class="pm-line pm-line--dialog"><div class="pm-dialog-character">太郎</div><div class="pm-dialog-body"><span class="pm-tcy">12</span><span class="qrl-ruby" data-ruby="よ">夜</span></div></div>',
      '{"type":"scene","text":"公園","variant":"alpha"}\n{"type":"dialog","content":[{"text":"12","marks":["tcy"]},{"text":"夜","ruby":"よ"}],"character":"太郎"}',
    ],
    [
      "an unknown variant reads as normal",
      '<div class="pm-line pm-line--scene" data-variant="bogus">x</div>',
      '{"type":"scene","text":"x"}',
    ],
    [
      "a pasted colour is kept",
      '<div class="pm-line pm-line--action"><span style="color: #ff0000">赤</span></div>',
      '{"type":"action","content":[{"text":"赤","color":"rgb(255, 0, 0)"}]}',
    ],
  ])("%s", (_name, html, expected) => expect(parse(html)).toBe(expected));

  it("draws lines, marks and colours; a colour that is not one never reaches the style", () => {
    const doc = docFromText(
      '{"type":"scene","text":"x","variant":"skip"}\n{"type":"action","content":[{"text":"a","color":"#00ff00","ruby":"r","marks":["bold","tcy"]}]}',
    );
    const el = document.createElement("div");
    el.appendChild(DOMSerializer.fromSchema(schema).serializeFragment(doc.content));
    expect(el.innerHTML).toBe(
      '<div class="pm-line pm-line--scene pm-scene--skip" data-variant="skip">x</div>' +
        '<div class="pm-line pm-line--action"><strong><span class="pm-tcy"><span style="color: rgb(0, 255, 0);"><span class="qrl-ruby" data-ruby="r">a</span></span></span></strong></div>',
    );
    const bad = schema.text("b", [schema.marks.textColor.create({ color: "red;background:url(x)" })]);
    const out = document.createElement("div");
    out.appendChild(DOMSerializer.fromSchema(schema).serializeFragment(schema.nodes.action.create(null, bad).content));
    expect(out.innerHTML).toBe("<span>b</span>");
  });
});
