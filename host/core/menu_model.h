#pragma once
// The menu bar the page hands over, decoded and checked before any native widget is made.
// Plain C++: no GTK here, so the decoding is tested without a display.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace qrl {

enum class MenuKind { Item, System, Separator, Submenu };

// Standard items carried out by the web view or the window itself.
enum class SystemRole { Undo, Redo, Cut, Copy, Paste, SelectAll, CloseWindow, Services, Hide, HideOthers, ShowAll };

struct Accelerator {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  std::string key;  // a GTK key name: "s", "0", "equal", "minus", "F5"
  // The accelerator in GTK's syntax, e.g. "<Control><Shift>s".
  std::string gtk() const;
};

struct MenuNode {
  MenuKind kind = MenuKind::Item;
  std::string id;     // items: what the page is told when the item is activated
  std::string label;  // empty for separators
  SystemRole role = SystemRole::Undo;
  bool has_accelerator = false;
  Accelerator accelerator;
  // True: the accelerator is installed and answered by the menu. False: only shown; the page owns the key.
  bool menu_owns_key = false;
  std::vector<MenuNode> children;
};

struct MenuBarModel {
  std::vector<MenuNode> menus;  // each a submenu
};

// Reads "CommandOrControl+Shift+S" and the like ("CommandOrControl" is Ctrl here).
Result<Accelerator> parse_accelerator(const std::string& text);

// Decodes the argument `menu` of set_app_menu; an error reads like every other argument error.
Result<MenuBarModel> decode_menu_bar(const nlohmann::json& args);

// Every accelerator the menu answers itself, in GTK's syntax, once each; an error when two items claim one key.
Result<std::vector<std::string>> menu_owned_keys(const MenuBarModel& model);

}  // namespace qrl
