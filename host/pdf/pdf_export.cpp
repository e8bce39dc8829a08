/*
 * Runs an export as a chain in which each step needs the one before: render, merge, repair text
 * maps, add metadata, serialise, write. The first failing step ends the run with its error, and
 * the target path is touched only by the last.
 */
#include "pdf_export.h"

#include <string>

#include "base/fs_util.h"
#include "pdf_metadata.h"
#include "pdf_text_repair.h"

namespace qrl {

Status run_pdf_export(const ExportPdfArgs& args, const SheetRenderer& render) {
  if (args.rects.empty()) return Error{"no pages to export"};
  auto pages = render(args);
  if (!pages) return Error{pages.error()};
  // Checked before merging, since a short list would otherwise give a valid file that lacks
  // sheets.
  if (pages.value().size() != args.rects.size()) {
    return Error{"rendered " + std::to_string(pages.value().size()) + " pages for " +
                 std::to_string(args.rects.size()) + " sheets"};
  }
  auto doc = merge_pages(pages.value());
  if (!doc) return Error{doc.error()};
  try {
    repair_text_maps(doc.value());
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
  apply_pdf_metadata(doc.value(), args.meta);
  auto bytes = doc.value().write();
  if (!bytes) return Error{bytes.error()};
  return write_file_atomic(args.path, bytes.value());
}

}  // namespace qrl
