#pragma once
// File access with the host's error texts. Every write replaces its file atomically.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qrl {

// "No such file or directory (os error 2)": the system's untranslated message and number.
std::string os_error_text(int err);

// The largest file the host reads whole: far above any script or Word file, far below what would
// exhaust memory once it crosses to the page.
inline constexpr size_t kMaxFileBytes = size_t{512} << 20;

// The whole file's bytes. Only regular files (or links to one) are read: a pipe, socket or device
// is refused without waiting on it, a folder fails with the system's text, and a file above
// `max_bytes` is refused. On failure `os_errno`, when given, receives the error number (0 for the
// host's own refusals).
Result<std::string> read_whole_file(const std::filesystem::path& path, int* os_errno = nullptr,
                                    size_t max_bytes = kMaxFileBytes);

// Replaces the file with exactly `data`: a temporary file in the same folder is written,
// flushed to disk and renamed over the target, so a failed write leaves the previous file
// whole and no temporary file behind. An existing file keeps its permission bits; a new
// one gets 0666 less the process's umask. A symbolic link is written through to its target.
// The folder must exist. Only a regular file is replaced: a pipe, socket or device is refused.
// Temporary files of earlier writes to the same target that a crash left behind (our own naming,
// over a minute old) are removed.
Status write_file_atomic(const std::filesystem::path& path, std::string_view data);

// Creates the folder and every missing folder above it (0777 less the umask); an existing
// folder is fine.
Status create_dir_all(const std::filesystem::path& dir);

}  // namespace qrl
