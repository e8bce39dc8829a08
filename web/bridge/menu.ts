// The framework's menu service: the page hands over the whole menu bar; the host reports activated items.
import { invoke, listen, type Unlisten } from "./host";

/** Items the operating system carries out itself. */
export type SystemRole =
  | "separator"
  | "services"
  | "hide"
  | "hideOthers"
  | "showAll"
  | "closeWindow"
  | "undo"
  | "redo"
  | "cut"
  | "copy"
  | "paste"
  | "selectAll";

/** Who answers a key: a native menu accelerator, or the page (the menu then only shows the key). */
export type KeyOwner = "menu" | "page";

export type MenuEntry =
  | { kind: "item"; id: string; label: string; accelerator?: string; keyOwner?: KeyOwner }
  | { kind: "system"; role: SystemRole; label?: string; accelerator?: string }
  | { kind: "separator" }
  | { kind: "submenu"; label: string; items: MenuEntry[] };

export interface MenuBarModel {
  menus: Array<Extract<MenuEntry, { kind: "submenu" }>>;
}

/** Replaces the window's menu bar with this one. */
export function setAppMenu(menu: MenuBarModel): Promise<void> {
  return invoke("plugin:menu|set_app_menu", { menu: menu as unknown as Record<string, unknown> }).then(() => undefined);
}

/** Subscribes to activated menu items: the id of each. */
export function onMenuActivated(handler: (id: string) => void): Promise<Unlisten> {
  return listen<{ id?: unknown }>("menu-activated", (e) => {
    const id = e.payload?.id;
    if (typeof id === "string") handler(id);
  });
}
