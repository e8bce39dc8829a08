// Marks the stages of opening a script in the page's performance timeline, so the time a writer waits
// can be split where it is spent. A mark is a few bytes and costs nothing measurable.

/** The stages, in the order an open passes them. */
export type OpenStage = "chosen" | "read" | "parsed" | "built" | "laidOut";

export function markOpen(stage: OpenStage): void {
  if (typeof performance === "undefined" || typeof performance.mark !== "function") return;
  performance.mark(`qrl-open-${stage}`);
}
