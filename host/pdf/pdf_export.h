#pragma once
// The host half of a PDF export: render every sheet, merge, add metadata, write the file.
#include <functional>
#include <optional>
#include <vector>

#include "pdf_args.h"
#include "pdf_merge.h"
#include "base/result.h"

namespace qrl {

// Turns the sheet rectangles into exactly one page source per rectangle, in order, or answers
// the text of the first failure.
using SheetRenderer = std::function<Result<std::vector<PageSource>>(const ExportPdfArgs& args)>;

// Runs an export whose arguments are decoded. On any failure nothing is written and a file
// already at the path is left untouched.
Status run_pdf_export(const ExportPdfArgs& args, const SheetRenderer& render);

}  // namespace qrl
