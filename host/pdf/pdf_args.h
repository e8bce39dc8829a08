#pragma once
// The arguments of the command `export_pdf`, decoded from the page's JSON.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace qrl {

// One sheet element's bounding rectangle in the web view's CSS pixels, measured at scroll origin.
struct SheetRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// The document metadata the page sends with an export.
struct PdfMeta {
  std::optional<std::string> title;
  std::optional<std::string> author;
  std::string date_iso;  // YYYY-MM-DDTHH:MM:SS+HH:MM
  std::string date_pdf;  // D:YYYYMMDDHHMMSS+HH'MM'
};

struct ExportPdfArgs {
  std::string path;
  std::vector<SheetRect> rects;
  // Sheet size in millimetres [width, height]; absent when the page sends null.
  std::optional<std::array<double, 2>> sheet;
  PdfMeta meta;
};

// Decodes the argument object in the order path, rects, sheet, meta; the first failing key ends
// decoding with the bridge's argument error text for that key.
Result<ExportPdfArgs> decode_export_pdf_args(const nlohmann::json& args);

// Same, from the JSON text of the call. Unlike a parsed value, the text still shows a key given
// twice inside `meta`, which the record mapping refuses.
Result<ExportPdfArgs> parse_export_pdf_args(std::string_view json_text);

}  // namespace qrl
