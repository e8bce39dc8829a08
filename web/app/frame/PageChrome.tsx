// What the sheets carry besides the script: page headers, page numbers and the scene-number boxes
// that open the scene heading menu.

import { memo } from "react";
import { isCrossVariant } from "../../model/body";
import { defaultMetrics, headerCells, pageWidth, sheetMarginTop, sheetPad, sheetPitch } from "../../manuscript/grid";
import type { SceneRecord } from "../../manuscript/derived";
import { mappedRect } from "../../editor/screenMapper";
import { requestSceneMenu } from "../../editor/sceneMenu";
import { useAppStore } from "../../store";
import { useDerivedDocument } from "./useDerivedDocument";

const columnPitch = defaultMetrics.lineHeight * defaultMetrics.fontPx;
const cell = defaultMetrics.fontPx;

/** The two ends of a page's header: odd pages lead with the scene labels, even pages with the title. */
export function headerParts(pageNumber: number, labels: string, title: string): [string, string] {
  return pageNumber % 2 === 1 ? [labels, title] : [title, labels];
}

/** The page number as the footer prints it. */
export function footerText(pageNumber: number): string {
  return `－${pageNumber}－`;
}

/** Distance of a scene's number box from the paper's right edge. */
export function sceneBoxRight(scene: Pick<SceneRecord, "page" | "column">): number {
  return scene.page * sheetPitch + sheetPad + scene.column * columnPitch;
}

function SceneBox({ scene, live }: { scene: SceneRecord; live: boolean }) {
  const r = sceneBoxRight(scene);
  return (
    <>
      {isCrossVariant(scene.variant) && (
        <svg
          className="qrl-scene-cross"
          viewBox="0 0 100 100"
          preserveAspectRatio="none"
          style={{
            right: `calc(${r}px - var(--qrl-scene-pad))`,
            top: sheetMarginTop,
            width: `calc(${columnPitch}px + 2 * var(--qrl-scene-pad))`,
            height: headerCells * cell,
          }}
        >
          <line x1="0" y1="0" x2="100" y2="100" vectorEffect="non-scaling-stroke" />
          <line x1="100" y1="0" x2="0" y2="100" vectorEffect="non-scaling-stroke" />
        </svg>
      )}
      <div
        className="qrl-scene-no"
        data-block={scene.blockIndex}
        style={{ right: r, top: sheetMarginTop + cell, width: columnPitch, pointerEvents: live ? undefined : "none" }}
        onMouseDown={
          live
            ? (e) => {
                // The editor keeps its focus and selection.
                e.preventDefault();
                e.stopPropagation();
                requestSceneMenu(scene.blockIndex, mappedRect(e.currentTarget));
              }
            : undefined
        }
      >
        {scene.number}
      </div>
    </>
  );
}

/** Headers, footers and scene-number boxes of the live script, or read-only ones of `text`. */
export const PageChrome = memo(function PageChrome({ text }: { text?: string }) {
  const derived = useDerivedDocument(text);
  const title = useAppStore((s) => s.title ?? "");
  const live = text === undefined;
  return (
    <div className="qrl-page-chrome" aria-hidden="true">
      {Array.from({ length: derived.pageCount }, (_, i) => {
        const n = i + 1;
        const right = i * sheetPitch + sheetPad;
        const [first, second] = headerParts(n, derived.pageSceneLabels[i] ?? "", title);
        return (
          <div key={i}>
            <div className="qrl-sheet-header" style={{ right, width: pageWidth }}>
              <span>{first}</span>
              <span>{second}</span>
            </div>
            <div className="qrl-sheet-footer" style={{ right, width: pageWidth }}>
              {footerText(n)}
            </div>
          </div>
        );
      })}
      {derived.scenes.map((scene) => (
        <SceneBox key={scene.blockIndex} scene={scene} live={live} />
      ))}
    </div>
  );
});
