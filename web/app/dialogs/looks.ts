/** Class lists shared by every dialog: the modal layer, the box and the button and field looks. */

/** The veil over the whole window; the box sits centred on it. */
export const overlayClass =
  "fixed inset-0 z-50 flex items-center justify-center bg-slate-900/40 p-4";

/** The dialog box; give a width class beside it when it is not 24 rem. */
export const boxClass = "max-w-full rounded-lg bg-white shadow-xl";

/** A box that can grow: limited to 90 % of the window height, scrolling inside. */
export const growingBoxClass = "max-h-[90vh] overflow-y-auto";

/** The order dialogs grow only to 80 % of the window height. */
export const orderBoxClass = "max-h-[80vh] overflow-y-auto";

/** The title strip that opens the settings dialogs. */
export const titleStripClass = "bg-slate-100 py-2 text-center text-xs font-bold text-slate-800";

/** A right-aligned row of buttons; a destructive button takes `destructiveLeadClass` to sit at the left. */
export const buttonRowClass = "flex items-center justify-end gap-2";
export const destructiveLeadClass = "mr-auto";

const buttonBase = "cursor-pointer rounded px-3 py-1.5";

export type ButtonKind = "primary" | "secondary" | "destructive";

const buttonColours: Record<ButtonKind, string> = {
  secondary: "bg-transparent text-slate-600 hover:bg-slate-100",
  primary: "bg-slate-700 text-white hover:bg-slate-800 disabled:cursor-default disabled:opacity-40",
  destructive: "bg-transparent text-red-700 hover:bg-red-50",
};

/** Button look by kind; `small` is the 0.75 rem text of the order dialogs. */
export function buttonClass(kind: ButtonKind, small = false): string {
  return `${buttonBase} ${small ? "text-xs" : "text-sm"} ${buttonColours[kind]}`;
}

/** A dialog's text field. */
export const fieldClass =
  "w-full rounded border border-slate-300 px-2 py-1 text-sm focus:border-slate-500 focus:outline-none";

/** A field label on its own line. */
export const labelClass = "block text-xs font-medium text-slate-600";
