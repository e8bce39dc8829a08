#pragma once
// The window area: the main window's saved geometry ("window.json") and where the window opens.
// All values are physical pixels.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "core/host_context.h"
#include "core/registry.h"

namespace qrl {

// Inner size and outer position of the window as last saved. A zero width or height is
// never usable.
struct SavedWindow {
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<int32_t> x;
  std::optional<int32_t> y;
  bool operator==(const SavedWindow&) const = default;
};

// A rectangle on the screen: a monitor or a monitor's work area.
struct ScreenRect {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct WindowSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Inner size to set, then outer position to set, before the window is shown.
struct WindowPlacement {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const WindowPlacement&) const = default;
};

// `data_dir` joined with "window.json".
std::filesystem::path window_size_path(const std::filesystem::path& data_dir);

// The file's written form: {"width":W,"height":H,"x":X,"y":Y}, compact, no line break.
std::string window_size_text(uint32_t width, uint32_t height, int32_t x, int32_t y);

// The file's read form: an object with `width` and `height` (and `x`, `y` that may be
// missing or null), or an array of two to four values. Any fault (a repeated key, a wrong
// type, a value out of range, anything after the value) gives nullopt. Zero sizes are kept
// here; `saved_window_size` rejects them.
std::optional<SavedWindow> parse_window_size(std::string_view text);

// The usable saved geometry in `data_dir`, or nullopt (missing, unreadable, malformed, zero).
std::optional<SavedWindow> saved_window_size(const std::filesystem::path& data_dir);

// The worker of window_size_save: a zero width or height writes nothing and succeeds;
// otherwise creates `data_dir` with its parents and replaces "window.json".
Status window_size_save(const std::filesystem::path& data_dir, uint32_t width, uint32_t height, int32_t x,
                        int32_t y);

// Size and position of the window "main" at start-up. `monitor` is the monitor the hidden
// window is on (nullopt when unknown: the window is shown where the framework put it, and
// the answer is nullopt). `outer`/`inner` are the window's current sizes (nullopt when the
// query failed); `work_areas` every monitor's work area in the framework's order (empty when
// unknown).
std::optional<WindowPlacement> place_window(std::optional<ScreenRect> monitor,
                                            const std::optional<SavedWindow>& saved,
                                            std::optional<WindowSize> outer, std::optional<WindowSize> inner,
                                            const std::vector<ScreenRect>& work_areas);

// window_size_save {width, height, x, y}: saves the geometry into the data folder `host` names.
void add_window_commands(CommandRegistry& registry, HostContext& host);

}  // namespace qrl
