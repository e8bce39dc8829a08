#pragma once
// Whole-file commands for the page: text files, byte files and the recovery record.
// Paths are used exactly as the page passes them. Errors read as the system's message
// followed by " (os error N)".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace qrl {

// Creates or replaces the file with exactly `content`. The folder must exist.
Status write_file(const std::filesystem::path& path, std::string_view content);

// The whole file as text; a byte-order mark is kept. Fails on bytes that are not UTF-8.
Result<std::string> read_dropped_file(const std::filesystem::path& path);

// Creates or replaces the file with exactly `bytes`. The folder must exist.
Status write_bytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The whole file as bytes.
Result<std::vector<uint8_t>> read_file_bytes(const std::filesystem::path& path);

// `data_dir` joined with "recovery.json".
std::filesystem::path recovery_path(const std::filesystem::path& data_dir);

// Creates `data_dir` with its parents, then writes "recovery.json".
Status recovery_write(const std::filesystem::path& data_dir, std::string_view content);

// The text of "recovery.json", or nullopt when there is none.
Result<std::optional<std::string>> recovery_read(const std::filesystem::path& data_dir);

// Removes "recovery.json"; a missing file is no failure.
Status recovery_clear(const std::filesystem::path& data_dir);

}  // namespace qrl
