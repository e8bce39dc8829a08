/*
 * Tests the reading of a font program, the CMap parser and writer, and the repair of a whole
 * document. The rows of kGlyphs serve twice: they check what TrueTypeText answers and what the
 * repaired map must hold. rendered_page builds a page whose font meets the conditions of the
 * repair, and after merging and repairing the map is read back with parse_to_unicode. Tests that
 * need the real font are skipped where it is not installed.
 */
#include "pdf_text_repair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf_merge.h"
#include "pdf_test_util.h"
#include "truetype_text.h"

namespace qrl {
namespace {

const char* const kIpaexMincho = "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf";

std::string read_font() {
  std::ifstream in(kIpaexMincho, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Glyphs of IPAex Mincho as the print renderer maps them, with the text they show. The renderer
// wrote a radical for 月, presentation forms for the vertical brackets and comma, and nothing for
// the vertical ー and the narrow tate-chu-yoko digits.
struct GlyphCase {
  uint16_t glyph;
  std::u16string rendered;
  char32_t shown;
};
// The literal u"\0" turns into an empty string, since the conversion stops at the first NUL, so
// those rows are entries with no text. A text of one NUL has to be written std::u16string(1,
// u'\0'). The last row is an ordinary entry, which must come out as it went in.
const std::vector<GlyphCase> kGlyphs = {
    {0x065A, u"\u2F49", U'月'}, {0x0D2D, u"\u2FB4", U'頁'}, {0x1D49, u"\uFE41", U'「'},
    {0x1D4A, u"\uFE42", U'」'}, {0x1D31, u"\uFE11", U'、'}, {0x1D35, u"\0", U'ー'},
    {0x00E2, u"\0", U'1'},      {0x00E3, u"\0", U'2'},      {0x0272, u"\u3053", U'こ'},
};

TEST(TrueTypeText, ReadsTheCharacterEachGlyphShows) {
  if (!std::filesystem::exists(kIpaexMincho)) GTEST_SKIP() << "fonts-ipaexfont-mincho is not installed";
  TrueTypeText font(read_font());
  for (const auto& c : kGlyphs) {
    auto text = font.text_of(c.glyph);
    ASSERT_TRUE(text) << std::hex << c.glyph;
    EXPECT_EQ(*text, c.shown) << std::hex << c.glyph;
  }
  EXPECT_FALSE(font.text_of(0));  // .notdef shows nothing
}

TEST(TrueTypeText, DamagedFontKnowsNothing) {
  // Offsets and counts read from the FF bytes have their largest values, so the reader has to
  // check them against the size of the data.
  for (std::string data : {std::string(), std::string("not a font"), std::string(64, '\xff')}) {
    TrueTypeText font(data);
    EXPECT_EQ(font.mapped_glyphs(), 0u);
    EXPECT_FALSE(font.text_of(0x65A));
  }
}

TEST(ToUnicode, ParsesCharsRangesAndArraysAndWritesThemBack) {
  std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
      "2 beginbfchar\n<00E2> <0000>\n<065A> <2F49>\nendbfchar\n"
      "2 beginbfrange\n<0014> <0016> <0031>\n<0100> <0101> [<D842DFB7> <00660069>]\nendbfrange\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n";
  auto entries = parse_to_unicode(cmap);
  // Two pairs, three codes from the counted range and two from the array make seven entries; the
  // codespace range must add none. D842DFB7 is one character in two units, 00660069 two characters
  // for one code.
  std::map<uint32_t, std::u16string> expected = {
      {0x00E2, std::u16string(1, u'\0')}, {0x065A, u"\u2F49"}, {0x14, u"1"}, {0x15, u"2"}, {0x16, u"3"},
      {0x100, u"\U00020BB7"},             {0x101, u"fi"},
  };
  EXPECT_EQ(entries, expected);
  // The maps are compared, not the CMap text, because the writer turns ranges into single bfchar
  // pairs.
  EXPECT_EQ(parse_to_unicode(write_to_unicode(entries)), expected);

  std::map<uint32_t, std::u16string> many;
  // 250 entries fill two blocks of 100 and one of 50.
  for (uint32_t code = 0; code < 250; ++code) many[code] = std::u16string(1, static_cast<char16_t>(0x4E00 + code));
  std::string written = write_to_unicode(many);
  EXPECT_NE(written.find("100 beginbfchar"), std::string::npos);  // blocks of at most 100
  EXPECT_NE(written.find("50 beginbfchar"), std::string::npos);
  EXPECT_EQ(parse_to_unicode(written), many);
}

// A page set in IPAex Mincho the way the print renderer embeds it, with its text map.
std::string rendered_page(const std::string& font_program, const std::string& to_unicode) {
  QPDF pdf;
  pdf.emptyPDF();
  auto file = pdf.newStream(font_program);
  auto descriptor = QPDFObjectHandle::parse("<< /Type /FontDescriptor /FontName /AAAAAA+IPAexMincho /Flags 4 >>");
  descriptor.replaceKey("/FontFile2", file);
  // Together with the /Type0 and /Identity-H font below, this passes the checks in visit_font.
  // Another subtype or glyph map would make the repair skip the font and the test fail.
  auto cid_font = QPDFObjectHandle::parse(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /AAAAAA+IPAexMincho /CIDToGIDMap /Identity "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>");
  cid_font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
  auto font = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /BaseFont /AAAAAA+IPAexMincho /Encoding /Identity-H >>");
  auto descendants = QPDFObjectHandle::newArray();
  descendants.appendItem(pdf.makeIndirectObject(cid_font));
  font.replaceKey("/DescendantFonts", descendants);
  font.replaceKey("/ToUnicode", pdf.newStream(to_unicode));
  auto fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
  auto resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", fonts);
  auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] >>");
  page.replaceKey("/Resources", resources);
  // Two codes of two bytes each: 065A and 1D49, the glyphs kGlyphs lists for 月 and 「.
  page.replaceKey("/Contents", pdf.newStream("BT /F1 12 Tf 10 10 Td <065A1D49> Tj ET\n"));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  return testing::write_pdf(pdf);
}

TEST(RepairTextMaps, ReplacesOnlyWrongEntries) {
  if (!std::filesystem::exists(kIpaexMincho)) GTEST_SKIP() << "fonts-ipaexfont-mincho is not installed";
  std::map<uint32_t, std::u16string> rendered;
  for (const auto& c : kGlyphs) rendered[c.glyph] = c.rendered;
  rendered[0x0014] = u"1";  // an ordinary entry stays, even where the font would say otherwise
  rendered[0x0013] = u"X";
  rendered[0xFFF0] = std::u16string(1, u'\0');  // no such glyph: left as written

  auto merged = merge_pdfs({rendered_page(read_font(), write_to_unicode(rendered))});
  ASSERT_TRUE(merged.ok()) << merged.error();
  repair_text_maps(merged.value());

  auto pages = QPDFPageDocumentHelper(merged.value().qpdf()).getAllPages();
  auto map = pages[0].getObjectHandle().getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/ToUnicode");
  auto data = map.getStreamData();
  auto entries = parse_to_unicode(std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
  for (const auto& c : kGlyphs) {
    // The characters in kGlyphs all lie below 0x10000 and fit one unit; one above that would need
    // a surrogate pair here.
    std::u16string shown = c.shown < 0x10000 ? std::u16string(1, static_cast<char16_t>(c.shown)) : u"";
    EXPECT_EQ(entries[c.glyph], shown) << std::hex << c.glyph;
  }
  EXPECT_EQ(entries[0x0014], u"1");
  // X is an ordinary character, so needs_repair passes it over and the font is not asked.
  EXPECT_EQ(entries[0x0013], u"X");
  EXPECT_EQ(entries[0xFFF0], std::u16string(1, u'\0'));
}

TEST(RepairTextMaps, LeavesOtherFontsAlone) {
  // Simple TrueType fonts carry no Identity-H codes to look glyphs up by.
  auto merged = merge_pdfs({testing::make_page_pdf({.font_file = "not a font"})});
  ASSERT_TRUE(merged.ok());
  // visit_font returns at its test for /Type0, before the font file is read, so it does not matter
  // that the bytes are no font.
  repair_text_maps(merged.value());
  auto written = merged.value().write();
  EXPECT_TRUE(written.ok());
}

}  // namespace
}  // namespace qrl
