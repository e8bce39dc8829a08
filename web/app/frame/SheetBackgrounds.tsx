import { useMemo } from "react";
import { deriveDocument } from "../../manuscript/derived";
import { sheetPitch } from "../../manuscript/grid";
import { useAppStore } from "../../store";
import { docOfText } from "./useDerivedDocument";

/** One paper background per manuscript page, page 0 at the right edge; of the live script or of `text`. */
export function SheetBackgrounds({ text }: { text?: string }) {
  // The live sheets follow the page count alone, not every change of the derived document.
  const live = useAppStore((s) => (text === undefined ? (s.docDerived?.pageCount ?? 1) : 0));
  const own = useMemo(() => (text === undefined ? 0 : deriveDocument(docOfText(text)).pageCount), [text]);
  const pageCount = text === undefined ? live : own;
  return (
    <div className="qrl-sheet-bgs" aria-hidden="true">
      {Array.from({ length: pageCount }, (_, i) => (
        <div key={i} className="qrl-sheet-bg" style={{ right: i * sheetPitch }} />
      ))}
    </div>
  );
}
