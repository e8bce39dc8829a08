#pragma once
#include <filesystem>

namespace qrl::fw {

/** Whether `dri` holds a render node (renderD*), the sign of a GPU the web view can draw with. */
bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

/**
 * Without a render node the web view's GL is a software rasterizer, and painting page tiles
 * through it is slower than painting them on the CPU; then ask WebKit for CPU painting. A value
 * the user set in the environment is kept.
 */
void choose_paint_mode(const std::filesystem::path& dri = "/dev/dri");

}  // namespace qrl::fw
