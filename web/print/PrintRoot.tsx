// The print view: every sheet of the export, one below the other, drawn only while exporting.

import { memo, useMemo } from "react";
import { useAppStore } from "../store";
import { useTranslate } from "../store/translate";
import { Hourglass } from "lucide-react";
import { allSuffixes, type CastMember } from "../model/records";
import { assignHighlightColors, charactersWithCast } from "../manuscript/derived";
import { pdfLayouts, printPageVariables, printVariables, type SheetSpec } from "./layouts";
import {
  type PlacedSheet,
  type PlacedSlot,
  type PrintPage,
  pageFooterText,
  paginateForPrint,
  placeSheets,
  printPageSceneLabels,
  printSceneLabels,
  printSequence,
  spreadLabels,
} from "./paginate";
import { type Highlights, PrintLine } from "./PrintLine";
import { PrintCoverPage } from "./PrintCoverPage";
import { PrintCastPage } from "./PrintCastPage";

interface BodyPageProps {
  page: PrintPage;
  index: number;
  role: PlacedSlot["role"];
  perSheet: number;
  scale: number;
  title: string;
  labels: string;
  /** Scene label of each scene entry of this page, in order. */
  sceneNumbers: readonly string[];
  highlights: Highlights;
}

const BodyPage = memo(function BodyPage({ page, index, role, perSheet, scale, title, labels, sceneNumbers, highlights }: BodyPageProps) {
  const n = index + 1;
  let k = 0;
  const vars = useMemo(() => (scale === 1 ? undefined : printPageVariables(scale)), [scale]);
  const classes = ["qrl-print-page"];
  if (role === "right" || role === "left") classes.push("qrl-print-page--spread", `qrl-print-page--${role}`);
  return (
    <div className={classes.join(" ")} style={vars}>
      {role === null ? (
        <div className="qrl-page-header">
          <span>{n % 2 === 1 ? labels : title}</span>
          <span>{n % 2 === 1 ? title : labels}</span>
        </div>
      ) : null}
      <div className="ProseMirror">
        {role !== "left" ? <div className="pm-edge" aria-hidden="true" /> : null}
        {page.map((e, i) => (
          <PrintLine
            key={i}
            block={e.block}
            sceneNumber={e.block.type === "scene" ? sceneNumbers[k++] : undefined}
            highlights={highlights}
            contBefore={e.contBefore}
            contAfter={e.contAfter}
          />
        ))}
        {role !== "right" ? <div className="pm-edge" aria-hidden="true" /> : null}
      </div>
      <div className="qrl-page-footer">{pageFooterText(index, perSheet)}</div>
    </div>
  );
});

function Sheet({
  sheet,
  spec,
  title,
  pageLabels,
  render,
}: {
  sheet: PlacedSheet;
  spec: SheetSpec;
  title: string;
  pageLabels: readonly string[];
  render: (placed: PlacedSlot) => React.ReactNode;
}) {
  const s = spec.scale;
  return (
    <div className="qrl-pdf-sheet" style={{ width: `${spec.sheetW}mm`, height: `${spec.sheetH}mm` }}>
      {sheet.slots.map((placed, t) => (
        // The slot takes the scaled size on the sheet. A manuscript page is laid out at that size; the
        // title page and cast pages are drawn at their own size and scaled from the top-left corner.
        <div
          key={t}
          className="qrl-pdf-slot"
          style={{ left: `${placed.left}mm`, top: `${placed.top}mm`, width: `${placed.width * s}mm`, height: `${257 * s}mm` }}
        >
          {placed.slot.kind === "body" || s === 1 ? (
            render(placed)
          ) : (
            <div style={{ width: `${placed.width}mm`, height: "257mm", transform: `scale(${s})`, transformOrigin: "top left" }}>
              {render(placed)}
            </div>
          )}
        </div>
      ))}
      {sheet.spread ? (
        <div
          className="qrl-pdf-spread-header"
          style={{
            left: `${sheet.spread.left}mm`,
            right: `${sheet.spread.right}mm`,
            top: `${sheet.spread.top}mm`,
            fontSize: `${sheet.spread.fontSize}mm`,
          }}
        >
          <span>{title}</span>
          <span>{spreadLabels(sheet.slots.map((p) => (p.slot.kind === "body" ? pageLabels[p.slot.index] : "")))}</span>
        </div>
      ) : null}
    </div>
  );
}

/** The sheets of the export; nothing while no export runs. */
export function PrintRoot() {
  const exporting = useAppStore((s) => s.exporting);
  if (!exporting) return null;
  return (
    <>
      <PrintSheets />
      <ExportBusy />
    </>
  );
}

/** Tells the writer the window is working while the sheets go to the host (hidden from print). */
function ExportBusy() {
  const t = useTranslate();
  return (
    <div className="qrl-export-busy" role="status" aria-live="polite">
      <Hourglass className="h-4 w-4" aria-hidden="true" />
      <span>{t("PDFを書き出しています…")}</span>
    </div>
  );
}

function PrintSheets() {
  const layout = useAppStore((s) => s.pdfLayout);
  const includeCover = useAppStore((s) => s.exportCover);
  const includeCast = useAppStore((s) => s.exportCast);
  const text = useAppStore((s) => s.text);
  const title = useAppStore((s) => s.title) ?? "";
  const cover = useAppStore((s) => s.cover);
  const cast = useAppStore((s) => s.cast);
  const castSheet = useAppStore((s) => s.castSheet);
  const suffixes = useAppStore((s) => s.characterSuffixes);
  const highlighted = useAppStore((s) => s.highlightedCharacters);

  const spec = pdfLayouts[layout] ?? pdfLayouts.b5;
  const pages = useMemo(() => paginateForPrint(text), [text]);
  const pageLabels = useMemo(() => printPageSceneLabels(pages), [pages]);
  const sceneNumbersByPage = useMemo(() => {
    const labels = printSceneLabels(pages);
    let k = 0;
    return pages.map((page) => page.filter((e) => e.block.type === "scene").map(() => labels[k++]));
  }, [pages]);
  const highlights = useMemo(() => assignHighlightColors(highlighted), [highlighted]);
  const memberOf = useMemo(() => {
    const entries = charactersWithCast(text, cast, allSuffixes(suffixes));
    return (name: string): CastMember | null => (name === "" ? null : (entries.find((e) => e.name === name)?.char ?? null));
  }, [text, cast, suffixes]);
  const sheets = useMemo(
    () => placeSheets(printSequence(pages, castSheet.pages, includeCover, includeCast), spec),
    [pages, castSheet, includeCover, includeCast, spec],
  );
  const vars = useMemo(() => printVariables(), []);

  const render = (placed: PlacedSlot) => {
    const slot = placed.slot;
    switch (slot.kind) {
      case "cover":
        return <PrintCoverPage cover={cover} />;
      case "blank":
        return <div className="qrl-print-blank" />;
      case "cast":
        return <PrintCastPage page={slot.page} pageNumber={slot.index + 1} isFirst={slot.index === 0} memberOf={memberOf} />;
      case "body":
        return (
          <BodyPage
            page={slot.page}
            index={slot.index}
            role={placed.role}
            perSheet={spec.perSheet}
            scale={spec.scale}
            title={title}
            labels={pageLabels[slot.index]}
            sceneNumbers={sceneNumbersByPage[slot.index]}
            highlights={highlights}
          />
        );
    }
  };

  return (
    <div className="qrl-prose qrl-print-root" style={vars}>
      {sheets.map((sheet, i) => (
        <Sheet key={i} sheet={sheet} spec={spec} title={title} pageLabels={pageLabels} render={render} />
      ))}
    </div>
  );
}
