import { useMemo } from "react";
import { docFromText } from "../../manuscript/convert";
import { type DerivedDocument, deriveDocument } from "../../manuscript/derived";
import { useAppStore } from "../../store";

const emptyDerived: DerivedDocument = Object.freeze({ pageCount: 1, pageSceneLabels: [], scenes: [] });

/** The live document's pages and scenes (from the store), or those of `text` when given. */
export function useDerivedDocument(text?: string): DerivedDocument {
  const live = useAppStore((s) => (text === undefined ? s.docDerived : null));
  const own = useMemo(() => (text === undefined ? null : deriveDocument(docFromText(text))), [text]);
  return own ?? live ?? emptyDerived;
}
