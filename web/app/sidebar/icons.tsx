// The pictures of the sidebar's panes and the line types, drawn in the current text colour.
import { ArrowDownWideNarrow, ArrowUpNarrowWide, Clapperboard, MessageSquareText, Pilcrow, Settings, Signpost, Users } from "lucide-react";

type IconProps = { className?: string };
const size = { width: "1em", height: "1em", "aria-hidden": true } as const;

export const CharactersIcon = (p: IconProps) => <Users {...size} {...p} />;
export const ScenesIcon = (p: IconProps) => <Clapperboard {...size} {...p} />;
export const SettingsIcon = (p: IconProps) => <Settings {...size} {...p} />;
export const SortAscendingIcon = (p: IconProps) => <ArrowUpNarrowWide {...size} {...p} />;
export const SortDescendingIcon = (p: IconProps) => <ArrowDownWideNarrow {...size} {...p} />;
export const ActionIcon = (p: IconProps) => <Pilcrow {...size} {...p} />;
export const DialogueIcon = (p: IconProps) => <MessageSquareText {...size} {...p} />;
export const SceneIcon = (p: IconProps) => <Signpost {...size} {...p} />;

/** The icon of a snippet's line type; the action icon for any other value. */
export function LineTypeIcon({ type, className }: { type: string; className?: string }) {
  if (type === "dialog") return <DialogueIcon className={className} />;
  if (type === "scene") return <SceneIcon className={className} />;
  return <ActionIcon className={className} />;
}
