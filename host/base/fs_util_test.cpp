/*
 * Exercises file writing, reading and folder creation against the real file system, with a TempDir
 * for each test that touches files. Failures are compared by their full text, Linux error number
 * included, and many write tests then list the folder to show that no temporary file remains. Two
 * tests change process-wide state (the umask, the file-size limit and a signal handler) and put it
 * back afterwards, so they must not share a process with tests on other threads.
 */
#include "base/fs_util.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/time.h>

#include "base/test_temp_dir.h"

namespace qrl {
namespace {
using testing::listing;
using testing::slurp;
using testing::spit;
using testing::TempDir;

mode_t mode_of(const std::filesystem::path& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(OsErrorText, SystemMessageAndNumber) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
  EXPECT_EQ(os_error_text(EISDIR), "Is a directory (os error 21)");
}

TEST(AtomicWrite, ReplacesWholeContentAndLeavesNoTemporaryFile) {
  TempDir tmp;
  const auto file = tmp / "a.txt";
  ASSERT_TRUE(write_file_atomic(file, "a longer first text").ok());
  ASSERT_TRUE(write_file_atomic(file, "short").ok());
  EXPECT_EQ(slurp(file), "short");
  ASSERT_TRUE(write_file_atomic(file, "").ok());
  EXPECT_EQ(slurp(file), "");
  EXPECT_EQ(listing(tmp.path()), std::vector<std::string>{"a.txt"});
}

TEST(AtomicWrite, PermissionBits) {
  TempDir tmp;
  // The umask belongs to the whole process, so the old one is kept to be put back. New files ask
  // for 0666: less 022 that gives 0644, less 077 it gives 0600.
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(write_file_atomic(tmp / "new", "x").ok());
  EXPECT_EQ(mode_of(tmp / "new"), 0644u);
  ::umask(077);
  ASSERT_TRUE(write_file_atomic(tmp / "private", "x").ok());
  EXPECT_EQ(mode_of(tmp / "private"), 0600u);
  ::umask(old_mask);

  spit(tmp / "kept", "old");
  // 0751 has execute bits that creation with 0666 cannot yield under any umask, so finding it
  // afterwards shows that the mode was copied from the old file.
  ASSERT_EQ(::chmod((tmp / "kept").c_str(), 0751), 0);
  ASSERT_TRUE(write_file_atomic(tmp / "kept", "new").ok());
  EXPECT_EQ(mode_of(tmp / "kept"), 0751u);
  EXPECT_EQ(slurp(tmp / "kept"), "new");
}

TEST(AtomicWrite, WritesThroughSymbolicLinks) {
  TempDir tmp;
  std::filesystem::create_directory(tmp / "real");
  spit(tmp / "real" / "target.txt", "old");
  // This link is relative and counts from its own folder; the next one is absolute. Writing to
  // link2.txt thus takes two hops and both ways of joining a target.
  std::filesystem::create_symlink("real/target.txt", tmp / "link.txt");
  std::filesystem::create_symlink(tmp / "link.txt", tmp / "link2.txt");
  ASSERT_TRUE(write_file_atomic(tmp / "link2.txt", "new").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / "link.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / "link2.txt"));
  EXPECT_EQ(slurp(tmp / "real" / "target.txt"), "new");
  EXPECT_EQ(listing(tmp / "real"), std::vector<std::string>{"target.txt"});

  // A link to itself uses up the resolver's 40 hops, which ends in ELOOP instead of an endless
  // loop.
  std::filesystem::create_symlink("loop", tmp / "loop");
  EXPECT_EQ(write_file_atomic(tmp / "loop", "x").error(), "Too many levels of symbolic links (os error 40)");
}

TEST(AtomicWrite, MissingFolderCreatesNothing) {
  TempDir tmp;
  // The missing parent shows up only when the temporary file is opened; the empty path further
  // down is refused before anything is looked up.
  EXPECT_EQ(write_file_atomic(tmp / "no" / "such" / "a.txt", "x").error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(listing(tmp.path()).empty());
  EXPECT_EQ(write_file_atomic("", "x").error(), "No such file or directory (os error 2)");
}

// A write that fails part-way (the file-size limit cuts it off) keeps the previous file.
TEST(AtomicWrite, FailedWriteKeepsThePreviousFile) {
  TempDir tmp;
  const auto file = tmp / "project.qrlproj";
  const std::string old_text(10000, 'o');
  spit(file, old_text);

  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ ends the process by default; once it is ignored, the write that passes the limit
  // returns EFBIG instead.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = saved;
  // Only the soft limit drops, so it can be raised again without privilege. Of the 100000 bytes
  // the first 4096 fit as a short write and the next write fails, which leaves a partial temporary
  // file to clean up.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto status = write_file_atomic(file, std::string(100000, 'n'));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "File too large (os error 27)");
  EXPECT_EQ(slurp(file), old_text);
  EXPECT_EQ(listing(tmp.path()), std::vector<std::string>{"project.qrlproj"});
}

// The rename itself fails (a folder stands at the target): the folder and its content stay
// and the temporary file is removed.
TEST(AtomicWrite, FailedRenameLeavesNoTemporaryFile) {
  TempDir tmp;
  std::filesystem::create_directories(tmp / "target");
  spit(tmp / "target" / "inner.txt", "inner");
  // The target is found to be a folder before a temporary file is created, so EISDIR comes from
  // that check.
  EXPECT_EQ(write_file_atomic(tmp / "target", "x").error(), "Is a directory (os error 21)");
  EXPECT_EQ(slurp(tmp / "target" / "inner.txt"), "inner");
  EXPECT_EQ(listing(tmp.path()), std::vector<std::string>{"target"});
  EXPECT_EQ(write_file_atomic(tmp / "target" / "", "x").error(), "Is a directory (os error 21)");
}

TEST(AtomicWrite, ReadOnlyFolderKeepsThePreviousFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores permission bits";
  TempDir tmp;
  const auto dir = tmp / "ro";
  std::filesystem::create_directory(dir);
  spit(dir / "a.txt", "old");
  // The mode of a.txt does not matter here: the replacement needs a new entry in the folder, and
  // 0555 forbids that.
  ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
  EXPECT_EQ(write_file_atomic(dir / "a.txt", "new").error(), "Permission denied (os error 13)");
  EXPECT_EQ(slurp(dir / "a.txt"), "old");
  EXPECT_EQ(listing(dir), std::vector<std::string>{"a.txt"});
}

// A pipe with no reader or writer would block for good, and a device never ends: both are refused
// at once, and nothing replaces the node.
TEST(WholeFiles, OnlyRegularFilesAreReadOrWritten) {
  TempDir tmp;
  const auto fifo = tmp / "pipe.qrlproj";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  for (const std::filesystem::path& p : {fifo, std::filesystem::path("/dev/zero"), std::filesystem::path("/dev/null")}) {
    EXPECT_EQ(read_whole_file(p).error(), "not a regular file") << p;
    EXPECT_EQ(write_file_atomic(p, "x").error(), "not a regular file") << p;
  }
  struct stat st;
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(write_file_atomic(tmp.path(), "x").error(), "Is a directory (os error 21)");
  EXPECT_EQ(listing(tmp.path()), std::vector<std::string>{"pipe.qrlproj"});
  // A link to a regular file is read through.
  write_file_atomic(tmp / "real.txt", "real");
  ASSERT_EQ(::symlink((tmp / "real.txt").c_str(), (tmp / "link.txt").c_str()), 0);
  EXPECT_EQ(read_whole_file(tmp / "link.txt").value(), "real");
}

TEST(WholeFiles, AFileAboveTheCeilingIsRefused) {
  TempDir tmp;
  write_file_atomic(tmp / "a.docx", std::string(1000, 'x'));
  EXPECT_EQ(read_whole_file(tmp / "a.docx", nullptr, 1000).value().size(), 1000u);
  // The ceiling is inclusive: 1000 bytes pass at 1000 and fail at 999. The message shifts the
  // limit down to whole MiB, so 999 reads as 0.
  EXPECT_EQ(read_whole_file(tmp / "a.docx", nullptr, 999).error(), "the file is too large (more than 0 MiB)");
  EXPECT_EQ(read_whole_file(tmp / "a.docx", nullptr, size_t{2} << 20).value().size(), 1000u);
  EXPECT_GE(kMaxFileBytes, size_t{512} << 20);
}

// Only our own temporaries of this target, and only those a minute old, are removed by the next write.
TEST(AtomicWrite, RemovesStaleTemporariesOfItsTarget) {
  TempDir tmp;
  // Only the first name goes. The second fits the pattern but is left young; the rest fail on
  // length, target name, upper-case letters and the missing leading dot.
  const std::vector<std::string> names = {".x.qrlproj.0a1b2c3d4e.tmp", ".x.qrlproj.5f6g7h8i9j.tmp", ".x.qrlproj.short.tmp",
                                          ".y.qrlproj.0a1b2c3d4e.tmp", ".x.qrlproj.0A1B2C3D4E.tmp", "x.qrlproj.0a1b2c3d4e.tmp"};
  for (const auto& n : names) write_file_atomic(tmp / n, "partial");
  const time_t old = ::time(nullptr) - 120;
  const struct timeval times[2] = {{old, 0}, {old, 0}};
  for (const auto& n : names)
    if (n != ".x.qrlproj.5f6g7h8i9j.tmp") ASSERT_EQ(::utimes((tmp / n).c_str(), times), 0);
  ASSERT_TRUE(write_file_atomic(tmp / "x.qrlproj", "new").ok());
  EXPECT_EQ(listing(tmp.path()), (std::vector<std::string>{".x.qrlproj.0A1B2C3D4E.tmp", ".x.qrlproj.5f6g7h8i9j.tmp",
                                                           ".x.qrlproj.short.tmp", ".y.qrlproj.0a1b2c3d4e.tmp", "x.qrlproj",
                                                           "x.qrlproj.0a1b2c3d4e.tmp"}));
}

TEST(CreateDirAll, CreatesParentsAndReportsWhatIsInTheWay) {
  TempDir tmp;
  // Each ENOENT climbs to the parent until mkdir works, and the missing folders are then made on
  // the way back down.
  ASSERT_TRUE(create_dir_all(tmp / "a" / "b" / "c").ok());
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "a" / "b" / "c"));
  EXPECT_TRUE(create_dir_all(tmp / "a" / "b").ok());
  spit(tmp / "file", "x");
  // The error of mkdir is saved before stat looks at what stands there, so a file reports EEXIST.
  // Below a file mkdir gives ENOTDIR, and since that is not ENOENT no parent is tried.
  EXPECT_EQ(create_dir_all(tmp / "file").error(), "File exists (os error 17)");
  EXPECT_EQ(create_dir_all(tmp / "file" / "sub").error(), "Not a directory (os error 20)");
}

TEST(ReadWholeFile, BytesAndErrors) {
  TempDir tmp;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  spit(tmp / "b", bytes);
  EXPECT_EQ(read_whole_file(tmp / "b").value(), bytes);
  int err = 0;
  EXPECT_EQ(read_whole_file(tmp / "missing", &err).error(), "No such file or directory (os error 2)");
  EXPECT_EQ(err, ENOENT);
  // A folder can be opened for reading, so EISDIR is set by the type check after fstat, not by
  // open.
  EXPECT_EQ(read_whole_file(tmp.path(), &err).error(), "Is a directory (os error 21)");
  EXPECT_EQ(err, EISDIR);
}

}  // namespace
}  // namespace qrl
