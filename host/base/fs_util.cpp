#include "base/fs_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace qrl {
namespace fs = std::filesystem;

namespace {

Error os_error(int err) { return Error{os_error_text(err)}; }

// Closes on scope exit; `release` hands the descriptor over.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view data, std::string& error) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = os_error_text(errno);
      return false;
    }
    if (n == 0) {
      error = "failed to write whole buffer";
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Where a write to `path` lands: through symbolic links, as opening the path would go.
Result<fs::path> resolve_links(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return os_error(errno);
    target.resize(static_cast<size_t>(n));
    const fs::path link(target);
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return os_error(ELOOP);
}

constexpr size_t kTempSuffixLength = 10;
constexpr char kTempDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Keep well under NAME_MAX however long the file's own name is.
std::string temp_prefix(const std::string& base) { return "." + base.substr(0, 200) + "."; }

std::string temp_name(const std::string& base) {
  static std::mt19937_64 rng{std::random_device{}()};
  std::string suffix;
  for (size_t i = 0; i < kTempSuffixLength; ++i) suffix += kTempDigits[rng() % 36];
  return temp_prefix(base) + suffix + ".tmp";
}

// Whether `name` is one of our temporary files for a target named `base`.
bool is_temp_of(const std::string& name, const std::string& base) {
  const std::string prefix = temp_prefix(base);
  if (name.size() != prefix.size() + kTempSuffixLength + 4 || name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  for (size_t i = prefix.size(); i < prefix.size() + kTempSuffixLength; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// A write killed between creating its temporary file and the rename leaves the file behind; the next
// write to the same target removes those over a minute old (a younger one may belong to a write under way).
void remove_stale_temps(const fs::path& dir, const std::string& base) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const time_t cutoff = std::time(nullptr) - 60;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (!is_temp_of(name, base)) continue;
    struct stat st;
    if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_mtime < cutoff) (void)::unlinkat(::dirfd(d), name.c_str(), 0);
  }
  ::closedir(d);
}

Error not_regular() { return Error{"not a regular file"}; }

}  // namespace

std::string os_error_text(int err) {
  const char* desc = ::strerrordesc_np(err);  // untranslated, whatever the locale
  std::string text = desc ? desc : "Unknown error " + std::to_string(err);
  return text + " (os error " + std::to_string(err) + ")";
}

Result<std::string> read_whole_file(const fs::path& path, int* os_errno, size_t max_bytes) {
  int unused;
  int& err = os_errno ? *os_errno : unused;
  err = 0;
  const auto too_large = [max_bytes] {
    return Error{"the file is too large (more than " + std::to_string(max_bytes >> 20) + " MiB)"};
  };
  // Not blocking: opening a pipe with no writer would otherwise wait for good.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    err = errno;
    return os_error(err);
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    err = errno;
    return os_error(err);
  }
  if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
    return os_error(err);
  }
  if (!S_ISREG(st.st_mode)) return not_regular();
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return too_large();
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return os_error(err);
    }
    if (n == 0) break;
    // A file that grows while it is read stops at the ceiling too.
    if (data.size() + static_cast<size_t>(n) > max_bytes) return too_large();
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

Status write_file_atomic(const fs::path& requested, std::string_view data) {
  if (requested.empty()) return os_error(ENOENT);
  auto resolved = resolve_links(requested);
  if (!resolved) return Error{resolved.error()};
  const fs::path target = resolved.value();
  if (!target.has_filename()) return os_error(EISDIR);

  struct stat existing;
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return os_error(EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) return not_regular();

  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  remove_stale_temps(dir, target.filename().string());
  fs::path temp;
  int raw = -1;
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temp = dir / temp_name(target.filename().string());
    raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno != EEXIST) return os_error(errno);
  }
  if (raw < 0) return os_error(EEXIST);
  Fd fd(raw);

  auto fail = [&](std::string message) -> Status {
    if (fd.get() >= 0) ::close(fd.release());
    ::unlink(temp.c_str());
    return Error{std::move(message)};
  };

  if (exists && S_ISREG(existing.st_mode)) {
    // The replacement keeps the file's permissions and, where we may, its owner.
    if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) return fail(os_error_text(errno));
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      (void)::fchown(fd.get(), existing.st_uid, existing.st_gid);
    }
  }
  std::string error;
  if (!write_all(fd.get(), data, error)) return fail(error);
  if (::fsync(fd.get()) != 0) return fail(os_error_text(errno));
  if (::close(fd.release()) != 0) return fail(os_error_text(errno));
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(os_error_text(errno));

  // Make the rename itself durable; the data is already safe, so a failure here is not one.
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() >= 0) (void)::fsync(dir_fd.get());
  return ok_status();
}

Status create_dir_all(const fs::path& dir) {
  if (dir.empty()) return ok_status();
  if (::mkdir(dir.c_str(), 0777) == 0) return ok_status();
  int err = errno;
  if (err == ENOENT && dir.has_parent_path() && dir.parent_path() != dir) {
    auto parent = create_dir_all(dir.parent_path());
    if (!parent) return parent;
    if (::mkdir(dir.c_str(), 0777) == 0) return ok_status();
    err = errno;
  }
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ok_status();
  return os_error(err);
}

}  // namespace qrl
