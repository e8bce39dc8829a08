#pragma once
// Which platform commands ("plugin:SERVICE|COMMAND") each window's page may call. The application's
// own commands (names without "plugin:") are open to its own page.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace qrl {

class Permissions {
 public:
  // From {"LABEL": {"SERVICE": ["COMMAND", ...]}}; an error names the first malformed part.
  static Result<Permissions> from_json(const nlohmann::json& value);

  void allow(const std::string& window, const std::string& service, const std::string& command);

  // nullopt when the page of `window` may call `name`; else the refusal text
  // "SERVICE.COMMAND not allowed on window \"LABEL\"".
  std::optional<std::string> refusal(std::string_view window, std::string_view name) const;

  // Every permitted name, as "plugin:SERVICE|COMMAND".
  std::vector<std::string> names() const;

  bool operator==(const Permissions&) const = default;

 private:
  // window label -> service -> commands
  std::map<std::string, std::map<std::string, std::set<std::string>, std::less<>>, std::less<>> allowed_;
};

}  // namespace qrl
