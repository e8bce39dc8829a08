// The part of the editor the screen shows, measured in the page.

/**
 * The visible span of the editor container inside the screen, in unzoomed px from the container's
 * left edge; null when the container has no width or nothing of it is visible.
 */
export function visibleSpan(container: HTMLElement, screen: HTMLElement): { width: number; left: number; right: number } | null {
  const width = container.offsetWidth;
  if (!width) return null;
  const c = container.getBoundingClientRect();
  const s = screen.getBoundingClientRect();
  if (c.width <= 0 || c.right <= s.left || c.left >= s.right || c.bottom <= s.top || c.top >= s.bottom) return null;
  const z = c.width / width;
  return {
    width,
    left: (Math.max(s.left, c.left) - c.left) / z,
    right: (Math.min(s.right, c.right) - c.left) / z,
  };
}
