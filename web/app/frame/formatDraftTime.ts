// Draft times read the Japanese way in both interface languages.

const draftTimeFormat = new Intl.DateTimeFormat("ja-JP", {
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
});

/** Local date and time of `ms` as "2025/01/05 09:05". */
export function formatDraftTime(ms: number): string {
  return draftTimeFormat.format(new Date(ms));
}
