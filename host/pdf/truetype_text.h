#pragma once
// Which text a TrueType glyph stands for, read from the font's own tables.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace qrl {

// Code points that exist for compatibility only and stand for another character: the Kangxi and
// supplementary radicals, compatibility ideographs and the vertical presentation forms. A text
// extracted as one of these instead of the ordinary character is wrong for search and copying.
bool is_compatibility_code_point(char32_t c);

class TrueTypeText {
 public:
  // Reads the character map and the single and alternate substitutions of a font file; a table
  // that cannot be read is left out, so a damaged font simply knows less.
  explicit TrueTypeText(std::string_view font);

  // The character a glyph shows: its own character-map entry when that is an ordinary
  // character, otherwise the character of a glyph it substitutes for (the vertical form of a
  // bracket, the narrow digits of tate-chu-yoko). nullopt when the font does not tell.
  std::optional<char32_t> text_of(uint16_t glyph) const;

  size_t mapped_glyphs() const { return by_glyph_.size(); }

 private:
  std::optional<char32_t> own_text(uint16_t glyph) const;

  std::map<uint16_t, std::vector<char32_t>> by_glyph_;
  std::map<uint16_t, std::vector<uint16_t>> substituted_from_;
};

}  // namespace qrl
