// The running version, fixed when the page is built from the same configuration the host is built from.
declare const __QRL_VERSION__: string | undefined;

export const appVersion: string = typeof __QRL_VERSION__ === "string" ? __QRL_VERSION__ : "0.0.0";

export const productName = "Quorlin Writer";

/** The about box's icon among the page files: a 256 × 256 PNG. */
export const appIconPath = "/app-icon.png";
