#pragma once
// The one decoder of a command's JSON arguments, with the bridge's error texts:
//   invalid args `KEY` for command `NAME`: REASON
// where REASON is "command NAME missing required key KEY" or the JSON reader's description
// of the mismatch ("invalid type: string \"800\", expected u32"). Every command decodes here;
// a decoder of its own (a record, a list of pairs) words its errors through `error`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace qrl {

class Args {
 public:
  // `args` is the call's argument object; anything else counts as having no keys, and a
  // binary payload is refused for every key.
  Args(const nlohmann::json& args, std::string_view command) : args_(args), command_(command) {}

  const std::string& command() const { return command_; }
  // Whether the arguments are an object at all (a call without arguments sends {}).
  bool is_object() const { return args_.is_object(); }

  Result<std::string> text(std::string_view key) const;
  Result<uint32_t> u32(std::string_view key) const;
  Result<int32_t> i32(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  Result<std::vector<uint8_t>> bytes(std::string_view key) const;
  // A file path: the page's text turned back into the system's bytes (base/page_path.h); a path
  // holding a NUL byte is refused, since the system would read it cut short.
  Result<std::string> path(std::string_view key) const;

  // Optional keys: missing and null both give nullopt.
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  // The raw value of an optional key, nullptr when missing or null, for decoders of their own.
  const nlohmann::json* optional(std::string_view key) const;

  // "invalid args `KEY` for command `NAME`: REASON".
  Error error(std::string_view key, const std::string& reason) const;
  // "invalid args for command `NAME`: expected an object".
  Error not_an_object() const;

 private:
  const nlohmann::json* find(std::string_view key, Error& missing) const;

  const nlohmann::json& args_;
  std::string command_;
};

// How the JSON reader names an unexpected value: "string \"800\"", "integer `-1`",
// "floating point `1.5`", "boolean `true`", "null", "sequence", "map".
std::string describe_unexpected(const nlohmann::json& value);

// "invalid type: DESCRIPTION, expected EXPECTED", the reason of a value of the wrong kind.
std::string invalid_type(const nlohmann::json& value, std::string_view expected);

// The argument error text, for decoders that hold no Args.
Error invalid_args(std::string_view command, std::string_view key, const std::string& reason);

}  // namespace qrl
