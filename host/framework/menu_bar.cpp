/*
 * Builds a GTK menu bar from a decoded model and swaps it into a slot box kept above the web view.
 * A set_app_menu call goes through install() and the recursive fill(); activating an item sends a
 * "menu-activated" event to its window or runs a system role. State lives as object data on the
 * GTK objects: the window holds the slot and the accelerator group, the items hold their ids and
 * key texts, which describe() and find_item() read back. attach_menu_slot() has to run before
 * install(), which fails without a slot.
 */
#include "framework/menu_bar.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/menu_model.h"
#include "framework/native.h"

namespace qrl::fw {

namespace {

constexpr const char* kSlot = "qrl-menu-slot";
constexpr const char* kAccelGroup = "qrl-menu-accels";
constexpr const char* kId = "qrl-menu-id";
constexpr const char* kAccel = "qrl-menu-accel";
constexpr const char* kOwner = "qrl-menu-owner";

// The page first: the focused web view (and its input method) gets the key; only a key it leaves
// unhandled reaches the accelerators. WebKit hands an unhandled key back through the toplevel, so
// this handler sees it twice and must always claim it (declining would start the round again).
GtkWidget* menu_bar_of(GtkWindow* window);

gboolean page_first(GtkWidget* widget, GdkEventKey* event, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  // Goes from the focused widget up through its parents; TRUE means one of them consumed the key,
  // so no accelerator may fire for it.
  if (gtk_window_propagate_key_event(window, event)) return TRUE;
  if (gtk_window_activate_key(window, event)) return TRUE;
  // F10 opens the menu bar from the keyboard, as in other GTK programs, when the page left it alone.
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  // The default mask leaves out Caps Lock and Num Lock, so F10 still matches with those on, while
  // Shift+F10 does not.
  if (event->keyval == GDK_KEY_F10 && mods == 0)
    if (GtkWidget* bar = menu_bar_of(window)) gtk_menu_shell_select_first(GTK_MENU_SHELL(bar), FALSE);
  return TRUE;
}

// What an item's handler needs when it fires. The id is a copy; the window is borrowed and must
// outlive the item.
struct ItemTarget {
  Window* window;
  std::string id;
};

// The object keeps its own copy of the text, freed when the key is set again or the object is
// finalized.
void set_text(GObject* obj, const char* key, const std::string& value) {
  g_object_set_data_full(obj, key, g_strdup(value.c_str()), g_free);
}

// Null when the key was never set; otherwise the text still belongs to the object and must not be
// freed.
const char* get_text(GObject* obj, const char* key) {
  return static_cast<const char*>(g_object_get_data(obj, key));
}

void show_accelerator(GtkWidget* item, const MenuNode& node, GtkAccelGroup* group) {
  if (!node.has_accelerator) return;
  guint key = 0;
  GdkModifierType mods{};
  const std::string text = node.accelerator.gtk();
  gtk_accelerator_parse(text.c_str(), &key, &mods);
  // GTK reports text it cannot parse as key 0. The item then stays without a key, and describe()
  // lists none for it.
  if (key == 0) return;
  set_text(G_OBJECT(item), kAccel, text);
  set_text(G_OBJECT(item), kOwner, node.menu_owns_key ? "menu" : "page");
  if (node.menu_owns_key) {
    // Being in the group is what lets gtk_window_activate_key() in page_first() find the key and
    // activate the item.
    gtk_widget_add_accelerator(item, "activate", group, key, mods, GTK_ACCEL_VISIBLE);
  } else if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); label && GTK_IS_ACCEL_LABEL(label)) {
    // Shown only: the key belongs to the page.
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
  }
}

// Editing roles become WebKit editing commands on the window's view, so they act on whatever has
// the focus or selection in the page. Roles without a case do nothing.
void run_system(Window* window, SystemRole role) {
  WebKitWebView* view = native_web_view(*window);
  if (!view) return;
  const char* command = nullptr;
  switch (role) {
    case SystemRole::Undo: command = WEBKIT_EDITING_COMMAND_UNDO; break;
    case SystemRole::Redo: command = WEBKIT_EDITING_COMMAND_REDO; break;
    case SystemRole::Cut: command = WEBKIT_EDITING_COMMAND_CUT; break;
    case SystemRole::Copy: command = WEBKIT_EDITING_COMMAND_COPY; break;
    case SystemRole::Paste: command = WEBKIT_EDITING_COMMAND_PASTE; break;
    case SystemRole::SelectAll: command = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
    // Returns instead of breaking, since there is no editing command to pass on and the window is
    // on its way out.
    case SystemRole::CloseWindow: window->close(); return;
    default: return;
  }
  webkit_web_view_execute_editing_command(view, command);
}

// Used by fill() when a system node has no label of its own; roles other than CloseWindow get an
// empty text here.
const char* system_label(SystemRole role) {
  switch (role) {
    case SystemRole::CloseWindow: return "Close Window";
    default: return "";
  }
}

// Appends the nodes to the shell in model order and calls itself for submenus. The handlers keep
// `window` as a plain pointer, so it must outlive the items.
void fill(GtkMenuShell* shell, const std::vector<MenuNode>& nodes, Window* window, GtkAccelGroup* group) {
  for (const auto& node : nodes) {
    GtkWidget* item = nullptr;
    switch (node.kind) {
      case MenuKind::Separator:
        item = gtk_separator_menu_item_new();
        break;
      case MenuKind::Submenu: {
        item = gtk_menu_item_new_with_label(node.label.c_str());
        GtkWidget* menu = gtk_menu_new();
        // Submenus at every depth share the bar's one group, so install() can retire all the old
        // keys by removing a single group.
        gtk_menu_set_accel_group(GTK_MENU(menu), group);
        fill(GTK_MENU_SHELL(menu), node.children, window, group);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
        break;
      }
      case MenuKind::Item: {
        item = gtk_menu_item_new_with_label(node.label.c_str());
        set_text(G_OBJECT(item), kId, node.id);
        auto* target = new ItemTarget{window, node.id};
        // The connection owns the target: its destroy notify deletes it when the handler is
        // disconnected or the item is finalized.
        g_signal_connect_data(
            item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer p) {
              auto* t = static_cast<ItemTarget*>(p);
              t->window->emit("menu-activated", {{"id", t->id}});
            }),
            target, +[](gpointer p, GClosure*) { delete static_cast<ItemTarget*>(p); }, GConnectFlags(0));
        show_accelerator(item, node, group);
        break;
      }
      case MenuKind::System: {
        // The services, hide and show-all items belong to macOS; there is nothing for them to do here.
        if (node.role == SystemRole::Services || node.role == SystemRole::Hide || node.role == SystemRole::HideOthers ||
            node.role == SystemRole::ShowAll)
          continue;
        const std::string label = node.label.empty() ? system_label(node.role) : node.label;
        item = gtk_menu_item_new_with_label(label.c_str());
        // Stored plus one, because a role with value 0 would read back as null, the same as no
        // role at all. A role of value 3 is kept as 4, and the handler subtracts the one again.
        g_object_set_data(G_OBJECT(item), "qrl-menu-role", GINT_TO_POINTER(static_cast<int>(node.role) + 1));
        g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer w) {
                           auto role = static_cast<SystemRole>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(self), "qrl-menu-role")) - 1);
                           run_system(static_cast<Window*>(w), role);
                         }),
                         window);
        show_accelerator(item, node, group);
        break;
      }
    }
    gtk_menu_shell_append(shell, item);
  }
}

// The slot holds one bar at a time, so its first child is the bar. Null when the window has no
// slot or install() has not filled it yet.
GtkWidget* menu_bar_of(GtkWindow* window) {
  auto* slot = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kSlot));
  if (!slot) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(slot));
  GtkWidget* bar = children ? GTK_WIDGET(children->data) : nullptr;
  // Frees the list nodes only; the widgets stay with their container.
  g_list_free(children);
  return bar;
}

// Both checks come before any change, so a call that returns an error leaves the present menu as
// it was.
Status install(Window& window, const MenuBarModel& model) {
  GtkWindow* gwin = native_window(window);
  if (!gwin) return Error{"window is gone"};
  auto* slot = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(gwin), kSlot));
  if (!slot) return Error{"the window has no place for a menu bar"};
  // The new bar is complete before the old one goes, so the window never shows half a menu.
  GtkAccelGroup* group = gtk_accel_group_new();
  GtkWidget* bar = gtk_menu_bar_new();
  // Each top-level menu is passed as a list of one, a copy that lives just for this call; the
  // items keep their own copies of ids and texts.
  for (const auto& menu : model.menus) fill(GTK_MENU_SHELL(bar), {menu}, &window, group);
  if (GtkWidget* old = menu_bar_of(gwin)) gtk_widget_destroy(old);
  if (auto* old_group = static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(gwin), kAccelGroup)))
    gtk_window_remove_accel_group(gwin, old_group);
  gtk_window_add_accel_group(gwin, group);
  // The window's data takes over the reference from gtk_accel_group_new(). Setting it also
  // releases the reference to the previous group, so that group has to be removed from the window
  // first.
  g_object_set_data_full(G_OBJECT(gwin), kAccelGroup, group, g_object_unref);
  gtk_container_add(GTK_CONTAINER(slot), bar);
  // GTK 3 widgets start hidden, and the slot being visible does not show a bar added to it later.
  gtk_widget_show_all(bar);
  return ok_status();
}

// Reads the built widgets rather than the model, so it reports what install() really made. A
// submenu "File" holding one separator gives {"label":"File","items":[{"kind":"separator"}]}.
nlohmann::json describe(GtkMenuShell* shell) {
  nlohmann::json items = nlohmann::json::array();
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* c = children; c; c = c->next) {
    GtkWidget* w = GTK_WIDGET(c->data);
    // A separator is a menu item as well, so it has to be caught before the general case.
    if (GTK_IS_SEPARATOR_MENU_ITEM(w)) {
      items.push_back({{"kind", "separator"}});
      continue;
    }
    nlohmann::json entry = {{"label", gtk_menu_item_get_label(GTK_MENU_ITEM(w)) ?: ""}};
    if (const char* id = get_text(G_OBJECT(w), kId)) entry["id"] = id;
    if (const char* accel = get_text(G_OBJECT(w), kAccel)) {
      entry["accelerator"] = accel;
      // show_accelerator() sets the owner together with the key text, so it is not null here.
      entry["keyOwner"] = get_text(G_OBJECT(w), kOwner);
    }
    if (g_object_get_data(G_OBJECT(w), "qrl-menu-role")) entry["system"] = true;
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) entry["items"] = describe(GTK_MENU_SHELL(sub));
    items.push_back(std::move(entry));
  }
  g_list_free(children);
  return items;
}

// Searches depth first in menu order, so the first of two items with the same id wins. Submenu
// parents, separators and system items carry no id and never match.
GtkWidget* find_item(GtkMenuShell* shell, const std::string& id) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* c = children; c && !found; c = c->next) {
    GtkWidget* w = GTK_WIDGET(c->data);
    const char* own = get_text(G_OBJECT(w), kId);
    if (own && id == own) found = w;
    else if (GTK_IS_MENU_ITEM(w))
      if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) found = find_item(GTK_MENU_SHELL(sub), id);
  }
  g_list_free(children);
  return found;
}

}  // namespace

void attach_menu_slot(GtkWindow* window, GtkWidget* view) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* slot = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The slot gets just the height it asks for, which is none while it is empty; the view expands
  // into the rest.
  gtk_box_pack_start(GTK_BOX(box), slot, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_widget_show(slot);
  gtk_widget_show(box);
  // A borrowed pointer: the box owns the slot, so no destroy notify is given.
  g_object_set_data(G_OBJECT(window), kSlot, slot);
  g_signal_connect(window, "key-press-event", G_CALLBACK(page_first), nullptr);
}

// The handlers capture `app` by reference, so it must outlive the registry. Each looks up the
// calling window anew, because it may have closed since an earlier call.
void add_menu_service(CommandRegistry& registry, App& app) {
  registry.add("plugin:menu|set_app_menu", [&app](const Args&, const Call& call) -> Answer {
    Window* w = app.window(call.window);
    if (!w) return Error{"window \"" + call.window + "\" not found"};
    auto model = decode_menu_bar(call.args);
    if (!model) return Error{model.error()};
    auto done = install(*w, model.value());
    if (!done) return Error{done.error()};
    return nlohmann::json(nullptr);
  });
  registry.add("plugin:menu|items", [&app](const Args&, const Call& call) -> Answer {
    Window* w = app.window(call.window);
    GtkWindow* gwin = w ? native_window(*w) : nullptr;
    GtkWidget* bar = gwin ? menu_bar_of(gwin) : nullptr;
    // No window or no bar yet is answered with null, not with an error.
    if (!bar) return nlohmann::json(nullptr);
    GtkAllocation a;
    gtk_widget_get_allocation(bar, &a);
    GtkWidget* open = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(bar));
    return nlohmann::json{{"visible", gtk_widget_get_mapped(bar) == TRUE},
                          {"height", a.height},
                          {"open", open ? nlohmann::json(gtk_menu_item_get_label(GTK_MENU_ITEM(open))) : nlohmann::json(nullptr)},
                          {"menus", describe(GTK_MENU_SHELL(bar))}};
  });
  // Test drivers reach the items the way a click does: through the item's own activation.
  registry.add("plugin:menu|activate", [&app](const Args& args, const Call& call) -> Answer {
    if (!app.automation()) return Error{"menu items are activated by the writer"};
    auto id = args.text("id");
    if (!id) return Error{id.error()};
    Window* w = app.window(call.window);
    GtkWindow* gwin = w ? native_window(*w) : nullptr;
    GtkWidget* bar = gwin ? menu_bar_of(gwin) : nullptr;
    GtkWidget* item = bar ? find_item(GTK_MENU_SHELL(bar), id.value()) : nullptr;
    if (!item) return Error{"no menu item " + id.value()};
    // After the answer: an item may open a dialog whose loop would hold the answer back.
    GtkWidget* held = GTK_WIDGET(g_object_ref(item));
    // The extra reference keeps the item valid if the bar is replaced before the idle callback
    // runs; g_object_unref drops it when the source goes.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          gtk_menu_item_activate(GTK_MENU_ITEM(data));
          return G_SOURCE_REMOVE;
        },
        held, g_object_unref);
    return nlohmann::json(nullptr);
  });
}

}  // namespace qrl::fw
