#pragma once
// Joins rendered sheets into one PDF document with one catalog and one page tree.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf_document.h"
#include "base/result.h"

namespace qrl {

// A rectangle in a page's default user space, in points.
struct PdfBox {
  double llx = 0;
  double lly = 0;
  double urx = 0;
  double ury = 0;
};

// Pages to take from one rendered document: all of them in order, or the one at `page` (0-based),
// optionally cut down to `crop`.
struct PageSource {
  std::shared_ptr<const std::string> pdf;
  std::optional<int> page;
  std::optional<PdfBox> crop;
};

// Builds one document from the sources' pages, in order. Outlines are not carried over; font
// files that are byte-identical across sources are stored once. Errors: qpdf's load error for
// an unreadable input, "no Pages root", "no Catalog".
Result<PdfDocument> merge_pages(const std::vector<PageSource>& sources);

// Every page of every input, in input order.
Result<PdfDocument> merge_pdfs(std::vector<std::string> inputs);

}  // namespace qrl
