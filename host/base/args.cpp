/*
 * Reads typed values out of a command's JSON arguments and words every refusal in the bridge's
 * form. Required keys go through `find`, which supplies the error for a missing key, and optional
 * ones through `optional`, which treats missing and null alike. The reader then checks the JSON
 * type, and the integer readers and `bytes` share one range check. A refused value is described by
 * describe_unexpected, and invalid_args adds the key and the command around the reason.
 */
#include "base/args.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/page_path.h"

namespace qrl {
using nlohmann::json;

namespace {

// A float as the JSON reader prints it (shortest round-trip digits; "1.5", "2.0", "1e21",
// "1.8446744073709552e19", "0.0001", "1e-7").
std::string format_float(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // signbit also sees the sign of negative zero, which `v < 0` would miss, so -0.0 prints as
  // "-0.0".
  std::string out = std::signbit(v) ? "-" : "";
  v = std::fabs(v);
  if (v == 0) return out + "0.0";
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same value: 1.5
  // becomes "1.5e+00".
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);
  const size_t e_at = sci.find('e');
  std::string digits = sci.substr(0, e_at);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the decimal point
  const int exp10 = std::stoi(sci.substr(e_at + 1));
  const int length = static_cast<int>(digits.size());
  const int kk = exp10 + 1;  // 10^(kk-1) <= v < 10^kk
  // `k` is the number of zeros to add after the digits, negative when some digits fall behind the
  // point. 1200 has digits "12" and kk 4, so k is 2; 1.5 has "15" and kk 1, so k is -1.
  const int k = kk - length;
  // Whole numbers of up to 16 digits are written out: 1e15 has kk 16 and stays plain, while 1e16
  // has kk 17 and ends up as "1e16".
  if (0 <= k && kk <= 16) return out + digits + std::string(k, '0') + ".0";
  if (0 < kk && kk <= 16) return out + digits.substr(0, kk) + "." + digits.substr(kk);
  // For 0.0001 kk is -3, so three zeros go between the point and the digit. 1e-6 has kk -5 and
  // falls through to the exponent form.
  if (-5 < kk && kk <= 0) return out + "0." + std::string(-kk, '0') + digits;
  if (length == 1) return out + digits + "e" + std::to_string(kk - 1);
  return out + digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(kk - 1);
}

void append_hex_escape(std::string& out, uint32_t cp) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, cp, 16);
  out += "\\u{" + std::string(buf, res.ptr) + "}";
}

// Characters that the reader's debug quoting shows as \u{..}: controls and the invisible
// format characters.
bool unprintable(uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF;
}

// The text in double quotes with debug escapes: "a\"b\n".
std::string debug_quote(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The first byte tells the length of the UTF-8 sequence; the text is taken to be valid UTF-8.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text is shortened, so the loop below doesn't read past
    // it.
    if (i + n > s.size()) n = s.size() - i;
    // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (unprintable(cp)) {
          append_hex_escape(out, cp);
        } else {
          // Copies the original bytes, so printable text beyond ASCII needs no encoding again.
          out.append(s, i, n);
        }
    }
    i += n;
  }
  return out + "\"";
}

// The value as Int, or false with the reader's reason.
template <class Int>
bool to_int(const json& v, const char* expected, Int& out, std::string& reason) {
  // Fills the reason and returns false, so that a caller can return its result directly.
  const auto mismatch = [&](const char* kind) {
    reason = std::string("invalid ") + kind + ": " + describe_unexpected(v) + ", expected " + expected;
    return false;
  };
  // Must be tested before is_number_integer, which is true for unsigned numbers too; a value above
  // the int64 range would come out wrong there. 300 read as u8 exceeds 255 and gives "invalid
  // value: integer `300`, expected u8".
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return mismatch("value");
    out = static_cast<Int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (i < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
        (i > 0 && static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<Int>::max()))) {
      return mismatch("value");
    }
    out = static_cast<Int>(i);
    return true;
  }
  // Floats end here even when they are whole, so 2.0 is a wrong type, not a wrong value.
  return mismatch("type");
}

}  // namespace

std::string describe_unexpected(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case json::value_t::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case json::value_t::number_float: return "floating point `" + format_float(value.get<double>()) + "`";
    case json::value_t::string: return "string " + debug_quote(value.get_ref<const std::string&>());
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    case json::value_t::binary: return "byte array";
  }
  return "null";
}

std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + describe_unexpected(value) + ", expected " + std::string(expected);
}

Error invalid_args(std::string_view command, std::string_view key, const std::string& reason) {
  return Error{"invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason};
}

Error Args::error(std::string_view key, const std::string& reason) const { return invalid_args(command_, key, reason); }

Error Args::not_an_object() const { return Error{"invalid args for command `" + command_ + "`: expected an object"}; }

const json* Args::optional(std::string_view key) const {
  // Arguments that aren't an object, a binary payload included, count as a missing key here,
  // whereas `find` has an error for them.
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(key);
  if (it == args_.end() || it->is_null()) return nullptr;
  return &*it;
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  const json* v = optional(key);
  // An empty optional inside a successful result: a missing key is no error, but a value of
  // another type still is.
  if (!v) return std::optional<std::string>();
  if (!v->is_string()) return error(key, invalid_type(*v, "a string"));
  return std::optional<std::string>(v->get<std::string>());
}

Result<std::optional<bool>> Args::optional_boolean(std::string_view key) const {
  const json* v = optional(key);
  if (!v) return std::optional<bool>();
  if (!v->is_boolean()) return error(key, invalid_type(*v, "a boolean"));
  return std::optional<bool>(v->get<bool>());
}

// Returns a pointer into the caller's JSON, or nullptr with `missing` filled. A key holding null
// counts as found, so the readers refuse it by type: "invalid type: null, expected a string".
const json* Args::find(std::string_view key, Error& missing) const {
  // Comes first so that the error names the bytes payload as the cause instead of a missing key.
  if (args_.is_binary()) {
    missing = error(key, "command " + command_ + " expected a value for key " + std::string(key) +
                            " but the IPC call used a bytes payload");
    return nullptr;
  }
  if (args_.is_object()) {
    const auto it = args_.find(key);
    if (it != args_.end()) return &*it;
  }
  missing = error(key, "command " + command_ + " missing required key " + std::string(key));
  return nullptr;
}

Result<std::string> Args::text(std::string_view key) const {
  Error err;
  const json* v = find(key, err);
  if (!v) return err;
  if (!v->is_string()) return error(key, invalid_type(*v, "a string"));
  return v->get<std::string>();
}

Result<std::string> Args::path(std::string_view key) const {
  auto value = text(key);
  // This error already carries key and command. Only the decoder's reason below still has to be
  // wrapped.
  if (!value) return value;
  auto decoded = path_from_page(value.value());
  if (!decoded) return error(key, decoded.error());
  return decoded;
}

Result<bool> Args::boolean(std::string_view key) const {
  Error err;
  const json* v = find(key, err);
  if (!v) return err;
  if (!v->is_boolean()) return error(key, invalid_type(*v, "a boolean"));
  return v->get<bool>();
}

Result<uint32_t> Args::u32(std::string_view key) const {
  Error err;
  const json* v = find(key, err);
  if (!v) return err;
  uint32_t out = 0;
  std::string reason;
  if (!to_int(*v, "u32", out, reason)) return error(key, reason);
  return out;
}

Result<int32_t> Args::i32(std::string_view key) const {
  Error err;
  const json* v = find(key, err);
  if (!v) return err;
  int32_t out = 0;
  std::string reason;
  if (!to_int(*v, "i32", out, reason)) return error(key, reason);
  return out;
}

Result<std::vector<uint8_t>> Args::bytes(std::string_view key) const {
  Error err;
  const json* v = find(key, err);
  if (!v) return err;
  if (!v->is_array()) return error(key, invalid_type(*v, "a sequence"));
  std::vector<uint8_t> out;
  out.reserve(v->size());
  std::string reason;
  // The first bad item ends the reading, and its error names the key of the array, not the
  // position. [1, 256] is refused because of 256, and an empty array gives an empty vector.
  for (const json& item : *v) {
    uint8_t b = 0;
    if (!to_int(item, "u8", b, reason)) return error(key, reason);
    out.push_back(b);
  }
  return out;
}

}  // namespace qrl
