import type { ReactNode } from "react";

/** The class list of a sidebar: 14 rem wide in Japanese, 18 rem otherwise; scrolling unless told not to. */
export function sidebarClassName(isJa: boolean, scroll = true): string {
  return [
    "qrl-sidebar flex h-full shrink-0 flex-col border-r border-slate-300 bg-slate-100 text-sm text-slate-700",
    isJa ? "w-56" : "w-72",
    scroll ? "overflow-y-auto" : "overflow-hidden",
  ].join(" ");
}

export interface SidebarSectionProps {
  title: string;
  icon?: ReactNode;
  collapsed: boolean;
  onToggle: () => void;
  actions?: ReactNode;
  children?: ReactNode;
  /** Sizing of the section inside its column (the sidebar's pane rules). */
  className?: string;
  style?: React.CSSProperties;
  sectionRef?: React.Ref<HTMLElement>;
}

/** A collapsible pane of a sidebar: a header with a toggle and actions, and a scrolling body. */
export function SidebarSection({ title, icon, collapsed, onToggle, actions, children, className = "", style, sectionRef }: SidebarSectionProps) {
  return (
    <section ref={sectionRef} className={`flex min-h-0 flex-col ${className}`} style={style}>
      <div className="qrl-section-header flex items-center gap-1 bg-slate-100 pr-2">
        <button
          type="button"
          className="flex min-w-0 flex-1 cursor-pointer items-center gap-1 p-2 text-left text-xs font-semibold tracking-wider text-slate-600 hover:text-slate-700"
          aria-expanded={!collapsed}
          onClick={onToggle}
        >
          <span className={`inline-block transition-transform duration-150 ${collapsed ? "" : "rotate-90"}`} aria-hidden="true">
            ▶
          </span>
          {icon}
          <span className="truncate">{title}</span>
        </button>
        {actions}
      </div>
      {!collapsed && <div className="qrl-section-body min-h-0 flex-1 overflow-y-auto">{children}</div>}
    </section>
  );
}

/** The 1.5 rem square buttons in a section header. */
export const headerButtonClass =
  "qrl-tip inline-flex h-6 w-6 shrink-0 cursor-pointer items-center justify-center rounded text-slate-600 hover:bg-slate-200 hover:text-slate-700";
