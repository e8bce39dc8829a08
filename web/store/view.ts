// The interface state shared by components: the main view, the graph's focus, the export options,
// the find bar and the derived document the editor reports.

import type { DerivedDocument } from "../manuscript/derived";
import type { PageSpan } from "../manuscript/viewport";
import type { SliceContext } from "./slice";

/** The main view of the editor screen. */
export type MainView = "body" | "cover" | "characterTable" | "graph";

/** Paper layout of the print view and the PDF export. */
export type PdfLayoutId = "b5" | "a4" | "a4-2up" | "b4-2up";

/** What the relationship graph centres on. */
export type GraphFocus = { kind: "character"; name: string } | { kind: "scene"; sceneIndex: number };

/** The find bar's fields that `setFind` lays over the state. */
export interface FindFields {
  searchTerm: string;
  replaceTerm: string;
  openSearch: boolean;
  openReplace: boolean;
  matchIndex: number;
  matchCount: number;
}

export interface ViewState extends FindFields {
  docDerived: DerivedDocument | null;
  /** The pages the editor draws in full (those on screen and a margin), or null before it reports any. */
  drawnPages: PageSpan | null;
  pdfLayout: PdfLayoutId;
  exporting: boolean;
  exportCover: boolean;
  exportCast: boolean;
  activeView: MainView;
  graphFocus: GraphFocus | null;
}

export interface ViewActions {
  setActiveView(view: MainView): void;
  setGraphFocus(focus: GraphFocus | null): void;
  setPdfLayout(id: PdfLayoutId): void;
  setExporting(flag: boolean): void;
  setExportCover(flag: boolean): void;
  setExportCast(flag: boolean): void;
  setDocDerived(info: DerivedDocument | null): void;
  setDrawnPages(pages: PageSpan | null): void;
  setFind(partial: Partial<FindFields>): void;
}

const findKeys = ["searchTerm", "replaceTerm", "openSearch", "openReplace", "matchIndex", "matchCount"] as const;

type ViewSlice = ViewState & ViewActions;

export function viewSlice({ update, get }: SliceContext<ViewSlice>): ViewSlice {
  return {
    docDerived: null,
    drawnPages: null,
    pdfLayout: "b5",
    exporting: false,
    exportCover: true,
    exportCast: true,
    activeView: "body",
    graphFocus: null,
    searchTerm: "",
    replaceTerm: "",
    openSearch: false,
    openReplace: false,
    matchIndex: -1,
    matchCount: 0,

    setActiveView: (view) => update({ activeView: view, graphFocus: view === "graph" ? get().graphFocus : null }),

    setGraphFocus: (focus) => update({ graphFocus: focus }),
    setPdfLayout: (id) => update({ pdfLayout: id }),
    setExporting: (flag) => update({ exporting: flag }),
    setExportCover: (flag) => update({ exportCover: flag }),
    setExportCast: (flag) => update({ exportCast: flag }),
    setDocDerived: (info) => update({ docDerived: info }),
    setDrawnPages: (pages) => {
      const now = get().drawnPages;
      if (now === pages || (now && pages && now.first === pages.first && now.last === pages.last)) return;
      update({ drawnPages: pages && { first: pages.first, last: pages.last } });
    },

    setFind: (partial) => {
      const next: Partial<FindFields> = {};
      for (const k of findKeys) if (partial[k] !== undefined) (next as Record<string, unknown>)[k] = partial[k];
      update(next);
    },
  };
}
