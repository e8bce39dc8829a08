import { sheetPitch } from "../../manuscript/grid";
import { useAppStore } from "../../store";

/** One paper background per manuscript page, page 0 at the right edge. */
export function SheetBackgrounds() {
  const pageCount = useAppStore((s) => s.docDerived?.pageCount ?? 1);
  return (
    <div className="qrl-sheet-bgs" aria-hidden="true">
      {Array.from({ length: pageCount }, (_, i) => (
        <div key={i} className="qrl-sheet-bg" style={{ right: i * sheetPitch }} />
      ))}
    </div>
  );
}
