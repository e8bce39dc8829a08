// The window's title: an edited mark, the project title and the product name.

export const productName = "Quorlin Writer";

/** "*" when edited, then the title and " - " when there is one, then the product name. */
export function windowTitle(edited: boolean, title: string | null): string {
  return (edited ? "*" : "") + (title ? title + " - " : "") + productName;
}
