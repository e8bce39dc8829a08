/*
 * Checks the updater's offline helpers: version order, URL filling, feed parsing, minisign
 * verification and the swap of the executable on disk. The signature tests take two routes:
 * TestSigner builds key and signature files with libsodium, so single parts can be damaged, and
 * one test uses fixed output of the minisign tool. A TestSigner must exist before its keys are
 * used, since its constructor initialises libsodium. Results are asserted before their value is
 * read, and several refusals are also matched against a fragment of the error text, so a refusal
 * for the wrong reason fails too.
 */
#include "core/update.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/fs_util.h"
#include "base/test_temp_dir.h"

namespace qrl {
namespace {

// Standard base64 with padding. The length macro counts the terminating NUL that sodium_bin2base64
// writes, so the last byte is cut off again: 3 input bytes need a buffer of 5 and give 4
// characters.
std::string b64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A throwaway minisign key pair, written the way minisign writes its files.
struct TestSigner {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  // Eight raw bytes that go into both the public-key file and the signature file; the verifier
  // pairs the two by them.
  std::string id;
  // sodium_init returns 0 the first time and 1 when the library is already set up, so several
  // signers in one process all pass this check.
  TestSigner() {
    EXPECT_GE(sodium_init(), 0);
    crypto_sign_keypair(pk, sk);
    id.resize(8);
    randombytes_buf(id.data(), id.size());
  }
  // The key line holds 42 bytes before encoding: a 2-byte tag, the 8-byte id and the 32-byte key.
  // The whole file is then encoded once more, because parse_minisign_key takes the file as base64.
  // The explicit length matters: a key may contain zero bytes.
  std::string public_file() const {
    return b64("untrusted comment: minisign public key\n" + b64("Ed" + id + std::string((const char*)pk, 32)) + "\n");
  }
  // Returns the plain text of the signature file, not its base64, so a test can alter a line
  // before wrapping it with b64. The data is hashed to 64 bytes with BLAKE2b and the hash is
  // signed, which the "ED" tag announces.
  std::string sign(std::string_view data, const std::string& trusted = "timestamp:1 file:quorlin-writer") const {
    unsigned char hash[64];
    crypto_generichash(hash, 64, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    unsigned char sig[64];
    crypto_sign_detached(sig, nullptr, hash, 64, sk);
    // The global signature covers the 64 raw signature bytes followed by the trusted comment
    // without its "trusted comment: " label. Neither can be exchanged without breaking it.
    std::string global_msg(reinterpret_cast<const char*>(sig), 64);
    global_msg += trusted;
    unsigned char global[64];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_msg.data()), global_msg.size(), sk);
    return "untrusted comment: signature from minisign secret key\n" + b64("ED" + id + std::string((const char*)sig, 64)) +
           "\ntrusted comment: " + trusted + "\n" + b64(std::string((const char*)global, 64)) + "\n";
  }
};

// The pre-release rows cover three rules: numeric parts compare as numbers (2 before 11), a longer
// list follows its own prefix (alpha before alpha.1), and a number sorts before a word.
TEST(Version, ComparesInSemanticVersioningOrder) {
  struct Case {
    const char *a, *b;
    int sign;
  } cases[] = {
      {"0.9.0", "0.9.0", 0},      {"0.9.1", "0.9.0", 1},         {"0.10.0", "0.9.9", 1},
      {"1.0.0", "0.99.99", 1},    {"v1.2.3", "1.2.3", 0},        {"1.0.0-beta", "1.0.0", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1}, {"1.0.0-alpha", "1.0.0-alpha.1", -1}, {"1.0.0-1", "1.0.0-alpha", -1},
      {"1.0.0+build.5", "1.0.0", 0},
  };
  for (const auto& c : cases) {
    auto a = parse_version(c.a), b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const int got = compare_versions(a.value(), b.value());
    // compare_versions promises only a sign, so its result is reduced to -1, 0 or 1 first.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
  }
  // Refused here: missing numbers, a letter for a number, a leading zero, an empty pre-release, an
  // empty part between dots and a fourth number.
  for (const char* bad : {"", "1", "1.2", "1.2.x", "01.2.3", "1.2.3-", "1.2.3-a..b", "1.2.3.4"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

TEST(UpdateUrl, FillsEveryPlaceholder) {
  EXPECT_EQ(fill_update_url("https://u.example/v1/quorlin-writer/update/{{target}}/{{arch}}/{{current_version}}", "linux",
                            "x86_64", "0.9.0"),
            "https://u.example/v1/quorlin-writer/update/linux/x86_64/0.9.0");
  // A placeholder may occur twice, and one the template lacks is simply not used.
  EXPECT_EQ(fill_update_url("https://u/{{arch}}-{{arch}}?v={{current_version}}", "linux", "aarch64", "1.0.0"),
            "https://u/aarch64-aarch64?v=1.0.0");
}

TEST(UpdateFeed, ReadsTheOfferAndRefusesBadAnswers) {
  // Inside the raw string, \n is a JSON escape of two characters; the parser must turn it into the
  // real line break expected below.
  const std::string good =
      R"({"version":"1.0.0","notes":"line1\nline2","url":"https://x/quorlin-writer","signature":"c2ln"})";
  auto found = parse_update_feed(good, "0.9.0");
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(found.value().has_value());
  EXPECT_EQ(found.value()->version, "1.0.0");
  EXPECT_EQ(found.value()->notes, "line1\nline2");
  EXPECT_EQ(found.value()->url, "https://x/quorlin-writer");

  // Not newer: no update, whatever else the answer holds.
  for (const char* current : {"1.0.0", "1.0.1", "2.0.0-beta"}) {
    // 2.0.0-beta precedes 2.0.0 but still follows 1.0.0, so the offer counts as older.
    auto same = parse_update_feed(good, current);
    ASSERT_TRUE(same) << current;
    EXPECT_FALSE(same.value().has_value()) << current;
  }
  auto no_notes = parse_update_feed(R"({"version":"1.0.0","url":"https://x/a","signature":"s"})", "0.9.0");
  ASSERT_TRUE(no_notes && no_notes.value());
  EXPECT_EQ(no_notes.value()->notes, "");

  const char* bad[] = {
      "not json",
      "[]",
      R"({"url":"https://x/a","signature":"s"})",
      R"({"version":"1.0.0","signature":"s"})",
      R"({"version":"1.0.0","url":"https://x/a"})",
      R"({"version":"1.0.0","url":"http://x/a","signature":"s"})",
      R"({"version":"one","url":"https://x/a","signature":"s"})",
      R"({"version":1,"url":"https://x/a","signature":"s"})",
  };
  for (const char* body : bad) EXPECT_FALSE(parse_update_feed(body, "0.9.0")) << body;

  // Well-formed JSON whose notes alone fill the limit, so size is the only ground for refusal.
  std::string huge = R"({"version":"1.0.0","url":"https://x/a","signature":"s","notes":")" +
                     std::string(kMaxFeedBytes, 'n') + "\"}";
  auto refused = parse_update_feed(huge, "0.9.0");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("too large"), std::string::npos);
}

TEST(Minisign, VerifiesOnlyTheSignedFileWithTheRightKey) {
  TestSigner signer, other;
  auto key = parse_minisign_key(signer.public_file());
  ASSERT_TRUE(key) << key.error();
  // E is written as \x45 because a hex escape takes every hex digit that follows: \x7fE would be
  // read as one number.
  const std::string package = "new executable bytes\x7f\x45LF";
  const std::string sig = signer.sign(package);

  EXPECT_TRUE(verify_minisign(key.value(), package, b64(sig)));

  // Takes the signature file as plain text and encodes it itself; `why` must appear in the error.
  auto expect_refused = [&](const std::string& data, const std::string& sig_file, const char* why) {
    auto r = verify_minisign(key.value(), data, b64(sig_file));
    EXPECT_FALSE(r) << why;
    if (!r) EXPECT_NE(r.error().find(why), std::string::npos) << r.error();
  };
  expect_refused(package, other.sign(package), "different key");
  // One flipped bit in the data leaves the key id and the trusted comment intact, so the signature
  // over the hash has to catch it.
  std::string tampered = package;
  tampered[0] ^= 1;
  expect_refused(tampered, sig, "does not match");
  // The data signature stays valid here; only the global signature can notice the changed comment.
  std::string comment = sig;
  comment.replace(comment.find("file:"), 5, "fyle:");
  expect_refused(package, comment, "trusted comment");
  expect_refused(package, sig.substr(0, sig.size() / 2), "malformed");
  // Removes two whole base64 groups from the signature line. It still decodes, but to 68 bytes
  // instead of 74, so the length has to be checked after decoding.
  std::string short_sig = sig;
  auto line2 = short_sig.find('\n') + 1;
  short_sig.erase(line2 + 4, 8);
  expect_refused(package, short_sig, "malformed");
  EXPECT_FALSE(verify_minisign(key.value(), package, "%%% not base64"));
}

// Made by the minisign tool itself with a throwaway key, so the reader agrees with the signer.
TEST(Minisign, AcceptsWhatTheMinisignToolSigned) {
  const char* pub =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRTlBMEE1RDE3RjY3NTFBNApSV1NrVVdkLzBhV2c2US81dXlXczR5ZDBMaktTc3NkTXpwT0drRHFLZWVKUzVFcnJkVW9TQVpQUgo=";
  const char* sig =
      "dW50cnVzdGVkIGNvbW1lbnQ6IHNpZ25hdHVyZSBmcm9tIG1pbmlzaWduIHNlY3JldCBrZXkKUlVTa1VXZC8wYVdnNmRxandBTWtXRDVMbnR4Tlp5S0g3aU"
      "FpMVFjQ1NKdGk1bG0vcmZKU1dSNGgvQlhMZHpZaE9BOTJVa1ladmFPL0JUUDk2VW5nZW01WDN2QlJCREdMSGc4PQp0cnVzdGVkIGNvbW1lbnQ6IHRpbWVz"
      "dGFtcDoxODAwMDAwMDAwIGZpbGU6cGtnCmliRVkwR0hDTTNsZnBmU1pvSHJkY1VBTEhDRVZ4TWVUZ1RCNHF4TDdzVElMZUcyUWVlOVpNSk9rQk1YYXYvYV"
      "c1QVVpV25ETGFsaGUzVWhMWHF0Q0N3PT0K";
  auto key = parse_minisign_key(pub);
  ASSERT_TRUE(key) << key.error();
  EXPECT_TRUE(verify_minisign(key.value(), "Quorlin Writer package\n", sig));
  // Same length as the signed text, with only the last byte changed.
  EXPECT_FALSE(verify_minisign(key.value(), "Quorlin Writer package!", sig));
}

TEST(Minisign, TheConfiguredKeyFormIsRequired) {
  TestSigner signer;
  EXPECT_TRUE(parse_minisign_key(signer.public_file()));
  EXPECT_FALSE(parse_minisign_key("bm90IGEga2V5"));
  // The key line decodes to the tag and an id of 8 bytes, with no key after them.
  EXPECT_FALSE(parse_minisign_key(b64("untrusted comment: x\n" + b64("Ed12345678") + "\n")));
}

TEST(ReplaceExecutable, KeepsTheModeAndRefusesAFolderTheUserCannotChange) {
  testing::TempDir dir;
  const auto exe = dir.path() / "quorlin-writer";
  ASSERT_TRUE(write_file_atomic(exe, "old"));
  // An uncommon mode, so finding it again after the swap shows that it was carried over from the
  // old file.
  ASSERT_EQ(::chmod(exe.c_str(), 0751), 0);
  // Left by a replacement that was killed half-way; other files stay.
  ASSERT_TRUE(write_file_atomic(dir.path() / ".quorlin-writer.k3j9x0abcd.tmp", "half"));
  // Shares only the ending with the leftover above, so a cleanup that matched every .tmp file
  // would delete it.
  ASSERT_TRUE(write_file_atomic(dir.path() / "notes.tmp", "mine"));
  ASSERT_TRUE(replace_executable(exe, "new"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / ".quorlin-writer.k3j9x0abcd.tmp"));
  // remove returns true only if the file was there, which proves it survived; it also clears the
  // folder for the count below.
  ASSERT_TRUE(std::filesystem::remove(dir.path() / "notes.tmp"));
  EXPECT_EQ(read_whole_file(exe).value(), "new");
  struct stat st {};
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u) << "no temporary file is left beside it";

  if (::geteuid() != 0) {  // root may write anywhere
    // Renaming over a file needs write permission on its folder, not on the file, so the folder is
    // what gets locked.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    auto refused = replace_executable(exe, "newer");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("system-wide"), std::string::npos);
    EXPECT_EQ(read_whole_file(exe).value(), "new");
  }
}

}  // namespace
}  // namespace qrl
