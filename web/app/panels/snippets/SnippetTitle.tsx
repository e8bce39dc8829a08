import type { Snippet } from "../../../model/records";

/** A snippet's title line (its label, or its text without one) and, under a label, its text. */
export function SnippetTitle({ snippet }: { snippet: Pick<Snippet, "label" | "text"> }) {
  const label = snippet.label.trim();
  return (
    <span className="flex min-w-0 flex-col text-left">
      <span className="truncate">{label || snippet.text}</span>
      {label && <span className="truncate text-[0.6em] text-slate-600">{snippet.text}</span>}
    </span>
  );
}
