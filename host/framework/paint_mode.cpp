/*
 * Scans a directory for a renderD* entry and, finding none, sets WebKit's CPU-painting variable; a
 * missing or unreadable directory counts as having no render node.
 */
#include "framework/paint_mode.h"

#include <cstdlib>
#include <system_error>

namespace qrl::fw {

bool has_render_node(const std::filesystem::path& dri) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dri, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

void choose_paint_mode(const std::filesystem::path& dri) {
  if (!has_render_node(dri)) setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace qrl::fw
