/** The class list of a sidebar: 14 rem wide in Japanese, 18 rem otherwise; scrolling unless told not to. */
export function sidebarClassName(isJa: boolean, scroll = true): string {
  return [
    "qrl-sidebar flex h-full shrink-0 flex-col border-r border-slate-300 bg-slate-100 text-sm text-slate-700",
    isJa ? "w-56" : "w-72",
    scroll ? "overflow-y-auto" : "overflow-hidden",
  ].join(" ");
}
