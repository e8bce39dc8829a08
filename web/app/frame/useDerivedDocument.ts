import { useMemo } from "react";
import { docFromText } from "../../manuscript/convert";
import { type DerivedDocument, deriveDocument } from "../../manuscript/derived";
import { useAppStore } from "../../store";

// The comparison pane, its sheets and its chrome all read the same draft text: one document for
// all of them, so it is parsed and laid out once.
let lastText: string | null = null;
let lastDoc: ReturnType<typeof docFromText> | null = null;

/** The document of a body text, shared by the readers of the same text. */
export function docOfText(text: string): ReturnType<typeof docFromText> {
  if (lastText !== text || lastDoc === null) {
    lastDoc = docFromText(text);
    lastText = text;
  }
  return lastDoc;
}

const emptyDerived: DerivedDocument = Object.freeze({ pageCount: 1, pageSceneLabels: [], scenes: [] });

/** The live document's pages and scenes (from the store), or those of `text` when given. */
export function useDerivedDocument(text?: string): DerivedDocument {
  const live = useAppStore((s) => (text === undefined ? s.docDerived : null));
  const own = useMemo(() => (text === undefined ? null : deriveDocument(docOfText(text))), [text]);
  return own ?? live ?? emptyDerived;
}
