/*
 * Handles JSON as plain characters in a single pass, without building a value tree, so deep
 * nesting costs a counter and not a stack.
 */
#include "base/json_text.h"

namespace qrl {

bool json_depth_within(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // A backslash hides the next character, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

std::string json_byte_list(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size() * 4 + 2);
  out += '[';
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    const unsigned b = bytes[i];
    if (b >= 100) out += static_cast<char>('0' + b / 100);
    // The % 10 keeps an inner zero: 205 gives 2, 0, 5.
    if (b >= 10) out += static_cast<char>('0' + b / 10 % 10);
    out += static_cast<char>('0' + b % 10);
  }
  out += ']';
  return out;
}

}  // namespace qrl
