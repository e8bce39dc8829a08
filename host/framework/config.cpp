#include "framework.h"

namespace qrl::fw {

Result<AppConfig> parse_app_config(const std::string& json_text) {
  nlohmann::json j = nlohmann::json::parse(json_text, nullptr, false);
  if (!j.is_object()) return Error{"configuration is not a JSON object"};
  try {
    AppConfig c;
    c.product_name = j.at("productName").get<std::string>();
    c.version = j.at("version").get<std::string>();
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
    if (j.contains("permissions")) {
      for (const auto& [label, services] : j["permissions"].items())
        for (const auto& [service, commands] : services.items())
          for (const auto& cmd : commands) c.permissions[label][service].insert(cmd.get<std::string>());
    }
    if (c.identifier.empty()) return Error{"configuration has an empty identifier"};
    return c;
  } catch (const nlohmann::json::exception& e) {
    return Error{std::string("configuration: ") + e.what()};
  }
}

}  // namespace qrl::fw
