/*
 * Tests the export command through a real registry, and the time limit of page printing, without
 * any window or GTK. FakeApp stands in for the application and decides whether work posted to the
 * main thread runs at once or is dropped. The helper call turns the command's later answer into a
 * return value, so failures can be compared as text.
 */
#include "pdf/export_pdf_command.h"

#include <gtest/gtest.h>

#include <future>

#include "framework/pdf_render.h"
#include "base/test_temp_dir.h"

namespace qrl {
namespace {

// An application without windows whose main thread is whatever `post_to_main` makes of it.
class FakeApp final : public fw::App {
 public:
  explicit FakeApp(bool run_posted) : run_posted_(run_posted) {}
  const fw::AppConfig& config() const override { return config_; }
  // With no window to find, an export that passes its checks ends at rendering with a known error.
  fw::Window* window(const std::string&) override { return nullptr; }
  Result<std::filesystem::path> app_local_data_dir() override { return std::filesystem::path("/nonexistent"); }
  void exit(int) override {}
  void post_to_main(std::function<void()> fn) override {
    // Runs the work on the calling thread; when false, the work is dropped, as if the main thread
    // hung.
    if (run_posted_) fn();
  }
  bool automation() const override { return false; }

 private:
  bool run_posted_;
  fw::AppConfig config_;
};

// The worker's reply fills the promise. The wait turns an answer later than 10 seconds into a test
// failure.
Result<nlohmann::json> call(fw::App& app, const nlohmann::json& args, const PathScope& scope) {
  std::promise<Result<nlohmann::json>> answered;
  CommandRegistry registry;
  add_export_pdf_command(registry, app, "", scope);
  registry.dispatch(Call{"export_pdf", args, "main"},
                    [&answered](Result<nlohmann::json> r) { answered.set_value(std::move(r)); });
  auto future = answered.get_future();
  EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  return future.get();
}

// Decoding checks only that the dates are text, so single letters will do.
const nlohmann::json kMeta = {{"title", "t"}, {"author", nullptr}, {"dateIso", "i"}, {"datePdf", "p"}};

TEST(ExportPdfCommand, RegistersOnlyItsOwnName) {
  FakeApp app(true);
  CommandRegistry registry;
  PathScope scope;
  add_export_pdf_command(registry, app, "", scope);
  EXPECT_EQ(registry.names(), std::vector<std::string>{"export_pdf"});
}

TEST(ExportPdfCommand, AnswersFailuresAndWritesNothing) {
  testing::TempDir dir;
  std::string path = (dir / "out.pdf").string();
  FakeApp app(true);
  PathScope scope;
  scope.allow_file(path);
  struct Case {
    nlohmann::json args;
    std::string error;
  };
  // The cases stop at different points: decoding, an empty sheet list, rendering, the scope check
  // and path conversion. The third rectangle matches its sheet at 96 pixels per inch: 182 / 25.4 *
  // 96 = 687.874. The last path needs its explicit length of 3, as a plain literal would end at
  // the NUL.
  std::vector<Case> cases = {
      {{{"rects", nlohmann::json::array()}, {"meta", kMeta}},
       "invalid args `path` for command `export_pdf`: command export_pdf missing required key path"},
      {{{"path", path}, {"rects", nlohmann::json::array()}, {"sheet", nullptr}, {"meta", kMeta}}, "no pages to export"},
      // Rendering reaches for the calling window, which this application does not have.
      {{{"path", path}, {"rects", {{0, 0, 687.874, 971.339}}}, {"sheet", {182, 257}}, {"meta", kMeta}},
       "window \"main\" not found"},
      // Only where the writer chose to save, and never a path cut short by a NUL byte.
      {{{"path", (dir / "other.pdf").string()}, {"rects", {{0, 0, 1, 1}}}, {"sheet", nullptr}, {"meta", kMeta}},
       "forbidden path: the writer has not chosen the file " + (dir / "other.pdf").string()},
      {{{"path", path + std::string("\0.x", 3)}, {"rects", {{0, 0, 1, 1}}}, {"sheet", nullptr}, {"meta", kMeta}},
       "invalid args `path` for command `export_pdf`: the path contains a NUL byte"},
  };
  for (const auto& c : cases) {
    auto answer = call(app, c.args, scope);
    ASSERT_FALSE(answer.ok()) << c.args;
    EXPECT_EQ(answer.error(), c.error);
  }
  // Checked after the loop, so a file left by any of the cases fails the test.
  EXPECT_TRUE(testing::listing(dir.path()).empty());
}

TEST(PrintPageToPdf, EndsAJobThatNeverFinishes) {
  FakeApp app(false);  // the main thread never runs the job
  fw::PrintToPdf job{182, 261, std::chrono::milliseconds(50), ""};
  auto started = std::chrono::steady_clock::now();
  auto printed = fw::print_page_to_pdf(app, "main", job);
  ASSERT_FALSE(printed.ok());
  EXPECT_EQ(printed.error(), "printing the sheets did not finish within 50 ms");
  // The generous bound allows for a slow machine and still catches a wait that ignores the 50 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace qrl
