// The graph view as the editor screen shows it: the store's script and focus, remounted on every load.
import { useAppStore } from "../../../store";
import { CharacterGraph } from "./CharacterGraph";

export function GraphScreen() {
  const text = useAppStore((s) => s.text);
  const cast = useAppStore((s) => s.cast);
  const characterSuffixes = useAppStore((s) => s.characterSuffixes);
  const focus = useAppStore((s) => s.graphFocus);
  const setGraphFocus = useAppStore((s) => s.setGraphFocus);
  // A loaded, switched or imported draft starts a fresh layout, pan and zoom.
  const docLoadId = useAppStore((s) => s.docLoadId);
  return (
    <CharacterGraph
      key={docLoadId}
      text={text}
      cast={cast}
      characterSuffixes={characterSuffixes}
      focus={focus}
      onFocusChange={setGraphFocus}
    />
  );
}
