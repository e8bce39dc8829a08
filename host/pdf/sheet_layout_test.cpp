#include "sheet_layout.h"

#include <gtest/gtest.h>

namespace qrl {
namespace {

constexpr double kPx = 96.0 / 25.4;  // CSS pixels per millimetre
constexpr double kPt = 72.0 / 25.4;  // points per millimetre

std::vector<SheetRect> stacked(double w_mm, double h_mm, int n, double top = 0) {
  std::vector<SheetRect> rects;
  for (int i = 0; i < n; ++i) rects.push_back({0, top + i * h_mm * kPx, w_mm * kPx, h_mm * kPx});
  return rects;
}

TEST(PlanSheetPrint, PagesTakeThePhysicalSheetSize) {
  struct Case {
    double w, h;
  };
  // B5, A4, A4 two-up and B4 two-up sheets.
  for (auto [w, h] : std::vector<Case>{{182, 257}, {210, 297}, {297, 210}, {364, 257}}) {
    auto plan = plan_sheet_print(stacked(w, h, 3), std::array<double, 2>{w, h});
    ASSERT_TRUE(plan.ok()) << plan.error();
    EXPECT_DOUBLE_EQ(plan.value().paper_width_mm, w);
    EXPECT_GT(plan.value().paper_height_mm, h);  // room below each sheet
    ASSERT_EQ(plan.value().boxes.size(), 3u);
    const double paper_h_pt = plan.value().paper_height_mm * kPt;
    for (const auto& box : plan.value().boxes) {
      EXPECT_NEAR(box.llx, 0, 1e-9);
      EXPECT_NEAR(box.urx, w * kPt, 1e-6);
      EXPECT_NEAR(box.ury, paper_h_pt, 1e-6);  // sheets start at the top of their page
      EXPECT_NEAR(box.ury - box.lly, h * kPt, 1e-6);
    }
  }
  // B5 is 515.9 x 728.5 points.
  auto b5 = plan_sheet_print(stacked(182, 257, 1), std::nullopt).value().boxes[0];
  EXPECT_NEAR(b5.urx - b5.llx, 515.9, 0.01);
  EXPECT_NEAR(b5.ury - b5.lly, 728.5, 0.02);
}

TEST(PlanSheetPrint, FirstSheetBelowThePageTopIsCroppedWhereItLies) {
  auto plan = plan_sheet_print(stacked(182, 257, 2, 20), std::array<double, 2>{182, 257});
  ASSERT_TRUE(plan.ok());
  const double paper_h_pt = plan.value().paper_height_mm * kPt;
  EXPECT_NEAR(plan.value().boxes[0].ury, paper_h_pt - 20 * 0.75, 1e-6);
  EXPECT_NEAR(plan.value().boxes[1].ury, paper_h_pt, 1e-6);
  // The paper still holds the whole first sheet below its offset.
  EXPECT_GE(plan.value().boxes[0].lly, 0);
}

TEST(PlanSheetPrint, ContentWiderThanTheSheetShrinksWithIt) {
  // A sheet 100 px to the right: WebKit fits the wider content to the paper width.
  std::vector<SheetRect> rects{{100, 0, 182 * kPx, 257 * kPx}};
  auto plan = plan_sheet_print(rects, std::array<double, 2>{182, 257});
  ASSERT_TRUE(plan.ok());
  double scale = 182 * kPt / (100 + 182 * kPx);
  EXPECT_NEAR(plan.value().boxes[0].llx, 100 * scale, 1e-9);
  EXPECT_NEAR(plan.value().boxes[0].urx, 182 * kPt, 1e-6);
}

TEST(PlanSheetPrint, Refusals) {
  EXPECT_EQ(plan_sheet_print({}, std::nullopt).error(), "no pages to export");
  EXPECT_EQ(plan_sheet_print({{0, 0, 100, 100}, {0, 100, 0, 100}}, std::nullopt).error(), "sheet 2 has no area");
  EXPECT_EQ(plan_sheet_print({{0, 0, 100, -1}}, std::nullopt).error(), "sheet 1 has no area");
}

}  // namespace
}  // namespace qrl
