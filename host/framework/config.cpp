/*
 * Turns the configuration text into an AppConfig, or into an error text that says what is wrong.
 * Missing required keys and values of the wrong type throw inside the JSON library and are caught
 * in one place, so callers see only a Result. A configuration that parses has an identifier and at
 * least one window, which the main window lookup relies on.
 */
#include "framework/framework.h"

namespace qrl::fw {

Result<AppConfig> parse_app_config(const std::string& json_text) {
  // With exceptions off, broken JSON gives a discarded value, which is_object then refuses.
  nlohmann::json j = nlohmann::json::parse(json_text, nullptr, false);
  if (!j.is_object()) return Error{"configuration is not a JSON object"};
  try {
    AppConfig c;
    c.product_name = j.at("productName").get<std::string>();
    c.program_name = j.value("programName", c.product_name);
    c.identifier = j.at("identifier").get<std::string>();
    for (const auto& w : j.at("windows")) {
      WindowConfig wc;
      wc.label = w.at("label").get<std::string>();
      wc.url = w.value("url", "index.html");
      wc.title = w.value("title", c.product_name);
      wc.width = w.value("width", 800);
      wc.height = w.value("height", 600);
      wc.visible = w.value("visible", true);
      wc.resizable = w.value("resizable", true);
      wc.drag_drop = w.value("dragDropEnabled", true);
      c.windows.push_back(std::move(wc));
    }
    // The section is optional, but once present it needs both keys.
    if (j.contains("updater")) {
      const auto& u = j.at("updater");
      c.update_endpoints = u.at("endpoints").get<std::vector<std::string>>();
      c.update_pubkey = u.at("pubkey").get<std::string>();
    }
    if (j.contains("permissions")) {
      auto permissions = Permissions::from_json(j["permissions"]);
      if (!permissions) return Error{"configuration: " + permissions.error()};
      c.permissions = std::move(permissions.value());
    }
    if (c.identifier.empty()) return Error{"configuration has an empty identifier"};
    if (c.windows.empty()) return Error{"configuration has no window"};
    return c;
  } catch (const nlohmann::json::exception& e) {
    return Error{std::string("configuration: ") + e.what()};
  }
}

// The first window listed is the main one; config must have a window, since front() on an empty
// list is undefined.
const std::string& main_window_label(const AppConfig& config) { return config.windows.front().label; }

}  // namespace qrl::fw
