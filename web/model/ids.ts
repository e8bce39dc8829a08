// Identifiers of drafts and snippets: a prefix, the creation time in base 36, "-", six random base-36 characters.

const alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

function randomBase36(count: number): string {
  const bytes = new Uint8Array(count);
  const crypto = globalThis.crypto;
  if (crypto && typeof crypto.getRandomValues === "function") {
    crypto.getRandomValues(bytes);
  } else {
    for (let i = 0; i < count; i++) bytes[i] = Math.floor(Math.random() * 256);
  }
  let s = "";
  // 252 = 7 × 36: rejecting the top bytes keeps the characters evenly drawn.
  for (let i = 0; i < count; i++) {
    let b = bytes[i];
    while (b >= 252) b = Math.floor(Math.random() * 252);
    s += alphabet[b % 36];
  }
  return s;
}

/** A fresh identifier: `prefix`, the current time in milliseconds in base 36, "-" and six random characters. */
export function newId(prefix: string, now: number = Date.now()): string {
  return prefix + now.toString(36) + "-" + randomBase36(6);
}

/** A fresh draft identifier ("d…"). */
export function newDraftId(): string {
  return newId("d");
}

/** A fresh snippet identifier ("s…"). */
export function newSnippetId(): string {
  return newId("s");
}
