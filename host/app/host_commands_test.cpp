// The host surface as assembled for the program, held against the configuration it ships with.
#include "app/host_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/app_config.h"
#include "base/test_temp_dir.h"
#include "core/update.h"
#include "framework/process.h"
#include "framework/updater.h"

namespace quorlin_writer {
namespace {

// An app with a configuration and nothing else: it has no window, ignores exit requests and drops
// posted work without running it. Registering the commands therefore has to work without a window.
class FakeApp final : public qrl::fw::App {
 public:
  explicit FakeApp(qrl::fw::AppConfig config) : config_(std::move(config)) {}
  const qrl::fw::AppConfig& config() const override { return config_; }
  qrl::fw::Window* window(const std::string&) override { return nullptr; }
  qrl::Result<std::filesystem::path> app_local_data_dir() override { return std::filesystem::path("/nonexistent"); }
  void exit(int) override {}
  void post_to_main(std::function<void()>) override {}
  bool automation() const override { return automated; }
  // Public so that a test can switch it after the commands are registered.
  bool automated = false;

 private:
  qrl::fw::AppConfig config_;
};

// Each test gets a fresh fixture with the full registry, built from the configuration the program
// ships with.
class HostSurface : public ::testing::Test {
 protected:
  HostSurface() : app(shipped_config()) {
    add_host_commands(registry, app, state, kSheetPrintStyle);
    // The bridge's own entries, registered by the framework itself.
    for (const char* name : {"plugin:event|listen", "plugin:event|unlisten"}) bridge_names.push_back(name);
  }
  // Static because the constructor's initialiser list calls it before the members exist. It uses
  // EXPECT, since ASSERT needs a function returning void. A failed parse is recorded as a test
  // failure and the tests go on with an empty configuration.
  static qrl::fw::AppConfig shipped_config() {
    auto config = qrl::fw::parse_app_config(kAppConfigJson);
    EXPECT_TRUE(config.ok()) << (config.ok() ? "" : config.error());
    return config.ok() ? config.value() : qrl::fw::AppConfig{};
  }
  bool registered(const std::string& name) const {
    // The event commands are looked up in the separate list because add_host_commands doesn't put
    // them in the registry.
    return registry.contains(name) || std::count(bridge_names.begin(), bridge_names.end(), name) > 0;
  }

  // The order matters: members are destroyed in reverse, so the registry goes before the state and
  // the app that its commands refer to.
  FakeApp app;
  HostState state;
  qrl::CommandRegistry registry;
  std::vector<std::string> bridge_names;
};

TEST_F(HostSurface, EveryPermittedCommandExists) {
  const auto permitted = app.config().permissions.names();
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(permitted.empty());
  for (const auto& name : permitted) EXPECT_TRUE(registered(name)) << name << " is permitted but no command";
}

// The other direction from the test above: a name the page calls needs both a command and a
// permission, and nullopt from `refusal` means permitted. A new call in the page has to be added
// to this list by hand.
TEST_F(HostSurface, EveryCommandThePageCallsIsRegisteredAndPermitted) {
  const char* page_calls[] = {
      "quit_app", "frontend_ready", "window_size_save", "set_vertical_ime", "has_package_identity", "open_devtools",
      "write_file", "read_dropped_file", "write_bytes", "read_file_bytes", "recovery_write", "recovery_read",
      "recovery_clear", "export_pdf", "plugin:event|listen", "plugin:event|unlisten", "plugin:dialog|message",
      "plugin:dialog|open", "plugin:dialog|save", "plugin:fs|read_text_file", "plugin:os|platform",
      "plugin:clipboard-manager|read_text", "plugin:window|inner_size", "plugin:window|outer_position",
      "plugin:window|set_title", "plugin:window|title", "plugin:window|close", "plugin:window|destroy",
      "plugin:window|is_visible"};
  const auto& label = qrl::fw::main_window_label(app.config());
  for (const std::string name : page_calls) {
    EXPECT_TRUE(registered(name)) << name;
    EXPECT_EQ(app.config().permissions.refusal(label, name), std::nullopt) << name;
  }
}

// Only the permission is checked here. Such a command may well be registered, but the page must be
// refused when it asks for it.
TEST_F(HostSurface, ThePageMayNotMoveOrShowItsWindow) {
  const auto& label = qrl::fw::main_window_label(app.config());
  for (const char* name : {"plugin:window|set_position", "plugin:window|show", "plugin:process|exit",
                           "plugin:updater|install", "plugin:fs|write_text_file"}) {
    EXPECT_NE(app.config().permissions.refusal(label, name), std::nullopt) << name;
  }
}

TEST_F(HostSurface, ProductDetailsComeFromTheBuild) {
  EXPECT_EQ(std::string(kAppVersion), QRL_EXPECTED_VERSION);
  EXPECT_NE(std::string(kSheetPrintStyle).find("@media print"), std::string::npos);
  EXPECT_EQ(qrl::fw::main_window_label(app.config()), "main");
  EXPECT_EQ(app.config().program_name, "quorlin-writer");
}

TEST_F(HostSurface, TheUpdateFeedAndItsKeyAreConfigured) {
  const auto& c = app.config();
  ASSERT_EQ(c.update_endpoints.size(), 1u);
  const std::string& url = c.update_endpoints[0];
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(url.rfind("https://", 0), 0u);
  const std::string path = "/v1/quorlin-writer/update/{{target}}/{{arch}}/{{current_version}}";
  // Compares the tail of the address. Together with the prefix this pins scheme and path and
  // leaves the host free.
  EXPECT_EQ(url.substr(url.size() - path.size()), path);
  EXPECT_EQ(c.update_pubkey.size(), 152u);
  // The right length alone doesn't show that the key can be decoded, so it is parsed too.
  auto key = qrl::parse_minisign_key(c.update_pubkey);
  EXPECT_TRUE(key) << (key ? "" : key.error());
}

// The file and the environment variable stay in place through both halves and only `automated`
// changes. The first half thus shows that the variable by itself has no effect.
TEST_F(HostSurface, TheTestUpdateFeedIsReadOnlyUnderAutomationAndOnlyOnLoopback) {
  qrl::testing::TempDir dir;
  const auto file = dir.path() / "updater.json";
  auto write = [&](const std::string& endpoint) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the settings are read. Each call replaces the previous content.
    std::ofstream(file) << nlohmann::json{{"endpoint", endpoint}, {"pubkey", "k"}, {"ca", "/c.pem"}}.dump();
  };
  write("https://127.0.0.1:4443/feed");
  ::setenv("QRL_TEST_UPDATER", file.c_str(), 1);
  auto plain = qrl::fw::updater_settings(app);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain.value().endpoints, app.config().update_endpoints);
  EXPECT_EQ(plain.value().ca_file, "");

  app.automated = true;
  auto test = qrl::fw::updater_settings(app);
  ASSERT_TRUE(test);
  EXPECT_EQ(test.value().endpoints, std::vector<std::string>{"https://127.0.0.1:4443/feed"});
  EXPECT_EQ(test.value().ca_file, "/c.pem");
  // Each address breaks one condition: the first is https but not loopback, the second is loopback
  // but not https. Both must give an error, not a silent return to the shipped feed.
  for (const char* far : {"https://updates.example.com/feed", "http://127.0.0.1:4443/feed"}) {
    write(far);
    EXPECT_FALSE(qrl::fw::updater_settings(app)) << far;
  }
  ::unsetenv("QRL_TEST_UPDATER");
}

TEST(Opener, OnlyWebMailAndTelephoneAddressesLeaveTheProgram) {
  // The upper-case entry holds the check to ignoring the case of the scheme.
  for (const char* ok : {"https://example.com/a", "HTTP://example.com", "mailto:a@example.com", "tel:+81-3-0000-0000"})
    EXPECT_TRUE(qrl::fw::opener_allows(ok)) << ok;
  // Besides foreign schemes this covers text with no scheme at all: a bare path, a shell command
  // and the empty string.
  for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "sh -c ls", "",
                              "/usr/bin/xterm", "smb://server/share"})
    EXPECT_FALSE(qrl::fw::opener_allows(refused)) << refused;
}

}  // namespace
}  // namespace quorlin_writer
