#include "sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qrl {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kPxPerMm = 96.0 / 25.4;
// WebKit's smallest layout width for print, in CSS pixels per point of paper width.
constexpr double kMinimumShrink = 1.25;
// Extra paper below each sheet.
constexpr double kSlackMm = 4;

bool positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

Result<SheetPrintPlan> plan_sheet_print(const std::vector<SheetRect>& rects,
                                        const std::optional<std::array<double, 2>>& sheet) {
  if (rects.empty()) return Error{"no pages to export"};
  for (size_t i = 0; i < rects.size(); ++i) {
    const auto& r = rects[i];
    if (!positive(r.width) || !positive(r.height) || !std::isfinite(r.left) || !std::isfinite(r.top)) {
      return Error{"sheet " + std::to_string(i + 1) + " has no area"};
    }
  }
  double sheet_w = rects[0].width / kPxPerMm;
  double sheet_h = rects[0].height / kPxPerMm;
  if (sheet && positive((*sheet)[0]) && positive((*sheet)[1])) {
    sheet_w = (*sheet)[0];
    sheet_h = (*sheet)[1];
  }

  SheetPrintPlan plan;
  const double paper_w_pt = sheet_w * kPointsPerMm;
  double content_w_px = 0;
  for (const auto& r : rects) content_w_px = std::max(content_w_px, std::max(0.0, r.left) + r.width);
  const double scale = paper_w_pt / std::max(content_w_px, kMinimumShrink * paper_w_pt);

  // Only the first sheet can sit below the top of its page; a page break puts every later one at
  // the top.
  const double first_offset_px = std::max(0.0, rects[0].top);
  double tallest_px = 0;
  for (const auto& r : rects) tallest_px = std::max(tallest_px, r.height);
  const double needed_pt = (first_offset_px + tallest_px) * scale;
  plan.paper_width_mm = sheet_w;
  plan.paper_height_mm = std::max(sheet_h, needed_pt / kPointsPerMm) + kSlackMm;
  const double paper_h_pt = plan.paper_height_mm * kPointsPerMm;

  for (size_t i = 0; i < rects.size(); ++i) {
    const auto& r = rects[i];
    double x = std::max(0.0, r.left) * scale;
    double y = (i == 0 ? first_offset_px : 0.0) * scale;
    PdfBox box;
    box.llx = x;
    box.urx = x + r.width * scale;
    box.ury = paper_h_pt - y;
    box.lly = box.ury - r.height * scale;
    plan.boxes.push_back(box);
  }
  return plan;
}

}  // namespace qrl
