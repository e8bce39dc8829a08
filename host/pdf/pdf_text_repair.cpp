/*
 * Replaces wrong entries in a font's ToUnicode map with the characters the embedded font program
 * gives. repair_text_maps walks the page resources with one Repairer. Its visit_font picks the
 * fonts whose codes are glyph numbers, reads the map with parse_to_unicode, asks TrueTypeText
 * about the entries needs_repair picks out, and puts the output of write_to_unicode back into the
 * same stream. A map in which nothing changes keeps its stream untouched.
 */
#include "pdf_text_repair.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf_fonts.h"
#include "truetype_text.h"

namespace qrl {
namespace {

struct Token {
  enum Kind { Hex, Word, Open, Close } kind;
  std::string text;  // hex digits or the word
};

// Reduces a CMap to hex strings, alphanumeric words and square brackets, so a name such as
// /CMapName arrives as the word CMapName. White space inside a hex string is dropped. A hex string
// without its closing > ends the scan, and the tokens found so far are returned.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '%') {
      while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
    } else if (c == '<' && i + 1 < s.size() && s[i + 1] != '<') {
      size_t end = s.find('>', i);
      if (end == std::string_view::npos) break;
      std::string hex;
      for (size_t k = i + 1; k < end; ++k) {
        if (std::isxdigit(static_cast<unsigned char>(s[k]))) hex += s[k];
      }
      out.push_back({Token::Hex, hex});
      i = end + 1;
    } else if (c == '[') {
      out.push_back({Token::Open, ""});
      ++i;
    } else if (c == ']') {
      out.push_back({Token::Close, ""});
      ++i;
    } else if (std::isalnum(static_cast<unsigned char>(c))) {
      size_t start = i;
      while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
      out.push_back({Token::Word, std::string(s.substr(start, i - start))});
    } else {
      ++i;
    }
  }
  return out;
}

uint32_t hex_code(const std::string& hex) { return hex.empty() ? 0 : static_cast<uint32_t>(std::stoul(hex, nullptr, 16)); }

// Four digits make one UTF-16 unit and a shorter tail is dropped: D842DFB7 gives two units, 31
// gives none.
std::u16string hex_text(const std::string& hex) {
  std::u16string out;
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) out.push_back(static_cast<char16_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
  return out;
}

// For U+20BB7, subtracting 0x10000 leaves 0x10BB7; its upper bits, 0x42, give D842 and its lower
// ten, 0x3B7, give DFB7.
std::u16string utf16(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  c -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// An entry the renderer got wrong: nothing, a NUL, or one compatibility character.
bool needs_repair(const std::u16string& text) {
  if (text.empty() || text == std::u16string(1, u'\0')) return true;
  char32_t c = text[0];
  // A surrogate pair is one character and is put back together for the check. Other text of two or
  // more units, such as fi for a ligature, counts as right and is kept.
  if (text.size() == 2 && text[0] >= 0xD800 && text[0] < 0xDC00) {
    c = 0x10000 + ((text[0] - 0xD800) << 10) + (text[1] - 0xDC00);
  } else if (text.size() != 1) {
    return false;
  }
  return is_compatibility_code_point(c);
}

std::string stream_text(QPDFObjectHandle stream) {
  auto data = stream.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

class Repairer final : public FontWalker {
 private:
  void visit_font(QPDFObjectHandle font) override {
    // Identity-H makes the two-byte code the CID, and an absent or /Identity CIDToGIDMap makes the
    // CID the glyph number. Both must hold before a code from the map can be passed to text_of.
    if (!font.getKey("/Subtype").isNameAndEquals("/Type0") || !font.getKey("/Encoding").isNameAndEquals("/Identity-H")) return;
    auto to_unicode = font.getKey("/ToUnicode");
    auto descendants = font.getKey("/DescendantFonts");
    if (!to_unicode.isStream() || !descendants.isArray() || descendants.getArrayNItems() != 1) return;
    auto cid_font = descendants.getArrayItem(0);
    if (!cid_font.isDictionary() || !cid_font.getKey("/Subtype").isNameAndEquals("/CIDFontType2")) return;
    auto gid_map = cid_font.getKey("/CIDToGIDMap");
    if (!gid_map.isNull() && !gid_map.isNameAndEquals("/Identity")) return;  // codes are glyph numbers
    auto file = cid_font.getKey("/FontDescriptor").getKey("/FontFile2");
    if (!file.isStream() || !first_visit(to_unicode)) return;

    const TrueTypeText& text = font_text(file);
    auto entries = parse_to_unicode(stream_text(to_unicode));
    bool changed = false;
    for (auto& [code, value] : entries) {
      // The cast below would fold a larger code onto another glyph: 0x1065A would become 0x065A.
      if (code > 0xFFFF || !needs_repair(value)) continue;
      if (auto c = text.text_of(static_cast<uint16_t>(code))) {
        value = utf16(*c);
        changed = true;
      }
    }
    if (changed) {
      // The new data is plain text, so the old filter and its parameters have to go; otherwise a
      // reader would try to decode it.
      to_unicode.replaceStreamData(write_to_unicode(entries), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
  }

  const TrueTypeText& font_text(QPDFObjectHandle file) {
    // Parses a font program once, however many fonts share it. Object numbers are unique only
    // within a document, so a Repairer serves a single one.
    auto& slot = fonts_[file.getObjGen()];
    if (!slot) slot = std::make_unique<TrueTypeText>(stream_text(file));
    return *slot;
  }

  std::map<QPDFObjGen, std::unique_ptr<TrueTypeText>> fonts_;
};

}  // namespace

std::map<uint32_t, std::u16string> parse_to_unicode(std::string_view cmap) {
  std::map<uint32_t, std::u16string> entries;
  auto tokens = tokenize(cmap);
  // Hex strings count only inside a section, which keeps the codespace range out of the entries.
  enum { None, Char, Range } section = None;
  for (size_t i = 0; i < tokens.size();) {
    const Token& t = tokens[i];
    if (t.kind == Token::Word) {
      if (t.text == "beginbfchar") section = Char;
      else if (t.text == "beginbfrange") section = Range;
      else if (t.text == "endbfchar" || t.text == "endbfrange") section = None;
      ++i;
      continue;
    }
    if (section == Char && t.kind == Token::Hex && i + 1 < tokens.size() && tokens[i + 1].kind == Token::Hex) {
      entries[hex_code(t.text)] = hex_text(tokens[i + 1].text);
      i += 2;
      continue;
    }
    if (section == Range && t.kind == Token::Hex && i + 2 < tokens.size() && tokens[i + 1].kind == Token::Hex) {
      uint32_t lo = hex_code(t.text), hi = hex_code(tokens[i + 1].text);
      const Token& dst = tokens[i + 2];
      if (dst.kind == Token::Hex) {
        std::u16string base = hex_text(dst.text);
        for (uint32_t code = lo; code <= hi && !base.empty() && hi - lo < 0x10000; ++code) {
          // Only the last unit counts up and those before it stay: <0014> <0016> <0031> gives
          // 0031, 0032 and 0033 for codes 0x14 to 0x16.
          std::u16string v = base;
          v.back() = static_cast<char16_t>(v.back() + (code - lo));
          entries[code] = v;
        }
        i += 3;
      } else if (dst.kind == Token::Open) {
        i += 3;
        // Strings past hi are consumed but not stored, so the next range starts at the right
        // token. Codes beyond the end of a short array get no entry.
        for (uint32_t code = lo; i < tokens.size() && tokens[i].kind == Token::Hex; ++code, ++i) {
          if (code <= hi) entries[code] = hex_text(tokens[i].text);
        }
        if (i < tokens.size() && tokens[i].kind == Token::Close) ++i;
      } else {
        i += 3;
      }
      continue;
    }
    ++i;
  }
  return entries;
}

std::string write_to_unicode(const std::map<uint32_t, std::u16string>& entries) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<uint32_t, std::u16string>> list(entries.begin(), entries.end());
  // The longest piece is a code of eight digits: 12 characters with its brackets and blank, plus
  // the terminator.
  char buf[16];
  // At most 100 entries per block, as the CMap format asks.
  for (size_t start = 0; start < list.size(); start += 100) {
    size_t end = std::min(list.size(), start + 100);
    out += std::to_string(end - start) + " beginbfchar\n";
    for (size_t i = start; i < end; ++i) {
      std::snprintf(buf, sizeof buf, "<%04X> <", list[i].first);
      out += buf;
      for (char16_t unit : list[i].second) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(unit));
        out += buf;
      }
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

void repair_text_maps(PdfDocument& doc) {
  Repairer repairer;
  for (auto& page : QPDFPageDocumentHelper(doc.qpdf()).getAllPages()) {
    repairer.visit_resources(page.getObjectHandle().getKey("/Resources"));
  }
}

}  // namespace qrl
