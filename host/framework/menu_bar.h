#pragma once
// The window's native menu bar: a GtkMenuBar above the web view, rebuilt whole from the page's model.
#include <gtk/gtk.h>

#include "core/registry.h"
#include "framework/framework.h"

namespace qrl::fw {

// Puts the web view into the window below an empty menu-bar slot, and lets the page see every key
// before the menu's accelerators do. Replaces adding the view to the window directly.
void attach_menu_slot(GtkWindow* window, GtkWidget* view);

// menu: set_app_menu {menu}, items (the bar as built), activate {id} (automation only).
void add_menu_service(CommandRegistry& registry, App& app);

}  // namespace qrl::fw
