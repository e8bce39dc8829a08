// jsdom has no layout: the view asks for rectangles when it scrolls the selection into view and
// reads the DOM selection back. Tests and benchmarks that mount a view under jsdom answer with
// empty rectangles.

export function stubLayout(): void {
  const rect = { x: 0, y: 0, top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0, toJSON: () => ({}) };
  const list = Object.assign([], { item: () => null }) as unknown as DOMRectList;
  Element.prototype.getClientRects = () => list;
  Element.prototype.getBoundingClientRect = () => rect as DOMRect;
  Range.prototype.getClientRects = () => list;
  Range.prototype.getBoundingClientRect = () => rect as DOMRect;
  document.elementFromPoint = () => null;
}
