#pragma once
// File paths as the page sees them. The system's paths are bytes; the page's are text. Bytes that
// are not UTF-8 (a Shift-JIS name from an older Windows tool) cross as private-use characters
// U+10FF80..U+10FFFF, one per byte, so the page can hand the same path back and the host opens the
// same file. A name that really holds one of those characters is escaped byte by byte too, so the
// mapping goes both ways without loss.
#include <string>
#include <string_view>

#include "base/result.h"

namespace qrl {

// The page's text for a system path.
std::string path_to_page(std::string_view os_path);

// The system path for the page's text; refuses a NUL byte, which would cut the path short.
Result<std::string> path_from_page(std::string_view text);

}  // namespace qrl
