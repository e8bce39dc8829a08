// Colours come from project files and pasted HTML and end up in a style attribute, so anything
// that is not plainly a colour value is refused before it can carry other declarations.

const hexRe = /^#(?:[0-9a-fA-F]{3,4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;
const funcRe = /^(?:rgba?|hsla?)\(\s*[-+0-9.%a-z\s,/]*\)$/i;
const nameRe = /^[a-zA-Z]{3,32}$/;

/** Whether a text is a CSS colour value that is safe to put into a style attribute. */
export function isSafeColor(value: string): boolean {
  const v = value.trim();
  return hexRe.test(v) || nameRe.test(v) || (funcRe.test(v) && !/url|expression|var|calc/i.test(v));
}
