/*
 * Builds two reverse maps from a font's bytes at construction, then answers lookups from those
 * alone. The cmap table gives the code points of each glyph; the GSUB table gives, for each
 * substitute glyph, the glyphs it can replace. Reads go through a bounds-checked view, so a
 * missing or truncated table contributes few or no entries instead of failing. A lookup tries the
 * glyph's own characters first, then walks backwards through the substitutions until an ordinary
 * character turns up.
 */
#include "truetype_text.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace qrl {
namespace {

// Big-endian reads that answer 0 past the end, so a short table reads as empty.
class Reader {
 public:
  explicit Reader(std::string_view data) : d_(data) {}
  uint16_t u16(size_t at) const {
    if (at + 2 > d_.size()) return 0;
    return static_cast<uint16_t>((byte(at) << 8) | byte(at + 1));
  }
  uint32_t u32(size_t at) const {
    if (at + 4 > d_.size()) return 0;
    return (static_cast<uint32_t>(u16(at)) << 16) | u16(at + 2);
  }
  size_t size() const { return d_.size(); }
  // The length is clipped to the bytes available, so a record that claims more than the font holds
  // yields a shorter view.
  std::string_view sub(size_t at, size_t len = std::string_view::npos) const {
    return at > d_.size() ? std::string_view() : d_.substr(at, len);
  }

 private:
  unsigned byte(size_t at) const { return static_cast<unsigned char>(d_[at]); }
  std::string_view d_;
};

// The tag must have four characters. An absent table gives an empty view, which the table readers
// take as having zero entries.
std::string_view find_table(const Reader& font, const char* tag) {
  uint16_t tables = font.u16(4);
  for (uint16_t i = 0; i < tables; ++i) {
    size_t rec = 12 + 16 * static_cast<size_t>(i);
    if (font.sub(rec, 4) == std::string_view(tag, 4)) return font.sub(font.u32(rec + 8), font.u32(rec + 12));
  }
  return {};
}

void read_cmap_format4(const Reader& t, std::map<uint16_t, std::vector<char32_t>>& out) {
  uint16_t segs = t.u16(6) / 2;
  // The four arrays lie one after another, with two padding bytes after the end codes. With 2
  // segments they start at 14, 20, 24 and 28.
  size_t ends = 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
  for (uint16_t s = 0; s < segs; ++s) {
    uint16_t end = t.u16(ends + 2 * s), start = t.u16(starts + 2 * s);
    uint16_t delta = t.u16(deltas + 2 * s), range = t.u16(ranges + 2 * s);
    // The counter is wider than 16 bits so that an end of 0xFFFF cannot wrap it; 0xFFFF itself is
    // the closing sentinel, not a character.
    for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
      uint16_t glyph;
      if (range == 0) {
        // The sum wraps at 16 bits, which is how a negative delta is stored: 65 + 65504 gives
        // glyph 33.
        glyph = static_cast<uint16_t>(c + delta);
      } else {
        // The offset counts from the segment's own slot in the ranges array. With that slot at 28,
        // a range of 4 and the third character of the segment, the glyph is read at 28 + 4 + 4 =
        // 36.
        size_t at = ranges + 2 * s + range + 2 * (c - start);
        glyph = t.u16(at);
        if (glyph != 0) glyph = static_cast<uint16_t>(glyph + delta);
      }
      if (glyph != 0) out[glyph].push_back(c);
    }
  }
}

void read_cmap_format12(const Reader& t, std::map<uint16_t, std::vector<char32_t>>& out) {
  uint32_t groups = t.u32(12);
  // The size check stops a damaged group count from running on past the table.
  for (uint32_t g = 0; g < groups && 16 + 12 * static_cast<size_t>(g) + 12 <= t.size(); ++g) {
    size_t at = 16 + 12 * static_cast<size_t>(g);
    uint32_t start = t.u32(at), end = t.u32(at + 4), glyph = t.u32(at + 8);
    if (end < start || end > 0x10FFFF || end - start > 0x10FFFF) continue;
    for (uint32_t c = start; c <= end; ++c) {
      uint32_t gid = glyph + (c - start);
      if (gid != 0 && gid <= 0xFFFF) out[static_cast<uint16_t>(gid)].push_back(c);
    }
  }
}

void read_cmap(std::string_view table, std::map<uint16_t, std::vector<char32_t>>& out) {
  Reader t(table);
  uint16_t count = t.u16(2);
  // The full-repertoire map when there is one, else the Unicode BMP map.
  std::string_view bmp, full;
  for (uint16_t i = 0; i < count; ++i) {
    size_t rec = 4 + 8 * static_cast<size_t>(i);
    uint16_t platform = t.u16(rec), encoding = t.u16(rec + 2);
    auto sub = t.sub(t.u32(rec + 4));
    uint16_t format = Reader(sub).u16(0);
    bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    if (format == 12 && full.empty()) full = sub;
    if (format == 4 && bmp.empty()) bmp = sub;
  }
  if (!full.empty()) {
    read_cmap_format12(Reader(full), out);
  } else if (!bmp.empty()) {
    read_cmap_format4(Reader(bmp), out);
  }
}

// Order matters: the position of a glyph in the result is the index that the substitution arrays
// use.
std::vector<uint16_t> coverage(const Reader& t, size_t at) {
  std::vector<uint16_t> glyphs;
  uint16_t format = t.u16(at);
  if (format == 1) {
    uint16_t n = t.u16(at + 2);
    for (uint16_t i = 0; i < n; ++i) glyphs.push_back(t.u16(at + 4 + 2 * i));
  } else if (format == 2) {
    uint16_t n = t.u16(at + 2);
    for (uint16_t i = 0; i < n; ++i) {
      size_t r = at + 4 + 6 * static_cast<size_t>(i);
      for (uint32_t g = t.u16(r); g <= t.u16(r + 2); ++g) glyphs.push_back(static_cast<uint16_t>(g));
    }
  }
  return glyphs;
}

// Single (type 1) and alternate (type 3) substitutions, also behind extension lookups (type 7).
void read_subtable(const Reader& t, size_t at, uint16_t type, std::map<uint16_t, std::vector<uint16_t>>& from) {
  if (type == 7) {
    // The extension holds the real type and a 32-bit offset counted from its own start.
    if (t.u16(at) == 1) read_subtable(t, at + t.u32(at + 4), t.u16(at + 2), from);
    return;
  }
  uint16_t format = t.u16(at);
  auto covered = coverage(t, at + t.u16(at + 2));
  if (type == 1 && format == 1) {
    auto delta = static_cast<int16_t>(t.u16(at + 4));
    // Entries are keyed by the substitute, the reverse of how the font stores them, since lookups
    // start from the glyph that was drawn.
    for (uint16_t g : covered) from[static_cast<uint16_t>(g + delta)].push_back(g);
  } else if (type == 1 && format == 2) {
    uint16_t n = t.u16(at + 4);
    for (uint16_t i = 0; i < n && i < covered.size(); ++i) from[t.u16(at + 6 + 2 * i)].push_back(covered[i]);
  } else if (type == 3 && format == 1) {
    uint16_t sets = t.u16(at + 4);
    for (uint16_t i = 0; i < sets && i < covered.size(); ++i) {
      size_t set = at + t.u16(at + 6 + 2 * i);
      uint16_t n = t.u16(set);
      for (uint16_t k = 0; k < n; ++k) from[t.u16(set + 2 + 2 * k)].push_back(covered[i]);
    }
  }
}

void read_gsub(std::string_view table, std::map<uint16_t, std::vector<uint16_t>>& from) {
  Reader t(table);
  size_t lookups = t.u16(8);
  if (lookups == 0) return;
  uint16_t count = t.u16(lookups);
  for (uint16_t i = 0; i < count; ++i) {
    size_t lookup = lookups + t.u16(lookups + 2 + 2 * i);
    uint16_t type = t.u16(lookup), subtables = t.u16(lookup + 4);
    // Lookups are taken whatever feature they belong to. Other types are skipped, as this map
    // holds only one-to-one replacements.
    if (type != 1 && type != 3 && type != 7) continue;
    for (uint16_t s = 0; s < subtables; ++s) read_subtable(t, lookup + t.u16(lookup + 6 + 2 * s), type, from);
  }
}

}  // namespace

bool is_compatibility_code_point(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE1F) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0x2F800 && c <= 0x2FA1F);
}

TrueTypeText::TrueTypeText(std::string_view font) {
  Reader r(font);
  read_cmap(find_table(r, "cmap"), by_glyph_);
  read_gsub(find_table(r, "GSUB"), substituted_from_);
}

// Ignores compatibility code points, so a glyph mapped only to U+FE35 gives nullopt and sends the
// caller on to its substitution sources.
std::optional<char32_t> TrueTypeText::own_text(uint16_t glyph) const {
  auto it = by_glyph_.find(glyph);
  if (it == by_glyph_.end()) return std::nullopt;
  std::optional<char32_t> best;
  for (char32_t c : it->second) {
    if (!is_compatibility_code_point(c) && (!best || c < *best)) best = c;
  }
  return best;
}

std::optional<char32_t> TrueTypeText::text_of(uint16_t glyph) const {
  // Breadth-first through the glyphs this one substitutes for; the nearest ordinary character
  // wins, the lowest code point among equals (so narrow digits read as ASCII digits).
  std::vector<uint16_t> level{glyph};
  std::set<uint16_t> seen{glyph};
  // Covers the glyph itself and at most three steps back. If glyph 900 has only U+FE35 and
  // replaces glyph 12, mapped to U+0028, the first pass finds nothing and the second returns
  // U+0028.
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::optional<char32_t> best;
    std::vector<uint16_t> next;
    for (uint16_t g : level) {
      if (auto c = own_text(g); c && (!best || *c < *best)) best = c;
      if (auto it = substituted_from_.find(g); it != substituted_from_.end()) {
        for (uint16_t source : it->second) {
          // Recording visited glyphs keeps substitutions that point at each other from being
          // queued again.
          if (seen.insert(source).second) next.push_back(source);
        }
      }
    }
    // Checked only after the whole level, so that the lowest code point does not depend on the
    // order of the sources.
    if (best) return best;
    level = std::move(next);
  }
  return std::nullopt;
}

}  // namespace qrl
