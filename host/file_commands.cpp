/*
 * Gives the page whole-file reads and writes, with read_whole_file and write_file_atomic doing the
 * disk work. Text reads pass through read_text, which refuses bytes that are not valid UTF-8,
 * while byte reads and writes skip that check. The recovery functions keep no state in memory:
 * write, read and clear derive the same path from data_dir, so they agree on one file.
 */
#include "file_commands.h"

#include <unistd.h>

#include <cerrno>

#include "fs_util.h"
#include "utf8.h"

namespace qrl {
namespace fs = std::filesystem;

namespace {
const char kNotUtf8[] = "stream did not contain valid UTF-8";

Result<std::string> read_text(const fs::path& path, int& err) {
  auto data = read_whole_file(path, &err);
  if (!data) return data;
  if (!is_valid_utf8(data.value())) return Error{kNotUtf8};
  return data;
}
}  // namespace

Status write_file(const fs::path& path, std::string_view content) { return write_file_atomic(path, content); }

Result<std::string> read_dropped_file(const fs::path& path) {
  int err;
  return read_text(path, err);
}

Status write_bytes(const fs::path& path, std::span<const uint8_t> bytes) {
  // The view carries pointer and length, so zero bytes inside the data do not end the content
  // early.
  return write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::vector<uint8_t>> read_file_bytes(const fs::path& path) {
  auto data = read_whole_file(path);
  // The two Result types differ, so the error is wrapped again rather than returned as it is.
  if (!data) return Error{data.error()};
  const std::string& s = data.value();
  return std::vector<uint8_t>(s.begin(), s.end());
}

fs::path recovery_path(const fs::path& data_dir) { return data_dir / "recovery.json"; }

Status recovery_write(const fs::path& data_dir, std::string_view content) {
  auto made = create_dir_all(data_dir);
  if (!made) return made;
  return write_file_atomic(recovery_path(data_dir), content);
}

Result<std::optional<std::string>> recovery_read(const fs::path& data_dir) {
  int err;
  auto text = read_text(recovery_path(data_dir), err);
  if (text) return std::optional<std::string>(std::move(text.value()));
  if (err == ENOENT) return std::optional<std::string>();
  return Error{text.error()};
}

Status recovery_clear(const fs::path& data_dir) {
  if (::unlink(recovery_path(data_dir).c_str()) != 0 && errno != ENOENT) return Error{os_error_text(errno)};
  return ok_status();
}

}  // namespace qrl
