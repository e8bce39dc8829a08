// The open-source notices file served with the page: its shape, the reader and the filter.

/** One package the application is built from. */
export interface NoticePackage {
  source: string;
  name: string;
  version: string;
  license?: string;
  authors: string[];
  repository: string | null;
  textId?: number;
  inherited?: boolean;
}

export interface LicenseNotices {
  packages: NoticePackage[];
  texts: string[];
}

export const licenseNoticesPath = "/third-party-licenses.json";

/** The package's identity in the notices: source, name and version. */
export function noticeKey(p: NoticePackage): string {
  return `${p.source}:${p.name}@${p.version}`;
}

/** The notices from parsed JSON; null when it is not an object with a package list. */
export function readLicenseNotices(value: unknown): LicenseNotices | null {
  if (typeof value !== "object" || value === null) return null;
  const v = value as Record<string, unknown>;
  if (!Array.isArray(v.packages)) return null;
  const texts = Array.isArray(v.texts) ? v.texts.map((t) => (typeof t === "string" ? t : "")) : [];
  const packages = v.packages
    .filter((p): p is Record<string, unknown> => typeof p === "object" && p !== null)
    .map((p) => ({
      source: String(p.source ?? ""),
      name: String(p.name ?? ""),
      version: String(p.version ?? ""),
      license: typeof p.license === "string" ? p.license : undefined,
      authors: Array.isArray(p.authors) ? p.authors.filter((a): a is string => typeof a === "string") : [],
      repository: typeof p.repository === "string" ? p.repository : null,
      textId: typeof p.textId === "number" && Number.isInteger(p.textId) ? p.textId : undefined,
      inherited: p.inherited === true ? true : undefined,
    }));
  return { packages, texts };
}

/** The packages whose name or licence contains the trimmed filter, in any letter case; all for a blank filter. */
export function filterNotices(packages: readonly NoticePackage[], filter: string): NoticePackage[] {
  const f = filter.trim().toLowerCase();
  if (f === "") return [...packages];
  return packages.filter((p) => p.name.toLowerCase().includes(f) || (p.license ?? "").toLowerCase().includes(f));
}

/** The licence text of a package, or null when it has none or its index is not in the texts. */
export function noticeText(notices: LicenseNotices, p: NoticePackage): string | null {
  if (p.textId === undefined) return null;
  const text = notices.texts[p.textId];
  return typeof text === "string" ? text : null;
}
