// Shortcut glyphs read as words off Apple platforms: ⌘⇧S becomes Ctrl+Shift+S there.

/** Whether a platform name or user-agent text names an Apple platform. */
export function isApplePlatform(text: string): boolean {
  return /mac|iphone|ipad|ipod/i.test(text);
}

const onApple =
  typeof navigator !== "undefined" && isApplePlatform(`${navigator.platform ?? ""} ${navigator.userAgent ?? ""}`);

/** The text with each run of ⌘ ⇧ ⌥ ⌃ before a letter or digit spelled out, unless on an Apple platform. */
export function formatShortcutLabel(text: string, apple = onApple): string {
  if (apple) return text;
  return text.replace(/([⌘⇧⌥⌃]+)(?=[A-Za-z0-9])/g, (run: string) => {
    const words: string[] = [];
    if (/[⌘⌃]/.test(run)) words.push("Ctrl");
    if (run.includes("⌥")) words.push("Alt");
    if (run.includes("⇧")) words.push("Shift");
    return words.join("+") + "+";
  });
}
