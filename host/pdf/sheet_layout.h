#pragma once
// Where each sheet of an export lands when the page is printed one sheet per printed page.
#include <array>
#include <optional>
#include <vector>

#include "pdf_args.h"
#include "pdf_merge.h"
#include "base/result.h"

namespace qrl {

struct SheetPrintPlan {
  // The paper: as wide as a sheet, a little taller so that rounding never pushes a sheet over
  // the end of its page.
  double paper_width_mm = 0;
  double paper_height_mm = 0;
  // Sheet i's box on printed page i, in points: the sheet's physical size.
  std::vector<PdfBox> boxes;
};

// The paper and crop boxes for printing `rects`. The sheet size in millimetres comes from
// `sheet` when given, else from the first rectangle (96 CSS pixels to the inch).
//
// WebKit lays a printed page out at least 1.25 times the paper's width in points and shrinks
// wider content to fit; a sheet of w mm measures w × 96 / 25.4 px, wider than that minimum, so
// it is printed at paper width / content width points per pixel: 0.75, its physical size.
Result<SheetPrintPlan> plan_sheet_print(const std::vector<SheetRect>& rects,
                                        const std::optional<std::array<double, 2>>& sheet);

}  // namespace qrl
