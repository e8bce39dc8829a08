#pragma once
// Mends the text maps (ToUnicode) of embedded TrueType fonts, so that text copied or extracted
// from the PDF is the text on the sheet.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "pdf_document.h"

namespace qrl {

// The renderer maps each glyph back to the first character the font's character map gives for
// it. For a Japanese font that is often wrong: 月 comes out as the Kangxi radical ⽉, a vertical
// 「 as the presentation form ﹁, and glyphs reached only through substitution (the vertical ー,
// the narrow digits of tate-chu-yoko) as nothing at all. For each Identity-H font with an
// embedded TrueType program, such entries are replaced with the character the font itself
// gives (see TrueTypeText); ordinary entries stay as written.
void repair_text_maps(PdfDocument& doc);

// A ToUnicode CMap's entries, code → UTF-16 text; exposed for tests.
std::map<uint32_t, std::u16string> parse_to_unicode(std::string_view cmap);
std::string write_to_unicode(const std::map<uint32_t, std::u16string>& entries);

}  // namespace qrl
