/*
 * Checks page serving, configuration parsing and the dialog entry points through their public
 * functions, with no window or event loop. The page tests compress text in memory and hand the
 * framework pointers into it, as an embedded file table would. The configuration tests feed
 * literal JSON and read back the parsed values or the failure. The dialog tests use a stub
 * application whose automation flag is the only thing that varies, and they share one environment
 * variable, which is set and then removed within a single test.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "framework/framework.h"

namespace {

// The size variable goes in as the buffer's capacity and comes back as the number of bytes
// written.
std::string compress(const std::string& s) {
  size_t size = BrotliEncoderMaxCompressedSize(s.size()) + 16;
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, s.size(),
                                    reinterpret_cast<const uint8_t*>(s.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  // Cuts off the unused tail, since the caller passes the string's size on as the length of the
  // brotli data.
  out.resize(size);
  return out;
}

TEST(PageFiles, ServesKnownPathsAndFallsBackToIndex) {
  std::string index = compress("<html>index</html>");
  std::string js = compress("export const x = 1;");
  // PageFile holds bare pointers, so the two compressed strings must outlive this table.
  std::vector<qrl::fw::PageFile> files = {
      {"/assets/main.js", "text/javascript; charset=utf-8", reinterpret_cast<const unsigned char*>(js.data()), js.size()},
      {"/index.html", "text/html; charset=utf-8", reinterpret_cast<const unsigned char*>(index.data()), index.size()},
  };
  auto served = qrl::fw::serve_page_file(files, "/assets/main.js");
  ASSERT_TRUE(served.ok());
  EXPECT_EQ(served.value().bytes, "export const x = 1;");
  EXPECT_EQ(served.value().mime, "text/javascript; charset=utf-8");
  // Covers the root, an unknown name, a missing asset in a folder that does have files, and a deep
  // path that only the page itself could understand. All four must succeed with the index page
  // instead of failing.
  for (const char* path : {"/", "/nowhere", "/assets/other.js", "/script/scene/12"}) {
    auto fallback = qrl::fw::serve_page_file(files, path);
    ASSERT_TRUE(fallback.ok()) << path;
    EXPECT_EQ(fallback.value().bytes, "<html>index</html>") << path;
  }
}

TEST(PageFiles, CorruptDataIsAnErrorNotGarbage) {
  const unsigned char junk[] = {1, 2, 3, 4, 5};
  std::vector<qrl::fw::PageFile> files = {{"/index.html", "text/html", junk, sizeof junk}};
  auto served = qrl::fw::serve_page_file(files, "/index.html");
  // ASSERT rather than EXPECT, so the error text is not read from a result that succeeded.
  ASSERT_FALSE(served.ok());
  EXPECT_EQ(served.error(), "corrupt page file /index.html");
}

TEST(AppConfig, ReadsTheWindowAndPermissions) {
  auto c = qrl::fw::parse_app_config(R"({"productName":"Quorlin Writer","version":"0.9.0",
    "identifier":"com.quorlin.writer","windows":[{"label":"main","url":"index.html","width":1080,"height":810,
    "visible":false}],"permissions":{"main":{"window":["set_title","close"]}}})");
  ASSERT_TRUE(c.ok()) << c.error();
  ASSERT_EQ(c.value().windows.size(), 1u);
  // Both this width and the hidden state below differ from WindowConfig's defaults (800 and
  // visible), so they can only come from the text.
  EXPECT_EQ(c.value().windows[0].width, 1080);
  EXPECT_FALSE(c.value().windows[0].visible);
  // The input lists set_title before close. The expected names come back sorted, each joined to
  // its service as plugin:window|close.
  EXPECT_EQ(c.value().permissions.names(),
            (std::vector<std::string>{"plugin:window|close", "plugin:window|set_title"}));
  EXPECT_EQ(qrl::fw::main_window_label(c.value()), "main");
}

TEST(AppConfig, BrokenConfigurationIsAnError) {
  // The inputs here are all well-formed JSON, so the failures must come from checks on the
  // content, not from the JSON syntax.
  EXPECT_FALSE(qrl::fw::parse_app_config("[]").ok());
  EXPECT_FALSE(qrl::fw::parse_app_config(R"({"productName":"x","version":"1"})").ok());
  EXPECT_FALSE(qrl::fw::parse_app_config(R"({"productName":"x","version":"1","identifier":"","windows":[]})").ok());
  EXPECT_FALSE(qrl::fw::parse_app_config(R"({"productName":"x","identifier":"a.b","windows":[]})").ok());
  // Here the permission entry for a service is a plain text, where the test above uses a list of
  // command names.
  EXPECT_FALSE(qrl::fw::parse_app_config(
                   R"({"productName":"x","identifier":"a.b","windows":[{"label":"main"}],"permissions":{"main":{"os":"platform"}}})")
                   .ok());
}

}  // namespace

#include <cstdlib>

#include "framework/dialogs.h"

namespace {

class AutomationApp final : public qrl::fw::App {
 public:
  explicit AutomationApp(bool automation) : automation_(automation) {}
  const qrl::fw::AppConfig& config() const override { return config_; }
  qrl::fw::Window* window(const std::string&) override { return nullptr; }
  qrl::Result<std::filesystem::path> app_local_data_dir() override { return std::filesystem::path("/nonexistent"); }
  void exit(int) override {}
  void post_to_main(std::function<void()>) override {}
  bool automation() const override { return automation_; }

 private:
  bool automation_;
  qrl::fw::AppConfig config_;
};

// A dialog script in the environment answers dialogs only in a run driven by WebDriver: anyone may set a
// variable, but only --automation turns test backends on.
TEST(Dialogs, TheScriptedBackendNeedsAutomation) {
  ::setenv("QRL_DIALOG_SCRIPT", "/tmp/answers.jsonl", 1);
  // The variable is set for both of these calls, so the flag alone decides the outcome.
  EXPECT_EQ(qrl::fw::dialog_script(AutomationApp(false)), std::nullopt);
  EXPECT_EQ(qrl::fw::dialog_script(AutomationApp(true)), std::optional<std::string>("/tmp/answers.jsonl"));
  ::unsetenv("QRL_DIALOG_SCRIPT");
  // The reverse case: automation without the variable yields no script either.
  EXPECT_EQ(qrl::fw::dialog_script(AutomationApp(true)), std::nullopt);
}

// Wrong kinds in a dialog's arguments are argument errors, never exceptions out of a signal handler.
TEST(Dialogs, WrongArgumentKindsAreArgumentErrors) {
  // Each row pairs the arguments with the complete message expected, so the wording, including the
  // argument and command names, is pinned too.
  const std::pair<nlohmann::json, std::string> cases[] = {
      {{{"multiple", "yes"}}, "invalid args `multiple` for command `open`: invalid type: string \"yes\", expected a boolean"},
      {{{"filters", {{{"name", 1}, {"extensions", {"x"}}}}}}, "invalid args `filters` for command `open`: expected {name, extensions}"},
      {{{"filters", {{{"name", "x"}, {"extensions", {2}}}}}}, "invalid args `filters` for command `open`: extensions must be texts"},
      {{{"defaultPath", nlohmann::json::array()}}, "invalid args `defaultPath` for command `open`: invalid type: sequence, expected a string"},
  };
  for (const auto& [args, error] : cases) {
    // The command name given to Args is the one that appears in the messages.
    auto req = qrl::fw::parse_file_request(qrl::Args(args, "open"), false);
    ASSERT_FALSE(req.ok()) << args;
    EXPECT_EQ(req.error(), error);
  }
}

}  // namespace
