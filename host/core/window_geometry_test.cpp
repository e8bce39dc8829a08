/*
 * Pins down the window.json format, its handling on disk and the placement rules. Format tests
 * feed text straight to the parser, disk tests work in a temporary folder, and placement tests
 * call place_window with plain numbers, so no real window or screen is needed. Most checks are
 * tables whose failure message prints the text or name of the case. Many rows come in pairs one
 * unit apart, so that a changed comparison or limit shows up at once.
 */
#include "core/window_geometry.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/test_temp_dir.h"

namespace qrl {
namespace {
using testing::TempDir;

// Shortens the tables below; a position left out stays unset, which differs from a saved 0.
SavedWindow saved(uint32_t w, uint32_t h, std::optional<int32_t> x = std::nullopt,
                  std::optional<int32_t> y = std::nullopt) {
  return SavedWindow{w, h, x, y};
}

TEST(WindowSizeFile, WrittenForm) {
  EXPECT_EQ(window_size_text(1920, 1080, -1920, 0), R"({"width":1920,"height":1080,"x":-1920,"y":0})");
  // The lowest 32-bit value is written as a subtraction because 2147483648 alone does not fit an
  // int, and the minus sign is applied only afterwards.
  EXPECT_EQ(window_size_text(4294967295u, 1, -2147483647 - 1, 2147483647),
            R"({"width":4294967295,"height":1,"x":-2147483648,"y":2147483647})");
}

TEST(WindowSizeFile, ReadForms) {
  // The rows vary what may differ without harm: key order, white space around the value, unknown
  // keys with nested content, and null or missing positions. A zero width is accepted at this
  // level, and one coordinate may be present without the other.
  const std::pair<const char*, SavedWindow> good[] = {
      {R"({"width":800,"height":600,"x":10,"y":-20})", saved(800, 600, 10, -20)},
      {R"({"width":800,"height":600})", saved(800, 600)},
      {R"({"width":800,"height":600,"x":null,"y":null})", saved(800, 600)},
      {R"({"width":800,"height":600,"x":5})", saved(800, 600, 5)},
      {" \r\n\t{\"width\":800,\"height\":600,\"x\":1,\"y\":2}\n ", saved(800, 600, 1, 2)},
      {R"({"y":2,"extra":[1,{"a":1}],"height":600,"x":1,"width":800})", saved(800, 600, 1, 2)},
      {R"({"width":4294967295,"height":1,"x":-2147483648,"y":2147483647})",
       saved(4294967295u, 1, -2147483647 - 1, 2147483647)},
      {R"({"width":0,"height":600,"x":0,"y":0})", saved(0, 600, 0, 0)},
      {"[800,600]", saved(800, 600)},
      {"[800,600,7]", saved(800, 600, 7)},
      {"[800,600,null,5]", saved(800, 600, std::nullopt, 5)},
      {"[800,600,-3,4]", saved(800, 600, -3, 4)},
  };
  for (const auto& [text, want] : good) {
    const auto got = parse_window_size(text);
    ASSERT_TRUE(got.has_value()) << text;
    EXPECT_EQ(*got, want) << text;
  }

  // Grouped by fault: wrong shape or missing size, repeated keys (even an unknown one such as z),
  // numbers that are not integers, values one past a limit, and extra text. 800.0 and 8e2 are
  // whole in value but are refused, because the JSON library holds them as floating point.
  // Comments, trailing commas and a byte-order mark are refused as well, and an array needs two to
  // four entries.
  const char* bad[] = {
      "",
      "null",
      "{}",
      "800",
      R"({"width":800})",
      R"({"height":600})",
      R"({"width":null,"height":600})",
      R"({"width":800,"width":900,"height":600})",
      R"({"width":800,"height":600,"x":1,"x":2})",
      R"({"width":800,"height":600,"z":1,"z":1})",
      R"({"width":800.0,"height":600})",
      R"({"width":8e2,"height":600})",
      R"({"width":-1,"height":600})",
      R"({"width":"800","height":600})",
      R"({"width":4294967296,"height":600})",
      R"({"width":800,"height":600,"x":2147483648})",
      R"({"width":800,"height":600,"y":-2147483649})",
      R"({"width":800,"height":600,"x":1.5})",
      R"({"width":800,"height":600,"x":"1"})",
      R"({"width":800,"height":600,"y":true})",
      R"({"width":800,"height":600} x)",
      R"({"width":800,"height":600}{})",
      R"({"width":800,"height":600},)",
      R"({"width":800,"height":600,})",
      R"(/* saved */ {"width":800,"height":600})",
      "\xEF\xBB\xBF{\"width\":800,\"height\":600}",
      "[]",
      "[800]",
      "[800,600,1,2,3]",
      R"([800,"600"])",
      "[800,600,1.0]",
  };
  for (const char* text : bad) EXPECT_FALSE(parse_window_size(text).has_value()) << text;
}

TEST(WindowSizeFile, SaveAndReadBack) {
  TempDir tmp;
  // Two levels that do not exist yet, so the save has to create parents too; before it, the
  // missing folder reads as nothing saved.
  const auto dir = tmp / "deep" / "com.quorlin.writer";
  EXPECT_FALSE(saved_window_size(dir).has_value());
  ASSERT_TRUE(window_size_save(dir, 1280, 720, 100, -5).ok());
  EXPECT_EQ(testing::slurp(dir / "window.json"), R"({"width":1280,"height":720,"x":100,"y":-5})");
  EXPECT_EQ(saved_window_size(dir), saved(1280, 720, 100, -5));
  // The folder holds the final file alone, so no temporary file from the atomic write stays
  // behind.
  EXPECT_EQ(testing::listing(dir), std::vector<std::string>{"window.json"});

  // Zero sizes write nothing.
  ASSERT_TRUE(window_size_save(dir, 0, 720, 0, 0).ok());
  // A zero height must return before any folder is made, which the last check of this test
  // confirms.
  ASSERT_TRUE(window_size_save(tmp / "never", 10, 0, 0, 0).ok());
  // The refused save above left the earlier geometry as it was.
  EXPECT_EQ(saved_window_size(dir), saved(1280, 720, 100, -5));
  EXPECT_FALSE(std::filesystem::exists(tmp / "never"));
}

TEST(WindowSizeFile, UnusableFilesCountAsNothingSaved) {
  TempDir tmp;
  // The row with the byte FF has a valid size but is not UTF-8, so the whole file is dropped,
  // though the bad byte sits in a key nobody reads. The zero rows parse and are rejected one step
  // later, in saved_window_size.
  const std::pair<const char*, bool> cases[] = {
      {R"({"width":800,"height":600})", true},
      {R"({"width":0,"height":600,"x":0,"y":0})", false},
      {R"({"width":800,"height":0})", false},
      {"{\"width\":800,\"height\":600,\"t\":\"\xFF\"}", false},
      {"garbage", false},
  };
  for (const auto& [text, usable] : cases) {
    testing::spit(tmp / "window.json", text);
    EXPECT_EQ(saved_window_size(tmp.path()).has_value(), usable) << text;
  }
  std::filesystem::remove(tmp / "window.json");
  // A folder in the file's place exists but cannot be read as a file; it must count as nothing
  // saved, not as an error.
  std::filesystem::create_directory(tmp / "window.json");
  EXPECT_FALSE(saved_window_size(tmp.path()).has_value());
}

TEST(WindowSizeFile, SaveErrorsAreTheSystemsText) {
  TempDir tmp;
  testing::spit(tmp / "file", "x");
  // A plain file stands where a parent folder is needed, so creating the data folder fails and its
  // error is passed on unchanged.
  EXPECT_EQ(window_size_save(tmp / "file" / "data", 800, 600, 0, 0).error(), "Not a directory (os error 20)");
  // Here the folder exists and the write itself fails, because a file cannot be renamed over a
  // directory.
  std::filesystem::create_directories(tmp / "data" / "window.json" / "inside");
  EXPECT_EQ(window_size_save(tmp / "data", 800, 600, 0, 0).error(), "Is a directory (os error 21)");
}

// Placement on a 1920 x 1080 monitor at the origin unless a case says otherwise.
struct PlaceCase {
  // Printed when a check fails; it states the rule that the row is about.
  const char* name;
  std::optional<ScreenRect> monitor;
  std::optional<SavedWindow> saved;
  std::optional<WindowSize> outer;
  std::optional<WindowSize> inner;
  std::vector<ScreenRect> work_areas;
  // Empty when place_window should give no answer and leave the window where it is.
  std::optional<WindowPlacement> want;
};

TEST(PlaceWindow, Table) {
  const ScreenRect monitor{0, 0, 1920, 1080};
  // The top 25 pixels are taken, and the bottom edge is still at 1080.
  const ScreenRect below_menu_bar{0, 25, 1920, 1055};
  const ScreenRect full{0, 0, 1920, 1080};
  const WindowSize outer{1080, 838}, inner{1080, 810};  // a 28-pixel title strip
  // Some rows worked out. Saved y = 10 puts the strip at 10 to 38, of which 13 pixels lie below
  // 25, so the window moves. At y = 1053 the strip ends at 1081, one too far, and y becomes 1080 -
  // 600 = 480. For the largest overlap, x = 1500 with width 1000 shares 420 pixels with the left
  // screen and 580 with the right, so the right one wins. With no inner size the strip is 238
  // tall: 842 + 238 = 1080 fits, 900 + 238 does not.
  const PlaceCase cases[] = {
      {"larger than the monitor, visible: shrunk, kept in place", monitor, saved(3000, 2000, 100, 100), outer, inner,
       {below_menu_bar}, WindowPlacement{1920, 1080, 100, 100}},
      {"title strip under the menu bar: clamped into the work area", monitor, saved(3000, 2000, 100, 10), outer,
       inner, {below_menu_bar}, WindowPlacement{1920, 1080, 0, 25}},
      {"119 pixels inside on the right: moved", monitor, saved(1000, 600, 1801, 100), outer, inner, {full},
       WindowPlacement{1000, 600, 920, 100}},
      {"120 pixels inside on the right: kept", monitor, saved(1000, 600, 1800, 100), outer, inner, {full},
       WindowPlacement{1000, 600, 1800, 100}},
      {"119 pixels inside on the left: moved", monitor, saved(1000, 600, -881, 100), outer, inner, {full},
       WindowPlacement{1000, 600, 0, 100}},
      {"120 pixels inside on the left: kept", monitor, saved(1000, 600, -880, 100), outer, inner, {full},
       WindowPlacement{1000, 600, -880, 100}},
      {"narrow window must lie wholly inside: one pixel out", monitor, saved(100, 600, 1821, 100), outer, inner,
       {full}, WindowPlacement{100, 600, 1820, 100}},
      {"narrow window wholly inside: kept", monitor, saved(100, 600, 1820, 100), outer, inner, {full},
       WindowPlacement{100, 600, 1820, 100}},
      {"title strip one pixel short at the bottom: moved", monitor, saved(800, 600, 100, 1053), outer, inner,
       {full}, WindowPlacement{800, 600, 100, 480}},
      {"title strip exactly inside at the bottom: kept", monitor, saved(800, 600, 100, 1052), outer, inner, {full},
       WindowPlacement{800, 600, 100, 1052}},
      {"overlaps nothing: smallest left edge, then the top one", monitor, saved(800, 600, 5000, 5000), outer, inner,
       {{1920, 0, 1920, 1080}, {0, 1080, 1920, 1080}, {0, 0, 1920, 1080}, {3840, -500, 1920, 1080}},
       WindowPlacement{800, 600, 1120, 480}},
      {"full tie: the later work area", monitor, saved(800, 600, 5000, 5000), outer, inner,
       {{0, 0, 1920, 1080}, {0, 0, 1280, 720}}, WindowPlacement{800, 600, 480, 120}},
      {"full tie, other order", monitor, saved(800, 600, 5000, 5000), outer, inner,
       {{0, 0, 1280, 720}, {0, 0, 1920, 1080}}, WindowPlacement{800, 600, 1120, 480}},
      {"largest overlap wins over the smaller left edge", monitor, saved(1000, 600, 1500, -500), outer, inner,
       {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}, WindowPlacement{1000, 600, 1920, 0}},
      {"larger than the chosen work area: its top-left corner", ScreenRect{0, 0, 3840, 2160},
       saved(3000, 2000, 5000, 5000), outer, inner, {{0, 0, 1920, 1080}}, WindowPlacement{3000, 2000, 0, 0}},
      {"no position saved: centred", monitor, saved(800, 600), outer, inner, {full},
       WindowPlacement{800, 600, 560, 240}},
      {"only x saved: centred", monitor, saved(800, 600, 7), outer, inner, {full},
       WindowPlacement{800, 600, 560, 240}},
      {"centring rounds down, on a monitor off the origin", ScreenRect{1920, -100, 1921, 1081}, saved(800, 600),
       outer, inner, {full}, WindowPlacement{800, 600, 1920 + 560, -100 + 240}},
      {"nothing saved: fills the monitor", ScreenRect{-1920, 0, 2560, 1440}, std::nullopt, outer, inner, {full},
       WindowPlacement{2560, 1440, -1920, 0}},
      {"no monitor: shown as created", std::nullopt, saved(800, 600, 10, 10), outer, inner, {full}, std::nullopt},
      {"no work areas: saved position unchecked", monitor, saved(800, 600, 5000, -5000), outer, inner, {},
       WindowPlacement{800, 600, 5000, -5000}},
      // Both size queries failed: the strip counts as 1 pixel.
      {"no sizes: 1-pixel strip, just outside", monitor, saved(800, 600, 100, 24), std::nullopt, std::nullopt,
       {below_menu_bar}, WindowPlacement{800, 600, 100, 25}},
      {"no sizes: 1-pixel strip, just inside", monitor, saved(800, 600, 100, 25), std::nullopt, std::nullopt,
       {below_menu_bar}, WindowPlacement{800, 600, 100, 25}},
      // The outer query failed: h stands in for it, the strip is 600 - 810 < 0, so 1 pixel.
      {"no outer size", monitor, saved(800, 600, 100, 1079), std::nullopt, inner, {full},
       WindowPlacement{800, 600, 100, 1079}},
      // The inner query failed: h stands in for it, the strip is 838 - 600 = 238 pixels.
      {"no inner size: tall strip must fit", monitor, saved(800, 600, 100, 900), outer, std::nullopt, {full},
       WindowPlacement{800, 600, 100, 480}},
      {"no inner size: tall strip fits", monitor, saved(800, 600, 100, 842), outer, std::nullopt, {full},
       WindowPlacement{800, 600, 100, 842}},
      {"outer smaller than inner: 1-pixel strip", monitor, saved(800, 600, 100, 1079), WindowSize{800, 500},
       WindowSize{800, 600}, {full}, WindowPlacement{800, 600, 100, 1079}},
  };
  for (const auto& c : cases) {
    const auto got = place_window(c.monitor, c.saved, c.outer, c.inner, c.work_areas);
    // Stops the test on a mismatch; past this line `want` holds a value whenever `got` does, so
    // reading it below is valid.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (got) {
      // Compared field by field, so a failure shows which number is off.
      EXPECT_EQ(got->width, c.want->width) << c.name;
      EXPECT_EQ(got->height, c.want->height) << c.name;
      EXPECT_EQ(got->x, c.want->x) << c.name;
      EXPECT_EQ(got->y, c.want->y) << c.name;
    }
  }
}

// Both halves use equal outer and inner sizes, so the strip counts as 1 pixel, and positions at
// the edge of the 32-bit range, where a sum in 32 bits would wrap.
TEST(PlaceWindow, ExtremeCoordinatesDoNotOverflow) {
  const ScreenRect monitor{0, 0, 4000, 4000};
  const int32_t min = -2147483647 - 1;
  // Kept: the sums run past 32 bits but the window is visible.
  auto got = place_window(monitor, saved(4000, 4000, 2147483647, 2147483647), WindowSize{1, 1}, WindowSize{1, 1},
                          {{2147483000, 2147483000, 4294967295u, 4294967295u}});
  // The window spans 2147483647 to 2147487647, and the work area starts below that and reaches
  // beyond it. All 4000 pixels overlap, so the position is kept.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->x, 2147483647);
  EXPECT_EQ(got->y, 2147483647);
  // Clamped into a work area at the far other end.
  got = place_window(monitor, saved(4000, 4000, 2147483647, 2147483647), WindowSize{1, 1}, WindowSize{1, 1},
                     {{min, min, 100, 100}});
  // The window is larger than this area, so the lowest value + 100 - 4000 falls below the 32-bit
  // range. The inner max in place_window picks the area's own edge instead, which is the lowest
  // value itself.
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->x, min);
  EXPECT_EQ(got->y, min);
}

}  // namespace
}  // namespace qrl
