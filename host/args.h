#pragma once
// Decoding of a command's JSON arguments, with the bridge's error texts:
//   invalid args `KEY` for command `NAME`: REASON
// where REASON is "command NAME missing required key KEY" or the JSON reader's description
// of the mismatch ("invalid type: string \"800\", expected u32").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "result.h"

namespace qrl {

class Args {
 public:
  // `args` is the call's argument object; anything else counts as having no keys, and a
  // binary payload is refused for every key.
  Args(const nlohmann::json& args, std::string_view command) : args_(args), command_(command) {}

  Result<std::string> text(std::string_view key) const;
  Result<uint32_t> u32(std::string_view key) const;
  Result<int32_t> i32(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  Result<std::vector<uint8_t>> bytes(std::string_view key) const;

 private:
  const nlohmann::json* find(std::string_view key, Error& missing) const;
  Error fail(std::string_view key, const std::string& reason) const;

  const nlohmann::json& args_;
  std::string command_;
};

// How the JSON reader names an unexpected value: "string \"800\"", "integer `-1`",
// "floating point `1.5`", "boolean `true`", "null", "sequence", "map".
std::string describe_unexpected(const nlohmann::json& value);

}  // namespace qrl
