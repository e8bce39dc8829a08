#pragma once
// Self-update without the network: the feed's answer, versions, the package signature and the install
// folder. The framework's updater does the talking and calls these.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qrl {

// A feed answer larger than this is refused unread.
inline constexpr size_t kMaxFeedBytes = 64 * 1024;
// A package larger than this is refused: the program is one executable of a few tens of MiB.
inline constexpr uint64_t kMaxPackageBytes = 512ull * 1024 * 1024;

// major.minor.patch with an optional pre-release ("1.2.0-beta.2"); a leading "v" and build metadata
// ("+abc") are allowed and the metadata is ignored.
struct Version {
  uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // empty for a release
};
Result<Version> parse_version(std::string_view text);
// <0, 0, >0 in semantic-versioning order (a pre-release comes before its release).
int compare_versions(const Version& a, const Version& b);

// The endpoint with {{target}}, {{arch}} and {{current_version}} filled in.
std::string fill_update_url(std::string_view endpoint, std::string_view target, std::string_view arch,
                            std::string_view current_version);

// What the feed offers: a version newer than the running one.
struct FeedUpdate {
  std::string version;
  std::string notes;      // empty when the feed gives none
  std::string url;        // the package, always https
  std::string signature;  // base64 of the package's minisign signature file
};
// Reads the feed's JSON answer; none when the offered version is not newer than `current`.
Result<std::optional<FeedUpdate>> parse_update_feed(std::string_view body, std::string_view current);

// A minisign public key: its id and its Ed25519 key.
struct MinisignKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> public_key{};
};
// Reads the configured key: base64 of a minisign public-key file (comment line and key line).
Result<MinisignKey> parse_minisign_key(std::string_view base64_file);
// Checks `data` against the signature (base64 of a minisign signature file): the key id, the Ed25519
// signature over the BLAKE2b-512 hash of the data, and the global signature over the trusted comment.
Status verify_minisign(const MinisignKey& key, std::string_view data, std::string_view base64_signature_file);

// Whether this user may replace the executable at `exe`; the error tells the writer why not.
Status check_replaceable(const std::filesystem::path& exe);
// Writes `package` beside `exe` and renames it over it, keeping the file's mode: at any moment the
// path holds the whole old or the whole new executable.
Status replace_executable(const std::filesystem::path& exe, std::string_view package);

}  // namespace qrl
