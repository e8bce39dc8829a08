/*
 * Feeds a table of byte strings to utf8_lossy and is_valid_utf8 and ties the two together: an
 * input counts as valid exactly when its lossy copy equals it.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

namespace qrl {
namespace {

// Each maximal ill-formed part becomes one U+FFFD.
TEST(Utf8, LossyAndValid) {
  const std::string r = "\uFFFD";
  // F4 takes a second byte only up to 8F, so F4 90 80 80 breaks into four marks, while the cut-off
  // F0 9F 98 is one.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"縦書き😀", "縦書き😀"},
      {"\xFF", r},
      {"a\xE8\x84", "a" + r},
      {"\xE8\x84" "b", r + "b"},
      {"\xC0\xAF", r + r},
      {"\xED\xA0\x80", r + r + r},
      {"\xF4\x90\x80\x80", r + r + r + r},
      {"\xF0\x9F\x98", r},
      {"\xF0\x9F\x98" "\xF0\x9F\x98\x80", r + "😀"},
      {"\x80\xBF", r + r},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(utf8_lossy(in), out) << in;
    EXPECT_EQ(is_valid_utf8(in), in == out) << in;
  }
}

}  // namespace
}  // namespace qrl
