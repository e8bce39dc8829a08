/*
 * Converts paths between raw bytes and valid UTF-8 in both directions. Each walks its input one
 * UTF-8 sequence at a time, copies ordinary sequences as they are and swaps the rest between a
 * byte and its escape character. Both rely on the same is_escape range, so a change to it must
 * suit both.
 */
#include "base/page_path.h"

#include <cstdint>

#include "base/utf8.h"

namespace qrl {
namespace {

constexpr uint32_t kEscapeBase = 0x10FF00;  // + the byte, for bytes 0x80..0xFF

// Writes the four-byte form only, which fits because the escape characters all lie above U+FFFF.
void append_utf8(std::string& out, uint32_t cp) {
  out += static_cast<char>(0xF0 | (cp >> 18));
  out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

// Does no checking: `n` must be the non-zero length that utf8_sequence_length gave for this
// position.
uint32_t decode_at(std::string_view s, size_t i, size_t n) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  if (n == 1) return b(0);
  if (n == 2) return ((b(0) & 0x1Fu) << 6) | (b(1) & 0x3Fu);
  if (n == 3) return ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
  return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu);
}

bool is_escape(uint32_t cp) { return cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF; }

}  // namespace

std::string path_to_page(std::string_view os_path) {
  std::string out;
  out.reserve(os_path.size());
  for (size_t i = 0; i < os_path.size();) {
    const size_t n = utf8_sequence_length(os_path, i);
    if (n > 0 && !is_escape(decode_at(os_path, i, n))) {
      out.append(os_path, i, n);
      i += n;
      continue;
    }
    // Not UTF-8, or an escape character itself: every byte of it crosses escaped (all are 0x80 or above).
    const size_t take = n > 0 ? n : 1;
    // A name holding U+10FF91 is the bytes F4 8F BE 91 and becomes four escapes, so decoding
    // restores those bytes and not the single byte 91.
    for (size_t k = 0; k < take; ++k) append_utf8(out, kEscapeBase + static_cast<uint8_t>(os_path[i + k]));
    i += take;
  }
  return out;
}

Result<std::string> path_from_page(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8_sequence_length(text, i);
    if (n == 0) {
      out += text[i++];
      continue;
    }
    const uint32_t cp = decode_at(text, i, n);
    if (is_escape(cp)) {
      out += static_cast<char>(cp - kEscapeBase);
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  // Escapes yield only bytes from 0x80 up, so a NUL found here was in the text itself.
  if (out.find('\0') != std::string::npos) return Error{"the path contains a NUL byte"};
  return out;
}

}  // namespace qrl
