// The pictures of the sidebar's panes and the line types, drawn in the current text colour.
// One module per icon: the icon set's index would load every icon it has.
import ArrowDownWideNarrow from "lucide-react/icons/arrow-down-wide-narrow";
import ArrowUpNarrowWide from "lucide-react/icons/arrow-up-narrow-wide";
import Clapperboard from "lucide-react/icons/clapperboard";
import MessageSquareText from "lucide-react/icons/message-square-text";
import Pilcrow from "lucide-react/icons/pilcrow";
import Settings from "lucide-react/icons/settings";
import Signpost from "lucide-react/icons/signpost";
import Users from "lucide-react/icons/users";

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
