// Where formatting commands go: the focused title-page line in the cover view, the script editor
// (mounted though hidden) in every other view.
import type { FormatMark } from "../../model/body";
import type { MainView } from "../../store";

/** The formatting methods shared by the script editor and a title-page line. */
export interface FormattingTarget {
  toggleDecoration(mark: FormatMark): void;
  toggleTcy(): void;
  setColor(color: string): void;
  clearColor(): void;
  setRuby(reading: string): void;
  clearRuby(): void;
}

export interface FormattingSources {
  view(): MainView;
  editor(): FormattingTarget | null;
  coverLine(): FormattingTarget | null;
}

/** The formatting commands, each sent where the view at the moment of the call says; none when there is no target. */
export function formattingRoute(src: FormattingSources): FormattingTarget {
  const target = () => (src.view() === "cover" ? src.coverLine() : src.editor());
  return {
    toggleDecoration: (mark) => target()?.toggleDecoration(mark),
    toggleTcy: () => target()?.toggleTcy(),
    setColor: (color) => target()?.setColor(color),
    clearColor: () => target()?.clearColor(),
    setRuby: (reading) => target()?.setRuby(reading),
    clearRuby: () => target()?.clearRuby(),
  };
}
