// Shortcut glyphs in labels and tooltips: ⌘ ⇧ ⌥ ⌃ on Apple platforms, words elsewhere.

/** True when the platform name or the user-agent text names an Apple system. */
export function detectApplePlatform(platform: string, userAgent: string): boolean {
  return /mac|iphone|ipad|ipod/i.test(`${platform} ${userAgent}`);
}

const isApple: boolean =
  typeof navigator === "undefined" ? false : detectApplePlatform(navigator.platform ?? "", navigator.userAgent ?? "");

const glyphRun = /([⌘⇧⌥⌃]+)([A-Za-z0-9]+)/g;

/** The text with each glyph run that precedes letters or digits spelled out ("⌘⇧S" → "Ctrl+Shift+S"). */
export function spellShortcutGlyphs(text: string): string {
  return text.replace(glyphRun, (_whole, glyphs: string, keys: string) => {
    const words: string[] = [];
    if (glyphs.includes("⌘") || glyphs.includes("⌃")) words.push("Ctrl");
    if (glyphs.includes("⌥")) words.push("Alt");
    if (glyphs.includes("⇧")) words.push("Shift");
    words.push(keys);
    return words.join("+");
  });
}

/** A shortcut label as this platform writes it: unchanged on Apple platforms, spelled out elsewhere. */
export function formatShortcutLabel(text: string, apple: boolean = isApple): string {
  return apple ? text : spellShortcutGlyphs(text);
}
