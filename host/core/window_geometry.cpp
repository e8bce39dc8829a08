/*
 * Keeps the main window's geometry between runs and decides where the window opens. The save
 * command checks its arguments and passes them to window_size_save, which replaces the JSON file;
 * saved_window_size reads that file back through the strict parser, and its result is meant as the
 * `saved` input of place_window. Placement touches neither files nor windows: it works from the
 * rectangles it is given. Its sums are done in 64 bits and narrowed at the end, because positions
 * near the 32-bit limits plus a width would overflow.
 */
#include "core/window_geometry.h"

#include <algorithm>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "base/fs_util.h"
#include "base/utf8.h"

namespace qrl {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Accepts whole JSON numbers from 0 to 4294967295. The library stores 800.0 and 8e2 as floating
// point, so both fail the type tests and give nullopt, as -1 and 4294967296 do by range.
std::optional<uint32_t> as_u32(const json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u <= std::numeric_limits<uint32_t>::max()) return static_cast<uint32_t>(u);
  } else if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (i >= 0 && i <= std::numeric_limits<uint32_t>::max()) return static_cast<uint32_t>(i);
  }
  return std::nullopt;
}

// An optional position: null counts as absent; anything but an i32 is a fault.
bool read_position(const json& v, std::optional<int32_t>& out) {
  // Succeeds without touching `out`, so the position stays unset.
  if (v.is_null()) return true;
  int64_t i;
  if (v.is_number_unsigned()) {
    // Checked before the cast, since an unsigned value above the int64 range would turn negative
    // and could pass the range test below.
    if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    i = static_cast<int64_t>(v.get<uint64_t>());
  } else if (v.is_number_integer()) {
    i = v.get<int64_t>();
  } else {
    return false;
  }
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(i);
  return true;
}

// Saturates instead of wrapping when a computed position leaves the 32-bit range.
int32_t clamp_i32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Length shared by two spans, negative when there is a gap: a window at 1801 of width 1000 shares
// 119 with a screen from 0 to 1920, while one at 5000 gives -3080. Callers that multiply two
// results must raise them to 0 first.
int64_t overlap_1d(int64_t a0, int64_t a_len, int64_t b0, int64_t b_len) {
  return std::min(a0 + a_len, b0 + b_len) - std::max(a0, b0);
}

}  // namespace

fs::path window_size_path(const fs::path& data_dir) { return data_dir / "window.json"; }

std::string window_size_text(uint32_t width, uint32_t height, int32_t x, int32_t y) {
  return "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
         ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
}

std::optional<SavedWindow> parse_window_size(std::string_view text) {
  // The JSON library would skip a byte-order mark; the file's format does not allow one.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  bool repeated = false;
  std::set<std::string> keys;
  // The library silently keeps one value of a repeated key, so repeats have to be caught while
  // parsing. Depth 1 means keys of the outermost object; repeats inside nested values are ignored.
  // Returning true keeps every element.
  const json::parser_callback_t watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && !keys.insert(parsed.get<std::string>()).second) {
      repeated = true;
    }
    return true;
  };
  // With exceptions off, a syntax error, including text after the value, yields a discarded
  // document instead of a throw.
  const json doc = json::parse(text.begin(), text.end(), watch_keys, /*allow_exceptions=*/false);
  if (doc.is_discarded() || repeated) return std::nullopt;

  // Stands in for a missing x or y, so that absent and null take the same path in read_position.
  const json null_value;
  const json *w, *h, *x = &null_value, *y = &null_value;
  if (doc.is_object()) {
    const auto wi = doc.find("width"), hi = doc.find("height");
    if (wi == doc.end() || hi == doc.end()) return std::nullopt;
    w = &*wi;
    h = &*hi;
    if (const auto xi = doc.find("x"); xi != doc.end()) x = &*xi;
    if (const auto yi = doc.find("y"); yi != doc.end()) y = &*yi;
  } else if (doc.is_array() && doc.size() >= 2 && doc.size() <= 4) {
    // In the array form the order is width, height, x, y.
    w = &doc[0];
    h = &doc[1];
    if (doc.size() > 2) x = &doc[2];
    if (doc.size() > 3) y = &doc[3];
  } else {
    return std::nullopt;
  }
  SavedWindow saved;
  const auto width = as_u32(*w), height = as_u32(*h);
  if (!width || !height) return std::nullopt;
  saved.width = *width;
  saved.height = *height;
  if (!read_position(*x, saved.x) || !read_position(*y, saved.y)) return std::nullopt;
  return saved;
}

// Every failure ends in the same nullopt, so callers have one case for "nothing usable saved".
std::optional<SavedWindow> saved_window_size(const fs::path& data_dir) {
  const auto text = read_whole_file(window_size_path(data_dir));
  if (!text || !is_valid_utf8(text.value())) return std::nullopt;
  auto saved = parse_window_size(text.value());
  if (!saved || saved->width == 0 || saved->height == 0) return std::nullopt;
  return saved;
}

Status window_size_save(const fs::path& data_dir, uint32_t width, uint32_t height, int32_t x, int32_t y) {
  // Tested before the folder is created, so a zero size leaves no trace on disk.
  if (width == 0 || height == 0) return ok_status();
  auto made = create_dir_all(data_dir);
  if (!made) return made;
  return write_file_atomic(window_size_path(data_dir), window_size_text(width, height, x, y));
}

std::optional<WindowPlacement> place_window(std::optional<ScreenRect> monitor, const std::optional<SavedWindow>& saved,
                                            std::optional<WindowSize> outer, std::optional<WindowSize> inner,
                                            const std::vector<ScreenRect>& work_areas) {
  if (!monitor) return std::nullopt;
  const ScreenRect& m = *monitor;
  WindowPlacement out;
  // A saved size is only ever shrunk: 3000 x 2000 on a 1920 x 1080 monitor becomes 1920 x 1080.
  // With nothing saved the window takes the whole monitor.
  out.width = saved ? std::min(m.width, saved->width) : m.width;
  out.height = saved ? std::min(m.height, saved->height) : m.height;
  const int64_t w = out.width, h = out.height;

  // The title strip: what the frame adds above the content; at least 1 pixel is checked.
  const int64_t outer_h = outer ? outer->height : h;
  const int64_t inner_h = inner ? inner->height : h;
  // The difference can be negative when one size query failed and h stands in for it, or when the
  // outer size is the smaller one.
  const int64_t strip = std::max<int64_t>(0, outer_h - inner_h);
  const int64_t s = strip == 0 ? 1 : strip;

  if (saved && saved->x && saved->y) {
    const int64_t x = *saved->x, y = *saved->y;
    // The window stays put if a single work area shows 120 pixels of its width (all of it when
    // narrower) and the full height of the title strip. At x = 1801 on a screen 1920 wide only 119
    // remain, so it moves.
    const bool visible = std::any_of(work_areas.begin(), work_areas.end(), [&](const ScreenRect& r) {
      return overlap_1d(x, w, r.x, r.width) >= std::min<int64_t>(w, 120) && overlap_1d(y, s, r.y, r.height) >= s;
    });
    if (visible || work_areas.empty()) {
      out.x = static_cast<int32_t>(x);
      out.y = static_cast<int32_t>(y);
      return out;
    }
    // Set by the first round of the loop, which runs at least once because an empty list has
    // already returned.
    const ScreenRect* best = nullptr;
    int64_t best_overlap = -1;
    for (const ScreenRect& r : work_areas) {
      // Each side is raised to 0 first; otherwise two gaps, both negative, would multiply into a
      // large positive area.
      const int64_t area = std::max<int64_t>(0, overlap_1d(x, w, r.x, r.width)) *
                           std::max<int64_t>(0, overlap_1d(y, h, r.y, r.height));
      // Ties: smaller left edge, then smaller top edge, then the later area.
      if (!best || area > best_overlap ||
          (area == best_overlap && (r.x < best->x || (r.x == best->x && r.y <= best->y)))) {
        best = &r;
        best_overlap = area;
      }
    }
    const int64_t rx = best->x, ry = best->y;
    // Left of the area: its left edge. Otherwise the right edge is pulled inside: x = 1801 with
    // width 1000 becomes 1920 - 1000 = 920. The inner max covers a window wider than the area,
    // which gets the left edge.
    out.x = clamp_i32(x < rx ? rx : std::min(x, std::max(rx, rx + int64_t{best->width} - w)));
    out.y = clamp_i32(y < ry ? ry : std::min(y, std::max(ry, ry + int64_t{best->height} - h)));
    return out;
  }

  // Nothing saved, or no position: centre on the monitor.
  out.x = clamp_i32(m.x + (int64_t{m.width} - w) / 2);
  // The window is never larger than the monitor, so the difference is not negative and the halving
  // rounds down: (1081 - 600) / 2 = 240.
  out.y = clamp_i32(m.y + (int64_t{m.height} - h) / 2);
  return out;
}

// The command keeps a reference to `host`, which must therefore live as long as the command can be
// called.
void add_window_commands(CommandRegistry& registry, HostContext& host) {
  registry.add("window_size_save", [&host](const Args& args, const Call&) -> Answer {
    const auto width = args.u32("width");
    if (!width) return Error{width.error()};
    const auto height = args.u32("height");
    if (!height) return Error{height.error()};
    const auto x = args.i32("x");
    if (!x) return Error{x.error()};
    const auto y = args.i32("y");
    if (!y) return Error{y.error()};
    // Answered before the data folder is looked up, so a zero size succeeds even if that lookup
    // would fail.
    if (width.value() == 0 || height.value() == 0) return nlohmann::json(nullptr);
    const auto dir = host.app_local_data_dir();
    if (!dir) return Error{dir.error()};
    const auto saved = window_size_save(dir.value(), width.value(), height.value(), x.value(), y.value());
    if (!saved) return Error{saved.error()};
    return nlohmann::json(nullptr);
  });
}

}  // namespace qrl
