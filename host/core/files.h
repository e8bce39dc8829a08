#pragma once
// The files area: whole-file commands for the page, text files and byte files.
// Paths arrive in the page's form (base/page_path.h) and must lie in the writer's scope. The work
// runs on one background thread, in call order, and answers from there. Errors read as the
// system's message followed by " (os error N)".
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/serial_worker.h"
#include "core/path_scope.h"
#include "core/registry.h"

namespace qrl {

// Creates or replaces the file with exactly `content`. The folder must exist.
Status write_file(const std::filesystem::path& path, std::string_view content);

// The whole file as text; a byte-order mark is kept. Fails on bytes that are not UTF-8.
Result<std::string> read_dropped_file(const std::filesystem::path& path);

// Creates or replaces the file with exactly `bytes`. The folder must exist.
Status write_bytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The whole file as bytes.
Result<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path);

// The whole file as UTF-8 text; on failure `os_errno`, when given, receives the error number
// (0 when the bytes are not UTF-8).
Result<std::string> read_utf8_file(const std::filesystem::path& path, int* os_errno = nullptr);

// What the file commands share: where they may reach, and the thread they run on.
struct FileAccess {
  PathScope scope;
  SerialWorker worker;
};

// write_file, read_dropped_file, write_bytes, read_file_bytes. `access` outlives the registry.
// read_file_bytes answers a binary value, which the bridge sends as a list of numbers.
void add_file_commands(CommandRegistry& registry, FileAccess& access);

}  // namespace qrl
