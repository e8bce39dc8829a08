/*
 * Pins the wording and the numeric limits used when command arguments are decoded. Two tests hand
 * single JSON values to describe_unexpected and compare its text; the others wrap a JSON value and
 * a command name in Args, ask for a key by type and look at the value or the error. Expected texts
 * are exact strings, so a changed word fails here.
 */
#include "base/args.h"

#include <gtest/gtest.h>

namespace qrl {
namespace {
using nlohmann::json;

TEST(DescribeUnexpected, NamesEachKindAsTheJsonReaderDoes) {
  const std::pair<json, std::string> cases[] = {
      {json(nullptr), "null"},
      {json(true), "boolean `true`"},
      {json(false), "boolean `false`"},
      {json::parse("5"), "integer `5`"},
      {json::parse("-1"), "integer `-1`"},
      {json::parse("18446744073709551615"), "integer `18446744073709551615`"},
      {json::parse("\"800\""), "string \"800\""},
      {json::parse(R"("a\"b\\c\n\t\r")"), R"(string "a\"b\\c\n\t\r")"},
      {json::parse(R"("\u0000\u001b\u007f")"), R"(string "\0\u{1b}\u{7f}")"},
      {json::parse(R"("\ufeff八百'")"), "string \"\\u{feff}八百'\""},
      {json::parse("[1]"), "sequence"},
      {json::parse("{}"), "map"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(describe_unexpected(value), text) << value.dump();
}

// Floats print with the shortest digits that read back, in the reader's layout.
TEST(DescribeUnexpected, FloatLayout) {
  // 0.00001 and 1e15 are still written out while 0.000001 and 1e16 take an exponent, so the rows
  // sit on both sides of each switch. 12345678901234567 has no double of its own and reads as its
  // neighbour ending in 568.
  const std::pair<const char*, const char*> cases[] = {
      {"1.5", "1.5"},
      {"-1.5", "-1.5"},
      {"2.0", "2.0"},
      {"1e2", "100.0"},
      {"0.0", "0.0"},
      {"-0.0", "-0.0"},
      {"0.1", "0.1"},
      {"123.456", "123.456"},
      {"0.00001", "0.00001"},
      {"0.000001", "1e-6"},
      {"1.5e-7", "1.5e-7"},
      {"1e15", "1000000000000000.0"},
      {"1e16", "1e16"},
      {"1234567890123456.0", "1234567890123456.0"},
      {"12345678901234567.0", "1.2345678901234568e16"},
      {"18446744073709551616", "1.8446744073709552e19"},
      {"1e21", "1e21"},
      {"5e-324", "5e-324"},
      {"1.7976931348623157e308", "1.7976931348623157e308"},
  };
  for (const auto& [in, out] : cases) {
    const json v = json::parse(in);
    // 18446744073709551616 is one past the largest unsigned 64-bit integer, so the parser makes it
    // a float; an input read as an integer would be described in other words.
    ASSERT_TRUE(v.is_number_float()) << in;
    EXPECT_EQ(describe_unexpected(v), std::string("floating point `") + out + "`") << in;
  }
}

TEST(Args, NonObjectArgumentsHaveNoKeysAndBinaryIsRefused) {
  const json none = nullptr;
  EXPECT_EQ(Args(none, "read_dropped_file").text("path").error(),
            "invalid args `path` for command `read_dropped_file`: command read_dropped_file missing required key path");
  // A list has elements but no keys, so the lookup fails although a string is there.
  const json list = json::array({"/tmp/a"});
  EXPECT_FALSE(Args(list, "read_dropped_file").text("path").ok());
  const json raw = json::binary({1, 2, 3});
  EXPECT_EQ(Args(raw, "write_bytes").text("path").error(),
            "invalid args `path` for command `write_bytes`: command write_bytes expected a value for key path but "
            "the IPC call used a bytes payload");
}

TEST(Args, IntegerRangesAtTheirEdges) {
  const json args = json::parse(R"({"a":4294967295,"b":-2147483648,"c":2147483647,"d":0,"e":255})");
  const Args a(args, "t");
  EXPECT_EQ(a.u32("a").value(), 4294967295u);
  EXPECT_EQ(a.i32("b").value(), -2147483648);
  EXPECT_EQ(a.i32("c").value(), 2147483647);
  EXPECT_EQ(a.u32("d").value(), 0u);
  // Integers built in code rather than parsed are signed; they decode the same way.
  const json built = {{"w", 800}, {"n", -5}, {"bytes", {0, 255}}};
  EXPECT_EQ(Args(built, "t").u32("w").value(), 800u);
  // The signed -5 is out of range for u32, and the error quotes it as it came, not wrapped to
  // 4294967291.
  EXPECT_EQ(Args(built, "t").u32("n").error(), "invalid args `n` for command `t`: invalid value: integer `-5`, expected u32");
  EXPECT_EQ(Args(built, "t").bytes("bytes").value(), (std::vector<uint8_t>{0, 255}));
}

}  // namespace
}  // namespace qrl
