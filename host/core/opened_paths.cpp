/*
 * Turns file URLs into absolute paths of raw bytes. file_url_to_path works in a fixed order: check
 * the scheme, cut off query and fragment, check and strip the host, resolve dot segments, and only
 * then decode percent escapes. opened_urls_to_paths applies it to a list and leaves out whatever
 * gives nullopt.
 */
#include "core/opened_paths.h"

#include <algorithm>
#include <cctype>

#include "base/utf8.h"

namespace qrl {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Length of a URL scheme at the start of `s` (letters, then letters, digits, "+", "-", "."),
// 0 when `s` does not start with "scheme:".
size_t scheme_length(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
  size_t i = 1;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.')) {
    ++i;
  }
  return i < s.size() && s[i] == ':' ? i : 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      // Traced on "%2Fb": hi is 2 and lo is 15, giving 47, a slash, and the index skips both
      // digits. The output is not scanned again, so "%2541" becomes "%41".
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// An escaped dot counts as a dot here, because the segments are examined before decoding.
bool is_dot(std::string_view seg) { return seg == "." || iequals(seg, "%2e"); }
bool is_dot_dot(std::string_view seg) {
  return seg == ".." || iequals(seg, ".%2e") || iequals(seg, "%2e.") || iequals(seg, "%2e%2e");
}

// Resolves "." and ".." segments of a URL path as URL parsing does ("/a/./b/../c" is "/a/c").
std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 1;  // path begins with "/"
  bool trailing_slash = false;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view seg = path.substr(start, end - start);
    const bool last = end == path.size();
    if (is_dot_dot(seg)) {
      // A ".." at the root has nothing to remove and is dropped: "/../a" gives "/a".
      if (!out.empty()) out.pop_back();
      // When the last segment is a dot segment the result names a folder and keeps its final
      // slash: "/a/b/.." gives "/a/".
      trailing_slash = last;
    } else if (is_dot(seg)) {
      trailing_slash = last;
    } else {
      out.push_back(seg);
      trailing_slash = false;
    }
    start = end + 1;
  }
  std::string result;
  for (const auto seg : out) {
    result += '/';
    result += seg;
  }
  if (trailing_slash || result.empty()) result += '/';
  return result;
}

}  // namespace

std::optional<std::string> file_url_to_path(std::string_view url) {
  const size_t scheme = scheme_length(url);
  if (scheme == 0 || !iequals(url.substr(0, scheme), "file")) return std::nullopt;
  std::string_view rest = url.substr(scheme + 1);
  // Cut before decoding, so an escaped "#" (%23) stays part of the file name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !iequals(host, "localhost")) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  std::string path = rest.starts_with("/") ? std::string(rest) : "/" + std::string(rest);
  std::string decoded = percent_decode(remove_dot_segments(path));
  // System calls stop at a NUL, so a name holding one would open a different, shorter name.
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  return decoded;
}

std::vector<std::string> opened_urls_to_paths(const std::vector<std::string>& urls) {
  std::vector<std::string> paths;
  for (const auto& url : urls) {
    if (auto path = file_url_to_path(url)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace qrl
