/*
 * Decides whether a feed offers a newer version, checks a package's minisign signature and puts
 * the package in place of the executable. parse_update_feed() yields the signature text that
 * verify_minisign() takes, together with the key from parse_minisign_key(). replace_executable()
 * looks at no signature, so a caller must have verified the same bytes before. Failures come back
 * as error texts, and the functions share no state but the one-time start of libsodium.
 */
#include "core/update.h"

#include <sodium.h>
#include <unistd.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "base/fs_util.h"

namespace qrl {

namespace {

bool parse_number(std::string_view s, uint64_t& out) {
  // "0" passes but "01" does not, so a number has just one spelling.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The end must be reached, so "1x" fails, and a value too large for 64 bits fails through ec.
  return ec == std::errc() && end == s.data() + s.size();
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part, so
// callers can reject them. The parts are views into `s` and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

Result<std::string> from_base64(std::string_view text) {
  // Base64 text is longer than what it decodes to, so the input's size is always enough room; the
  // real length is set afterwards.
  std::string out(text.size(), '\0');
  size_t len = 0;
  // Spaces and line ends are skipped. With a null end pointer, libsodium fails on leftover
  // characters instead of stopping at them.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \t\r\n",
                        &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return Error{"not base64"};
  out.resize(len);
  return out;
}

// The lines of a minisign file, without their line ends.
std::vector<std::string> file_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (auto part : split(text, '\n')) {
    std::string line(part);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool sodium_ready() {
  // sodium_init() returns 1 when the library is already started, so only a negative result is a
  // failure. The static runs it once, even with several threads calling.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  std::string_view s = text;
  if (!s.empty() && s[0] == 'v') s.remove_prefix(1);
  // Build text is cut before the search for a dash, or "1.0.0+a-b" would seem to have the
  // pre-release "b". For "v1.2.3-rc.1+5" this leaves "1.2.3-rc.1", then pre = {"rc", "1"} and the
  // core "1.2.3".
  if (auto plus = s.find('+'); plus != std::string_view::npos) s = s.substr(0, plus);
  Version v;
  // Only the first dash separates; later ones belong to an identifier, so "1.0.0-a-b" has the
  // single identifier "a-b".
  if (auto dash = s.find('-'); dash != std::string_view::npos) {
    for (auto id : split(s.substr(dash + 1), '.')) {
      if (id.empty() || id.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") !=
                            std::string_view::npos)
        return Error{"invalid version \"" + std::string(text) + "\""};
      v.pre.emplace_back(id);
    }
    s = s.substr(0, dash);
  }
  auto core = split(s, '.');
  if (core.size() != 3 || !parse_number(core[0], v.major) || !parse_number(core[1], v.minor) ||
      !parse_number(core[2], v.patch))
    return Error{"invalid version \"" + std::string(text) + "\""};
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  // With equal numbers a release ranks above its pre-releases: 1.0.0 is newer than 1.0.0-rc.1.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto &x = a.pre[i], &y = b.pre[i];
    if (x == y) continue;
    const bool nx = all_digits(x), ny = all_digits(y);
    if (nx && ny) {
      // Without leading zeros the longer number is the larger, so "2" sorts before "10", and no
      // conversion can overflow.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      return x < y ? -1 : 1;
    }
    if (nx != ny) return nx ? -1 : 1;  // numeric identifiers sort first
    return x < y ? -1 : 1;
  }
  if (a.pre.size() == b.pre.size()) return 0;
  // When all shared identifiers match, the longer list is newer: "rc" comes before "rc.1".
  return a.pre.size() < b.pre.size() ? -1 : 1;
}

std::string fill_update_url(std::string_view endpoint, std::string_view target, std::string_view arch,
                            std::string_view current_version) {
  std::string url(endpoint);
  for (auto [key, value] : {std::pair{std::string_view("{{target}}"), target}, std::pair{std::string_view("{{arch}}"), arch},
                            std::pair{std::string_view("{{current_version}}"), current_version}}) {
    // The search resumes behind the inserted value, so a value that contains its own key cannot
    // loop forever. "{{target}}-{{arch}}" with "linux" and "x86_64" becomes "linux-x86_64".
    for (size_t at = url.find(key); at != std::string::npos; at = url.find(key, at + value.size()))
      url.replace(at, key.size(), value);
  }
  return url;
}

Result<std::optional<FeedUpdate>> parse_update_feed(std::string_view body, std::string_view current) {
  // Checked before parsing, so an oversized body costs no parsing work; a body of exactly the
  // limit is accepted.
  if (body.size() > kMaxFeedBytes) return Error{"the update feed's answer is too large"};
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Error{"the update feed's answer is not a JSON object"};
  auto text_field = [&](const char* key) -> Result<std::string> {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
      return Error{std::string("the update feed's answer has no `") + key + "`"};
    return it->get<std::string>();
  };
  auto version = text_field("version");
  if (!version) return Error{version.error()};
  auto offered = parse_version(version.value());
  if (!offered) return Error{"the update feed offers an " + offered.error()};
  auto running = parse_version(current);
  if (!running) return Error{"the running " + running.error()};
  // An equal or older version is an empty success, not an error. This comes before the url and
  // signature checks, so a feed with nothing new may leave those out.
  if (compare_versions(offered.value(), running.value()) <= 0) return std::optional<FeedUpdate>{};
  auto url = text_field("url");
  if (!url) return Error{url.error()};
  if (url.value().rfind("https://", 0) != 0) return Error{"the update feed names a package that is not on https"};
  auto signature = text_field("signature");
  if (!signature) return Error{signature.error()};
  FeedUpdate u{version.value(), "", url.value(), signature.value()};
  // Notes are optional: when missing or not a string they stay empty and the update is still
  // offered.
  if (auto it = j.find("notes"); it != j.end() && it->is_string()) u.notes = it->get<std::string>();
  return std::optional<FeedUpdate>{std::move(u)};
}

Result<MinisignKey> parse_minisign_key(std::string_view base64_file) {
  if (!sodium_ready()) return Error{"the signature library failed to start"};
  // Two layers of base64: the whole key file is encoded once, and its second line is base64 again.
  auto file = from_base64(base64_file);
  if (!file) return Error{"the update key is not base64"};
  auto lines = file_lines(file.value());
  if (lines.size() != 2 || lines[0].rfind("untrusted comment:", 0) != 0)
    return Error{"the update key is not a minisign public key"};
  auto raw = from_base64(lines[1]);
  // 42 bytes are the 2-byte algorithm "Ed", an 8-byte key id and a 32-byte public key, which
  // explains the offsets 2 and 10 below.
  if (!raw || raw.value().size() != 42 || raw.value().compare(0, 2, "Ed") != 0)
    return Error{"the update key is not a minisign Ed25519 public key"};
  MinisignKey key;
  std::copy_n(raw.value().begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw.value().begin() + 10, 32, key.public_key.begin());
  return key;
}

Status verify_minisign(const MinisignKey& key, std::string_view data, std::string_view base64_signature_file) {
  if (!sodium_ready()) return Error{"the signature library failed to start"};
  const Error bad{"the update's signature is malformed"};
  auto file = from_base64(base64_signature_file);
  if (!file) return bad;
  auto lines = file_lines(file.value());
  const std::string trusted_prefix = "trusted comment: ";
  if (lines.size() != 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind(trusted_prefix, 0) != 0)
    return bad;
  auto sig = from_base64(lines[1]);
  auto global = from_base64(lines[3]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature. The fixed-offset
  // reads below rely on this check.
  if (!sig || !global || sig.value().size() != 74 || global.value().size() != crypto_sign_BYTES) return bad;
  const std::string& s = sig.value();
  // Only the pre-hashed form: the legacy one signs the whole file in memory.
  if (s.compare(0, 2, "ED") != 0) return Error{"the update's signature uses an unsupported algorithm"};
  // The id only gives a clearer message for a wrong key; the proof is the signature check that
  // follows.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), reinterpret_cast<const uint8_t*>(s.data()) + 2))
    return Error{"the update was signed with a different key"};
  const auto* signature = reinterpret_cast<const unsigned char*>(s.data()) + 10;

  unsigned char hash[crypto_generichash_BYTES_MAX];
  // The signature covers this 64-byte BLAKE2b hash, not the data itself, so the hash length must
  // stay the same as the signer's.
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
  if (crypto_sign_verify_detached(signature, hash, sizeof hash, key.public_key.data()) != 0)
    return Error{"the update's signature does not match the downloaded file"};

  // The second signature covers the first signature's 64 bytes followed by the comment text
  // without its prefix. That ties the comment to this package: one taken from another signature
  // file fails.
  std::string signed_comment(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
  signed_comment += lines[2].substr(trusted_prefix.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global.value().data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  key.public_key.data()) != 0)
    return Error{"the update's trusted comment has been altered"};
  return ok_status();
}

Status check_replaceable(const std::filesystem::path& exe) {
  const auto dir = exe.parent_path();
  // Asks about the folder, not the executable: removing or renaming entries needs write permission
  // on the folder that holds them.
  if (::access(dir.c_str(), W_OK) != 0)
    return Error{"Quorlin Writer is installed in " + dir.string() +
                 ", which this user cannot change (a system-wide installation). Install the new version the way this "
                 "one was installed."};
  return ok_status();
}

Status replace_executable(const std::filesystem::path& exe, std::string_view package) {
  if (auto ok = check_replaceable(exe); !ok) return ok;
  // A replacement cut short (the program killed while writing) leaves its temporary file; clear those first.
  const std::string prefix = "." + exe.filename().string() + ".";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(exe.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    // The 14 are ten characters plus ".tmp". For an executable "app" the prefix is ".app.", so
    // only 19-character names such as ".app.0123456789.tmp" are removed.
    if (name.size() == prefix.size() + 14 && name.rfind(prefix, 0) == 0 && name.ends_with(".tmp"))
      std::filesystem::remove(entry.path(), ec);
  }
  // Reached even when clearing failed: leftovers that cannot be removed do not stop the
  // replacement.
  return write_file_atomic(exe, package);
}

}  // namespace qrl
