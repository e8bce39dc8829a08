import { sheetPitch } from "../../manuscript/grid";
import { useDerivedDocument } from "./useDerivedDocument";

/** One paper background per manuscript page, page 0 at the right edge; of the live script or of `text`. */
export function SheetBackgrounds({ text }: { text?: string }) {
  const pageCount = useDerivedDocument(text).pageCount;
  return (
    <div className="qrl-sheet-bgs" aria-hidden="true">
      {Array.from({ length: pageCount }, (_, i) => (
        <div key={i} className="qrl-sheet-bg" style={{ right: i * sheetPitch }} />
      ))}
    </div>
  );
}
