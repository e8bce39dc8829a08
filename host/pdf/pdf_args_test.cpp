/*
 * Checks the decoding of `export_pdf` arguments from JSON text, both the values that come out and
 * the exact wording of each refusal. Inputs are put together from raw JSON fragments, so a test
 * can break one argument while the others stay valid. Expected errors are built the same way, from
 * a shared prefix naming the key and a message for that case.
 */
#include "pdf_args.h"

#include <gtest/gtest.h>

namespace qrl {
namespace {

// Valid metadata for tests whose subject is another argument. The null author also lets the first
// test see null become an empty optional.
const std::string kMeta = R"({"title":"T","author":null,"dateIso":"2026-12-17T09:05:00+09:00","datePdf":"D:20261217090500+09'00'"})";

// Builds the top-level object from fragments that are already JSON, so a string argument must
// bring its own quotes. An empty fragment leaves its key out altogether, which is how the
// missing-key cases are made; passing "null" keeps the key with a null value.
std::string call(const std::string& path, const std::string& rects, const std::string& sheet,
                 const std::string& meta) {
  std::string s = "{";
  auto add = [&s](const char* key, const std::string& v) {
    if (v.empty()) return;
    // A size above 1 means something follows the opening brace, so a comma is due. This stays
    // right when the first keys are left out.
    if (s.size() > 1) s += ",";
    s += "\"" + std::string(key) + "\":" + v;
  };
  add("path", path);
  add("rects", rects);
  add("sheet", sheet);
  add("meta", meta);
  return s + "}";
}

// The key named here is the top-level argument, even when the fault lies deeper, such as a bad
// field inside meta.
std::string prefix(const std::string& key) {
  return "invalid args `" + key + "` for command `export_pdf`: ";
}

TEST(ExportPdfArgs, DecodesAWellFormedCall) {
  auto args = parse_export_pdf_args(
      call(R"("/tmp/a.pdf")", "[[0,0,687.874,971.339],[0,971.339,687.874,971.339]]", "[182,257]", kMeta));
  // The fatal assertion ends the test here, so value() is not read from a failed result.
  ASSERT_TRUE(args.ok()) << args.error();
  EXPECT_EQ(args.value().path, "/tmp/a.pdf");
  ASSERT_EQ(args.value().rects.size(), 2u);
  // The first rectangle has top 0, so a nonzero top shows that the second one was read and that
  // order was kept.
  EXPECT_DOUBLE_EQ(args.value().rects[1].top, 971.339);
  EXPECT_DOUBLE_EQ(args.value().rects[1].width, 687.874);
  ASSERT_TRUE(args.value().sheet);
  EXPECT_EQ((*args.value().sheet)[1], 257);
  EXPECT_EQ(args.value().meta.title, "T");
  EXPECT_EQ(args.value().meta.author, std::nullopt);
  EXPECT_EQ(args.value().meta.date_pdf, "D:20261217090500+09'00'");
}

// Given as an array, meta is read by position: title, author, ISO date, PDF date. The null in
// first place gives an empty title, while "A" lands in author.
TEST(ExportPdfArgs, MetaAsArrayAndOptionalParts) {
  auto args = parse_export_pdf_args(call(R"("/p")", "[]", "null",
                                          R"([null,"A","2026-01-01T00:00:00-03:30","D:20260101000000-03'30'"])"));
  ASSERT_TRUE(args.ok()) << args.error();
  EXPECT_EQ(args.value().meta.title, std::nullopt);
  EXPECT_EQ(args.value().meta.author, "A");
  EXPECT_EQ(args.value().meta.date_iso, "2026-01-01T00:00:00-03:30");
  EXPECT_FALSE(args.value().sheet);
  EXPECT_TRUE(args.value().rects.empty());

  // Missing title and author read as null, a missing sheet as null, unknown keys are ignored.
  auto bare = parse_export_pdf_args(
      R"({"path":"/p","rects":[],"extra":1,"meta":{"dateIso":"i","datePdf":"p","other":true}})");
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare.value().meta.title, std::nullopt);
  EXPECT_FALSE(bare.value().sheet);
}

// Each case compares the whole message, so a change of wording in the parser fails here even if
// the input is still refused.
TEST(ExportPdfArgs, Failures) {
  struct Case {
    std::string json;
    std::string error;
  };
  // Most rows spoil one argument and keep the rest valid, which ties the message to that argument.
  // The last two spoil several at once to pin down the order of checking: path before rects, and
  // rects before meta.
  std::vector<Case> cases = {
      {call("", "[]", "null", kMeta), prefix("path") + "command export_pdf missing required key path"},
      {call("5", "[]", "null", kMeta), prefix("path") + "invalid type: integer `5`, expected a string"},
      {call(R"("/p")", "", "null", kMeta), prefix("rects") + "command export_pdf missing required key rects"},
      {call(R"("/p")", "{}", "null", kMeta), prefix("rects") + "invalid type: map, expected a sequence"},
      {call(R"("/p")", "[[1,2,3]]", "null", kMeta), prefix("rects") + "invalid length 3, expected an array of length 4"},
      {call(R"("/p")", R"([[1,2,3,"4"]])", "null", kMeta), prefix("rects") + "invalid type: string \"4\", expected f64"},
      {call(R"("/p")", "[]", "[182]", kMeta), prefix("sheet") + "invalid length 1, expected a tuple of size 2"},
      {call(R"("/p")", "[]", "true", kMeta), prefix("sheet") + "invalid type: boolean `true`, expected a tuple of size 2"},
      {call(R"("/p")", "[]", "null", ""), prefix("meta") + "command export_pdf missing required key meta"},
      {call(R"("/p")", "[]", "null", R"({"dateIso":"i"})"), prefix("meta") + "missing field `datePdf`"},
      {call(R"("/p")", "[]", "null", R"({"datePdf":"p"})"), prefix("meta") + "missing field `dateIso`"},
      {call(R"("/p")", "[]", "null", R"({"title":1,"dateIso":"i","datePdf":"p"})"),
       prefix("meta") + "invalid type: integer `1`, expected a string"},
      {call(R"("/p")", "[]", "null", R"({"title":"a","title":"b","dateIso":"i","datePdf":"p"})"),
       prefix("meta") + "duplicate field `title`"},
      {call(R"("/p")", "[]", "null", R"(["t","a","i"])"), prefix("meta") + "invalid length 3, expected struct PdfMeta with 4 elements"},
      {call(R"("/p")", "[]", "null", R"("meta")"), prefix("meta") + "invalid type: string \"meta\", expected struct PdfMeta"},
      // An earlier key's failure is reported first.
      {call("1", "{}", "null", "7"), prefix("path") + "invalid type: integer `1`, expected a string"},
      {call(R"("/p")", "{}", "null", R"({"title":"a","title":"b","dateIso":"i","datePdf":"p"})"),
       prefix("rects") + "invalid type: map, expected a sequence"},
  };
  // The JSON text is printed with a failure because the rows have no names of their own.
  for (const auto& c : cases) {
    auto args = parse_export_pdf_args(c.json);
    ASSERT_FALSE(args.ok()) << c.json;
    EXPECT_EQ(args.error(), c.error) << c.json;
  }
}

// The second path wins, and the repeated k sits under an unknown meta key, so neither counts as
// the duplicate field error that a repeated title gives.
TEST(ExportPdfArgs, DuplicateKeysOutsideMetaAreNotRecordFields) {
  // Inside a rectangle or at the top level a repeated key is not a record field.
  auto args = parse_export_pdf_args(
      R"({"path":"/a","path":"/b","rects":[],"meta":{"dateIso":"i","datePdf":"p","x":{"k":1,"k":2}}})");
  ASSERT_TRUE(args.ok()) << args.error();
  EXPECT_EQ(args.value().path, "/b");
}

}  // namespace
}  // namespace qrl
