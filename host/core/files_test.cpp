/*
 * Exercises the file functions directly, without registry, scope or worker, each test in its own
 * TempDir. Expected errors are compared as whole strings, so wording and error number are both
 * fixed. Checks of the folder afterwards confirm that a failed write leaves nothing behind.
 */
#include "core/files.h"

#include <gtest/gtest.h>

#include "base/test_temp_dir.h"

namespace qrl {
namespace {
using testing::listing;
using testing::slurp;
using testing::spit;
using testing::TempDir;

const char kNotUtf8[] = "stream did not contain valid UTF-8";

TEST(WriteFile, CreatesReplacesAndKeepsBytesAsGiven) {
  TempDir tmp;
  const auto file = tmp / "台本.qrlproj";
  ASSERT_TRUE(write_file(file, "").ok());
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(slurp(file), "");
  // A byte-order mark, a CRLF and a lone LF have to come back unchanged, which rules out newline
  // translation and mark stripping.
  const std::string text = "\xEF\xBB\xBF一行目\r\n二行目\n";
  ASSERT_TRUE(write_file(file, text).ok());
  EXPECT_EQ(slurp(file), text);
}

TEST(WriteFile, SystemErrors) {
  TempDir tmp;
  EXPECT_EQ(write_file(tmp / "missing" / "a.qrlproj", "x").error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
  std::filesystem::create_directory(tmp / "folder");
  EXPECT_EQ(write_file(tmp / "folder", "x").error(), "Is a directory (os error 21)");
  spit(tmp / "plain", "x");
  EXPECT_EQ(write_file(tmp / "plain" / "a", "x").error(), "Not a directory (os error 20)");
  // Only what the test made itself is left; a temporary file from a failed write would appear in
  // this list.
  EXPECT_EQ(listing(tmp.path()), (std::vector<std::string>{"folder", "plain"}));
}

TEST(ReadDroppedFile, TextAndErrors) {
  TempDir tmp;
  spit(tmp / "bom.txt", "\xEF\xBB\xBFシーン");
  EXPECT_EQ(read_dropped_file(tmp / "bom.txt").value(), "\xEF\xBB\xBFシーン");
  spit(tmp / "empty.txt", "");
  EXPECT_EQ(read_dropped_file(tmp / "empty.txt").value(), "");

  // Each breaks UTF-8 differently: E9 lacks its continuation bytes, C0 is never a lead byte, ED A0
  // would encode a surrogate, and E3 82 stops one byte early.
  const std::pair<const char*, const char*> invalid[] = {
      {"latin1", "caf\xE9"},
      {"overlong", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"cut short", "\xE3\x82"},
  };
  for (const auto& [name, bytes] : invalid) {
    spit(tmp / name, bytes);
    EXPECT_EQ(read_dropped_file(tmp / name).error(), kNotUtf8) << name;
  }
  EXPECT_EQ(read_dropped_file(tmp / "missing.txt").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(read_dropped_file(tmp.path()).error(), "Is a directory (os error 21)");
}

TEST(ByteFiles, RoundTripAndErrors) {
  TempDir tmp;
  std::vector<uint8_t> all;
  // Every byte value once, from 255 down to 0, so NUL, newlines and bytes above 7F are all
  // covered.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(255 - i));
  const auto file = tmp / "a.docx";
  ASSERT_TRUE(write_bytes(file, all).ok());
  EXPECT_EQ(read_file_bytes(file).value(), all);
  ASSERT_TRUE(write_bytes(file, {}).ok());
  EXPECT_TRUE(read_file_bytes(file).value().empty());
  EXPECT_EQ(std::filesystem::file_size(file), 0u);

  EXPECT_EQ(write_bytes(tmp / "missing" / "a.docx", all).error(), "No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(tmp / "missing"));
  EXPECT_EQ(read_file_bytes(tmp.path()).error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_file_bytes(tmp / "missing.doc").error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace qrl
