/*
 * Checks the path mapping, the refusal of NUL bytes both directly and through Args, and the two
 * JSON text helpers. The path cases go out and back and must return the same bytes, with valid
 * UTF-8 in between.
 */
#include "base/page_path.h"

#include <gtest/gtest.h>

#include "base/args.h"
#include "base/json_text.h"
#include "base/utf8.h"

namespace qrl {
namespace {

TEST(PagePath, EveryNameMapsToTextAndBackToTheSameBytes) {
  const std::string cases[] = {
      "/home/a/脚本.qrlproj",
      "/tmp/\x91\xE4\x96\x7B.qrlproj",       // Shift-JIS
      "/tmp/\xFF\xFE" "x",                   // bytes that are never UTF-8
      "/tmp/\xE8\x84.txt",                   // a sequence cut short
      "/tmp/\xF4\x8F\xBE\x91",               // a name that holds one of the escape characters itself
      "/tmp/\xED\xA0\x80",                   // an encoded surrogate
      "",
  };
  for (const auto& path : cases) {
    const std::string text = path_to_page(path);
    EXPECT_TRUE(is_valid_utf8(text)) << path;
    auto back = path_from_page(text);
    ASSERT_TRUE(back.ok()) << path;
    EXPECT_EQ(back.value(), path);
  }
  // UTF-8 names cross unchanged; an escaped byte is one private-use character.
  EXPECT_EQ(path_to_page("/home/a/脚本.qrlproj"), "/home/a/脚本.qrlproj");
  // Byte 91 maps to 0x10FF00 + 0x91 = U+10FF91, whose UTF-8 form is F4 8F BE 91.
  EXPECT_EQ(path_to_page("/\x91"), "/\xF4\x8F\xBE\x91");
}

TEST(PagePath, ANulByteIsRefusedWhereverItComesFrom) {
  // The explicit length 19 (10 + 1 + 8) keeps the text after the NUL; a plain literal would stop
  // before it.
  EXPECT_EQ(path_from_page(std::string("/tmp/x.txt\0.qrlproj", 19)).error(), "the path contains a NUL byte");
  const nlohmann::json args = {{"path", std::string("/tmp/x.txt\0.qrlproj", 19)}};
  EXPECT_EQ(Args(args, "write_file").path("path").error(),
            "invalid args `path` for command `write_file`: the path contains a NUL byte");
  EXPECT_EQ(Args({{"path", 1}}, "write_file").path("path").error(),
            "invalid args `path` for command `write_file`: invalid type: integer `1`, expected a string");
}

TEST(JsonDepth, CountsOnlyBracketsOutsideStrings) {
  // One object and two lists make depth 3, and the limit itself is still allowed.
  EXPECT_TRUE(json_depth_within("{\"a\":[[1]]}", 3));
  EXPECT_FALSE(json_depth_within("{\"a\":[[[1]]]}", 3));
  // The escaped quote in the middle must not end the string, or the four brackets after it would
  // count.
  EXPECT_TRUE(json_depth_within("{\"a\":\"[[[[\\\"[[[[\"}", 1));
  EXPECT_FALSE(json_depth_within(std::string(1'000'000, '['), kMaxJsonDepth));
  EXPECT_TRUE(json_depth_within(std::string(100, '[') + std::string(100, ']')));
}

TEST(JsonByteList, WritesEveryByteAsItsNumber) {
  EXPECT_EQ(json_byte_list({}), "[]");
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  // Covers one, two and three digits, and parsing proves the commas and brackets as well.
  EXPECT_EQ(nlohmann::json::parse(json_byte_list(all)), nlohmann::json(all));
}

}  // namespace
}  // namespace qrl
