// What the sheets carry besides the script: page headers, page numbers and the scene-number boxes
// that open the scene heading menu.

import { memo, useDeferredValue } from "react";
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

// A new derived document brings new scene records; only the boxes whose place or number changed draw again.
const SceneBox = memo(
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
  },
  (a, b) =>
    a.live === b.live &&
    a.scene.blockIndex === b.scene.blockIndex &&
    a.scene.number === b.scene.number &&
    a.scene.variant === b.scene.variant &&
    a.scene.page === b.scene.page &&
    a.scene.column === b.scene.column,
);

const PageFurniture = memo(function PageFurniture({ index, labels, title }: { index: number; labels: string; title: string }) {
  const n = index + 1;
  const right = index * sheetPitch + sheetPad;
  const [first, second] = headerParts(n, labels, title);
  return (
    <>
      <div className="qrl-sheet-header" style={{ right, width: pageWidth }}>
        <span>{first}</span>
        <span>{second}</span>
      </div>
      <div className="qrl-sheet-footer" style={{ right, width: pageWidth }}>
        {footerText(n)}
      </div>
    </>
  );
});

/** Headers, footers and scene-number boxes of the live script, or read-only ones of `text`. */
export const PageChrome = memo(function PageChrome({ text }: { text?: string }) {
  const current = useDerivedDocument(text);
  const title = useAppStore((s) => s.title ?? "");
  const live = text === undefined;
  // The live script's furniture stands only on the pages the editor draws: an added line on page 1
  // moves every later scene box, and redrawing hundreds of them held up the key's frame.
  const drawn = useAppStore((s) => (live ? s.drawnPages : null));
  // Until the editor says which pages it draws, furniture stands on every page: a long script's
  // thousand headers, footers and scene boxes are drawn after the script itself, so that a script
  // opens without waiting for them. Nothing is deferred once the pages are known, so no second
  // render follows each change.
  const deferred = useDeferredValue(drawn ? null : current);
  // Those few pages' boxes move in the key's own frame: moved a frame later, they cost the engine a
  // second paint of the whole window for every Enter or Backspace.
  const derived = drawn ? current : (deferred ?? current);
  const first = drawn ? Math.max(0, drawn.first) : 0;
  const last = Math.min(derived.pageCount - 1, drawn ? drawn.last : Infinity);
  const pages: number[] = [];
  for (let i = first; i <= last; i++) pages.push(i);
  return (
    <div className="qrl-page-chrome" aria-hidden="true">
      {pages.map((i) => (
        <PageFurniture key={i} index={i} labels={derived.pageSceneLabels[i] ?? ""} title={title} />
      ))}
      {/* Keyed by order: keys made of line numbers would change for every scene after an added line. */}
      {derived.scenes.map((scene, i) => (scene.page >= first && scene.page <= last ? <SceneBox key={i} scene={scene} live={live} /> : null))}
    </div>
  );
});
