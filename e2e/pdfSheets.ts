// A stand-in for the print view: stacked sheets of vertical Japanese text with ruby and tate-chu-yoko.
import type { Program } from "./harness";

export const sheetHeading = (n: number) => `第${n}景　「こんにちは、世界。」`;

const fillerLine = "　雨の降る夕方、駅のホームに立つ二人。遠くで踏切の音が鳴っている。";

/**
 * Replaces the page with `count` sheets of `w` x `h` mm, one below the other, each holding `lines`
 * columns of text in `font`, with the print view's page breaks unless `breaks` is false. Answers the
 * sheets' rectangles [left, top, width, height] at scroll origin.
 */
export async function showSheets(
  app: Program,
  count: number,
  w: number,
  h: number,
  lines = 3,
  font = "serif",
  breaks = true,
): Promise<number[][]> {
  return app.execute<number[][]>(
    `const [count, w, h, headings, lines, filler, font, breaks] = arguments;
     document.body.className = "";
     document.body.innerHTML = "";
     const style = document.createElement("style");
     style.textContent = \`
       html, body { margin: 0; padding: 0; background: #fff; font-family: \${font}; }
       .qrl-pdf-sheet { width: \${w}mm; height: \${h}mm; position: relative; overflow: hidden; background: #fff; }
       \${breaks ? ".qrl-pdf-sheet:not(:last-child) { break-after: page; }" : ""}
       .col { position: absolute; top: 20mm; right: 16mm; height: 151mm; writing-mode: vertical-rl;
              font-size: 4.575mm; line-height: 1.9; font-feature-settings: "vert" 1; color: #0f172a; }
       .col p { margin: 0; }
       .tcy { text-combine-upright: all; }
       .footer { position: absolute; bottom: 9mm; left: 0; right: 0; text-align: center; font-size: 3.2mm; }\`;
     document.head.appendChild(style);
     for (let i = 0; i < count; i++) {
       const sheet = document.createElement("div");
       sheet.className = "qrl-pdf-sheet";
       let html = '<div class="col"><p>' + headings[i] + '</p><p><ruby>台本<rt>だいほん</rt></ruby>の締め切りは<span class="tcy">12</span>月ー</p>'
         + '<p>カタカナ・ひらがな・漢字</p>';
       for (let k = 3; k < lines; k++) html += '<p>' + filler + '</p>';
       sheet.innerHTML = html + '</div><div class="footer">－' + (i + 1) + '－</div>';
       document.body.appendChild(sheet);
     }
     window.scrollTo(0, 0);
     return [...document.querySelectorAll(".qrl-pdf-sheet")].map((e) => {
       const r = e.getBoundingClientRect();
       return [r.left, r.top, r.width, r.height];
     });`,
    count,
    w,
    h,
    Array.from({ length: count }, (_, i) => sheetHeading(i + 1)),
    lines,
    fillerLine,
    font,
    breaks,
  );
}
