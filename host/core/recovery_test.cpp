/*
 * Runs the recovery file functions on real temporary folders, including the system's error texts
 * when a path is of the wrong kind.
 */
#include "core/recovery.h"

#include <gtest/gtest.h>

#include "base/test_temp_dir.h"

namespace qrl {
namespace {
using testing::listing;
using testing::slurp;
using testing::spit;
using testing::TempDir;

const char kNotUtf8[] = "stream did not contain valid UTF-8";

TEST(Recovery, ReadWriteClearCycle) {
  TempDir tmp;
  const auto dir = tmp / "share" / "com.quorlin.writer";
  // The folder does not exist yet: reading finds no record and clearing succeeds.
  EXPECT_EQ(recovery_read(dir).value(), std::nullopt);
  ASSERT_TRUE(recovery_clear(dir).ok());

  const std::string record = R"({"path":"/home/u/台本.qrlproj","content":"...","savedAt":1})";
  ASSERT_TRUE(recovery_write(dir, record).ok());
  EXPECT_EQ(recovery_path(dir), dir / "recovery.json");
  EXPECT_EQ(slurp(dir / "recovery.json"), record);
  EXPECT_EQ(recovery_read(dir).value(), record);

  // A second write replaces the whole record, and the text need not be JSON.
  ASSERT_TRUE(recovery_write(dir, "second").ok());
  EXPECT_EQ(recovery_read(dir).value(), "second");

  ASSERT_TRUE(recovery_clear(dir).ok());
  EXPECT_EQ(recovery_read(dir).value(), std::nullopt);
  ASSERT_TRUE(recovery_clear(dir).ok());
  // An empty folder also shows that the writes left no temporary file behind.
  EXPECT_TRUE(listing(dir).empty());
}

TEST(Recovery, Errors) {
  TempDir tmp;
  spit(tmp / "recovery.json", "\xFF");
  EXPECT_EQ(recovery_read(tmp.path()).error(), kNotUtf8);

  // A plain file where a folder is expected gives ENOTDIR, not ENOENT, so reading and clearing
  // must report it.
  spit(tmp / "file", "x");
  EXPECT_EQ(recovery_write(tmp / "file" / "data", "x").error(), "Not a directory (os error 20)");
  EXPECT_EQ(recovery_read(tmp / "file").error(), "Not a directory (os error 20)");
  EXPECT_EQ(recovery_clear(tmp / "file").error(), "Not a directory (os error 20)");

  // unlink() does not remove directories, so this one must still be there afterwards.
  std::filesystem::create_directories(tmp / "d" / "recovery.json");
  EXPECT_EQ(recovery_read(tmp / "d").error(), "Is a directory (os error 21)");
  EXPECT_EQ(recovery_clear(tmp / "d").error(), "Is a directory (os error 21)");
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "d" / "recovery.json"));
}

}  // namespace
}  // namespace qrl
