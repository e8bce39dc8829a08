/*
 * Decodes the menu bar the page sends as JSON into plain structs, refusing the whole bar at the
 * first problem found. decode_menu_bar walks the top-level list and hands each entry to
 * decode_node, which recurses through submenus and calls parse_accelerator for key text. Only once
 * the tree is complete do two further walks look for repeated item ids and for keys claimed twice
 * by the menu. An error about a field names its place in the tree, such as
 * menus[0].items[2].label.
 */
#include "core/menu_model.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace qrl {

namespace {

const char* kCommand = "set_app_menu";

Error arg_error(const std::string& reason) {
  return Error{std::string("invalid args `menu` for command `") + kCommand + "`: " + reason};
}

const std::map<std::string, SystemRole>& roles() {
  static const std::map<std::string, SystemRole> table = {
      {"undo", SystemRole::Undo},           {"redo", SystemRole::Redo},
      {"cut", SystemRole::Cut},             {"copy", SystemRole::Copy},
      {"paste", SystemRole::Paste},         {"selectAll", SystemRole::SelectAll},
      {"closeWindow", SystemRole::CloseWindow}, {"services", SystemRole::Services},
      {"hide", SystemRole::Hide},           {"hideOthers", SystemRole::HideOthers},
      {"showAll", SystemRole::ShowAll},
  };
  return table;
}

// Deep enough for any real menu; a deeper one is refused rather than followed.
constexpr int kMaxDepth = 4;
// Counted over the whole bar, separators and submenus included, not per menu.
constexpr size_t kMaxItems = 500;

// A missing field and one of the wrong type both come back empty, so a caller that must tell them
// apart tests the type first, as decode_node does for label.
std::string text_field(const nlohmann::json& node, const char* key) {
  auto it = node.find(key);
  if (it == node.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// `depth` is 1 for a top-level menu and `count` is shared by the whole walk. `where` grows on the
// way down, so an error deep in the tree reads like "menus[0].items[2].id is missing".
Result<MenuNode> decode_node(const nlohmann::json& node, const std::string& where, int depth, size_t& count) {
  if (++count > kMaxItems) return arg_error("more than 500 entries");
  if (!node.is_object()) return arg_error(where + " is not an object");
  const std::string kind = text_field(node, "kind");
  MenuNode out;
  if (kind == "separator") {
    out.kind = MenuKind::Separator;
    return out;
  }
  // The const operator[] of the JSON library must not be given an absent key, so contains comes
  // first.
  if (node.contains("label") && !node["label"].is_string()) return arg_error(where + ".label is not a string");
  out.label = text_field(node, "label");
  if (node.contains("accelerator")) {
    if (!node["accelerator"].is_string()) return arg_error(where + ".accelerator is not a string");
    auto accel = parse_accelerator(node["accelerator"].get<std::string>());
    if (!accel) return arg_error(where + ".accelerator: " + accel.error());
    out.has_accelerator = true;
    out.accelerator = accel.value();
  }
  if (kind == "item") {
    out.kind = MenuKind::Item;
    out.id = text_field(node, "id");
    if (out.id.empty()) return arg_error(where + ".id is missing");
    if (out.label.empty()) return arg_error(where + ".label is missing");
    const std::string owner = text_field(node, "keyOwner");
    // The owner has to be stated only when there is a key to own; without an accelerator keyOwner
    // is ignored and menu_owns_key stays false.
    if (out.has_accelerator && owner != "menu" && owner != "page")
      return arg_error(where + ".keyOwner must be \"menu\" or \"page\"");
    out.menu_owns_key = out.has_accelerator && owner == "menu";
    return out;
  }
  if (kind == "system") {
    out.kind = MenuKind::System;
    auto role = roles().find(text_field(node, "role"));
    if (role == roles().end()) return arg_error(where + ".role is not a known system item");
    out.role = role->second;
    // The web view owns the editing keys: a system item only shows its key.
    out.menu_owns_key = false;
    return out;
  }
  if (kind == "submenu") {
    out.kind = MenuKind::Submenu;
    if (out.label.empty()) return arg_error(where + ".label is missing");
    // A submenu may sit at depths 1 to 3; one at depth 4 is refused, though plain items at depth 4
    // are accepted.
    if (depth >= kMaxDepth) return arg_error(where + " is nested too deeply");
    auto items = node.find("items");
    if (items == node.end() || !items->is_array()) return arg_error(where + ".items is not a list");
    for (size_t i = 0; i < items->size(); ++i) {
      auto child = decode_node((*items)[i], where + ".items[" + std::to_string(i) + "]", depth + 1, count);
      if (!child) return Error{child.error()};
      out.children.push_back(std::move(child.value()));
    }
    return out;
  }
  return arg_error(where + ".kind is not item, system, separator or submenu");
}

void collect_ids(const MenuNode& node, std::set<std::string>& ids, std::string& duplicate) {
  if (node.kind == MenuKind::Item && !ids.insert(node.id).second && duplicate.empty()) duplicate = node.id;
  for (const auto& c : node.children) collect_ids(c, ids, duplicate);
}

void collect_keys(const MenuNode& node, std::vector<std::string>& keys) {
  if (node.kind == MenuKind::Item && node.menu_owns_key) keys.push_back(node.accelerator.gtk());
  for (const auto& c : node.children) collect_keys(c, keys);
}

}  // namespace

// Modifiers come out in a fixed order whatever order they were written in, so Shift+Ctrl+S and
// Ctrl+Shift+S give the same string and menu_owned_keys can compare keys as text.
std::string Accelerator::gtk() const {
  std::string out;
  if (ctrl) out += "<Control>";
  if (shift) out += "<Shift>";
  if (alt) out += "<Alt>";
  return out + key;
}

Result<Accelerator> parse_accelerator(const std::string& text) {
  Accelerator a;
  std::vector<std::string> parts;
  size_t start = 0;
  // Splits at each plus sign: "Shift+Ctrl+S" gives Shift, Ctrl and S, and the last part is the
  // key. An empty text or a trailing plus leaves an empty key, which no branch below accepts.
  while (true) {
    size_t plus = text.find('+', start);
    parts.push_back(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  const std::string key = parts.back();
  parts.pop_back();
  for (const auto& p : parts) {
    if (p == "CommandOrControl" || p == "CmdOrCtrl" || p == "Control" || p == "Ctrl")
      a.ctrl = true;
    else if (p == "Shift")
      a.shift = true;
    else if (p == "Alt" || p == "Option")
      a.alt = true;
    else
      return Error{"unknown modifier \"" + p + "\" in \"" + text + "\""};
  }
  static const std::map<std::string, std::string> named = {
      {"Equal", "equal"}, {"Minus", "minus"}, {"Plus", "plus"}, {"Comma", "comma"}, {"Period", "period"},
      {"Space", "space"}, {"Tab", "Tab"},     {"Enter", "Return"}, {"Escape", "Escape"}, {"Backspace", "BackSpace"},
      {"Delete", "Delete"}, {"=", "equal"},   {"-", "minus"},     {"+", "plus"},
  };
  // Letters are lowered so that S and s are one key; a capital does not imply Shift.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    a.key = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
  } else if (auto n = named.find(key); n != named.end()) {
    a.key = n->second;
  } else if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' &&
             std::all_of(key.begin() + 1, key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    // At most two digits reach stoi, so it cannot overflow; F0 and F25 to F99 are refused here.
    int n = std::stoi(key.substr(1));
    if (n < 1 || n > 24) return Error{"unknown key \"" + key + "\" in \"" + text + "\""};
    a.key = key;
  } else {
    return Error{"unknown key \"" + key + "\" in \"" + text + "\""};
  }
  return a;
}

Result<MenuBarModel> decode_menu_bar(const nlohmann::json& args) {
  auto menu = args.find("menu");
  if (menu == args.end() || !menu->is_object()) return arg_error("expected an object");
  auto menus = menu->find("menus");
  if (menus == menu->end() || !menus->is_array()) return arg_error("menus is not a list");
  MenuBarModel out;
  size_t count = 0;
  for (size_t i = 0; i < menus->size(); ++i) {
    const std::string where = "menus[" + std::to_string(i) + "]";
    auto node = decode_node((*menus)[i], where, 1, count);
    if (!node) return Error{node.error()};
    if (node.value().kind != MenuKind::Submenu) return arg_error(where + " is not a submenu");
    out.menus.push_back(std::move(node.value()));
  }
  // One set serves all menus, because the page is told an activated item's id and could not tell
  // two equal ids apart.
  std::set<std::string> ids;
  std::string duplicate;
  for (const auto& m : out.menus) collect_ids(m, ids, duplicate);
  if (!duplicate.empty()) return arg_error("the id \"" + duplicate + "\" is used twice");
  // Run here only for its check; the list is thrown away, and a caller wanting the keys asks
  // again.
  if (auto keys = menu_owned_keys(out); !keys) return arg_error(keys.error());
  return out;
}

Result<std::vector<std::string>> menu_owned_keys(const MenuBarModel& model) {
  std::vector<std::string> keys;
  for (const auto& m : model.menus) collect_keys(m, keys);
  std::set<std::string> seen;
  for (const auto& k : keys)
    if (!seen.insert(k).second) return Error{"the key " + k + " is claimed by two items"};
  return keys;
}

}  // namespace qrl
