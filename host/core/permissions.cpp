/*
 * Keeps the commands each window may call, as window, then service, then a set of command names.
 * from_json fills the table through allow, refusal looks one call up in it, and names lists what
 * it holds.
 */
#include "core/permissions.h"

namespace qrl {

// A malformed entry anywhere returns an Error instead of the partly filled table.
Result<Permissions> Permissions::from_json(const nlohmann::json& value) {
  Permissions out;
  if (!value.is_object()) return Error{"permissions: expected an object of windows"};
  for (const auto& [window, services] : value.items()) {
    if (!services.is_object()) return Error{"permissions of window " + window + ": expected an object of services"};
    for (const auto& [service, commands] : services.items()) {
      if (!commands.is_array()) return Error{"permissions of " + service + ": expected a list of commands"};
      for (const auto& command : commands) {
        if (!command.is_string()) return Error{"permissions of " + service + ": expected command names"};
        out.allow(window, service, command.get<std::string>());
      }
    }
  }
  return out;
}

void Permissions::allow(const std::string& window, const std::string& service, const std::string& command) {
  allowed_[window][service].insert(command);
}

std::optional<std::string> Permissions::refusal(std::string_view window, std::string_view name) const {
  constexpr std::string_view kPlugin = "plugin:";
  // nullopt means no objection. Names without the prefix get it too: this table speaks only for
  // plugin commands.
  if (name.substr(0, kPlugin.size()) != kPlugin) return std::nullopt;
  const std::string_view rest = name.substr(kPlugin.size());
  const auto bar = rest.find('|');
  // With "plugin:fs|read" the service is fs and the command read; without a bar the whole rest is
  // the service and the command is empty.
  const std::string_view service = rest.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  if (const auto w = allowed_.find(window); w != allowed_.end()) {
    if (const auto s = w->second.find(service); s != w->second.end() && s->second.count(std::string(command)) > 0) {
      return std::nullopt;
    }
  }
  return std::string(service) + "." + std::string(command) + " not allowed on window \"" + std::string(window) + "\"";
}

std::vector<std::string> Permissions::names() const {
  // The set drops repeats, since two windows may allow the same command, and sorts the result.
  std::set<std::string> names;
  for (const auto& [window, services] : allowed_)
    for (const auto& [service, commands] : services)
      for (const auto& command : commands) names.insert("plugin:" + service + "|" + command);
  return {names.begin(), names.end()};
}

}  // namespace qrl
