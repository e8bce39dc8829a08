/*
 * Checks the metadata of an exported PDF first as plain strings, through the text helpers and the
 * XMP packet, and then in a finished file. The function meta builds the input with fixed dates,
 * and expected_packet spells out the packet that input must give, so the two have to change
 * together. Applied merges two pages, adds the metadata, writes the file and reads it back, and
 * its tests look at both the parsed objects and the raw bytes.
 */
#include "pdf_metadata.h"

#include <gtest/gtest.h>

#include "pdf_merge.h"
#include "pdf_test_util.h"

namespace qrl {
namespace {

// Gives one moment in two spellings: the ISO form goes to the XMP packet and the D: form to the
// information dictionary.
PdfMeta meta(std::optional<std::string> title, std::optional<std::string> author) {
  return PdfMeta{std::move(title), std::move(author), "2026-12-17T09:05:00+09:00", "D:20261217090500+09'00'"};
}

// The packet the page's record should produce, built line by line as the file format lists it.
std::string expected_packet(const std::string& title_line, const std::string& creator) {
  std::string p =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "   <xmp:CreatorTool>Quorlin Writer</xmp:CreatorTool>\n"
      "   <xmp:CreateDate>2026-12-17T09:05:00+09:00</xmp:CreateDate>\n"
      "   <xmp:ModifyDate>2026-12-17T09:05:00+09:00</xmp:ModifyDate>\n";
  // Both arguments come in already trimmed and escaped. An empty title drops the whole dc:title
  // element, while the dc:creator line below stays even with an empty name.
  if (!title_line.empty()) {
    p += "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + title_line +
         "</rdf:li></rdf:Alt></dc:title>\n";
  }
  p += "   <dc:creator><rdf:Seq><rdf:li>" + creator + "</rdf:li></rdf:Seq></dc:creator>\n";
  p += "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return p;
}

TEST(PdfText, EncodesAsciiLiterallyAndOtherTextAsUtf16WithBom) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // The explicit length matters for A台: a 00 follows the byte-order mark, and a plain literal
  // would end there. The A takes two bytes because one character outside ASCII switches the whole
  // text to UTF-16BE.
  std::vector<Case> cases = {
      {"Script", "Script"},
      {"", ""},
      {"台本", std::string("\xFE\xFF\x53\xF0\x67\x2C", 6)},
      {"A台", std::string("\xFE\xFF\x00\x41\x53\xF0", 6)},
      {"𠮷", std::string("\xFE\xFF\xD8\x42\xDF\xB7", 6)},  // outside the BMP: a surrogate pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pdf_text_bytes(c.text), c.bytes) << c.text;
    EXPECT_EQ(encode_pdf_text(c.text).getStringValue(), c.bytes) << c.text;
  }
}

TEST(PdfText, XmlEscapeAndTrim) {
  EXPECT_EQ(xml_escape("A & B <C> \"q\" 'a'"), "A &amp; B &lt;C&gt; \"q\" 'a'");
  EXPECT_EQ(xml_escape("&lt;"), "&amp;lt;");
  struct Case {
    std::string text;
    std::string escaped;
  };
  // The first literal is cut into pieces because a hex escape swallows the hex digits after it:
  // \x01B would be the single character 1B. Its length of 6 keeps the NUL, which would otherwise
  // end the string before C.
  std::vector<Case> dropped = {
      {std::string("A\x01" "B\x1F" "\0" "C", 6), "ABC"},
      {"\t\n\r kept", "\t\n\r kept"},
      {"\x7F\xC2\x85 kept", "\x7F\xC2\x85 kept"},          // DEL and NEL are allowed in XML 1.0
      {"x\xEF\xBF\xBEy\xEF\xBF\xBF\xEF\xBF\xBDz", "xy\xEF\xBF\xBDz"},  // U+FFFE, U+FFFF go; U+FFFD stays
      {"台\x0B本 & 𠮷", "台本 &amp; 𠮷"},
  };
  for (const auto& c : dropped) EXPECT_EQ(xml_escape(c.text), c.escaped) << c.text;
  EXPECT_EQ(trim_text("  脚本 \t\n"), "脚本");
  EXPECT_EQ(trim_text("\xE3\x80\x80全角\xE3\x80\x80"), "全角");  // U+3000 ideographic space
  EXPECT_EQ(trim_text(" a b "), "a b");
  EXPECT_EQ(trim_text("   "), "");
}

TEST(XmpPacket, LineByLine) {
  struct Case {
    PdfMeta meta;
    std::string title_line;
    std::string creator;
  };
  // A title of blanks gives the same packet as no title, so trimming has to come before the test
  // for emptiness.
  std::vector<Case> cases = {
      {meta("  My Script  ", "Ann"), "My Script", "Ann"},
      {meta("   ", "Ann"), "", "Ann"},
      {meta(std::nullopt, std::nullopt), "", ""},
      {meta("Tom & <Jerry>", " 作者 "), "Tom &amp; &lt;Jerry&gt;", "作者"},
      {meta("夏の終わり", std::nullopt), "夏の終わり", ""},
      {meta("夏の\x07終わり\x1B", "作\x0C者"), "夏の終わり", "作者"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xmp_packet(c.meta), expected_packet(c.title_line, c.creator));
  }
}

// qpdf reads from the memory given to processMemoryFile without copying it, so bytes must outlive
// pdf. Members are destroyed in reverse order, hence bytes is declared first.
struct Applied {
  std::string bytes;
  QPDF pdf;
  QPDFObjectHandle info;
  explicit Applied(const PdfMeta& m) {
    auto merged = merge_pdfs({testing::make_page_pdf({}), testing::make_page_pdf({})});
    EXPECT_TRUE(merged.ok());
    apply_pdf_metadata(merged.value(), m);
    bytes = merged.value().write().value();
    pdf.processMemoryFile("out", bytes.data(), bytes.size());
    info = pdf.getTrailer().getKey("/Info");
  }
};

TEST(ApplyPdfMetadata, InformationDictionary) {
  Applied out(meta(" 夏の終わり ", "Tom & <Jerry>"));
  ASSERT_TRUE(out.info.isDictionary());
  EXPECT_EQ(out.info.getKey("/Title").getStringValue(), pdf_text_bytes("夏の終わり"));
  EXPECT_EQ(out.info.getKey("/Title").getUTF8Value(), "夏の終わり");
  EXPECT_EQ(out.info.getKey("/Author").getStringValue(), "Tom & <Jerry>");  // unescaped here
  // The source PDFs name Renderer as their producer; that value must not reach the output.
  EXPECT_EQ(out.info.getKey("/Producer").getStringValue(), "Quorlin Writer");
  EXPECT_EQ(out.info.getKey("/CreationDate").getStringValue(), "D:20261217090500+09'00'");
  EXPECT_EQ(out.info.getKey("/ModDate").getStringValue(), "D:20261217090500+09'00'");
  EXPECT_EQ(out.info.getKeys(), (std::set<std::string>{"/Title", "/Author", "/Producer", "/CreationDate",
                                                        "/ModDate"}));
  // The Japanese title is written as a hexadecimal string starting with the byte-order mark.
  EXPECT_NE(out.bytes.find("/Title <feff590f306e7d42308f308a>"), std::string::npos);
}

TEST(ApplyPdfMetadata, EmptyTitleAndNoAuthor) {
  Applied out(meta("  ", std::nullopt));
  EXPECT_FALSE(out.info.hasKey("/Title"));
  // Unlike the title, a missing author is stored, as an empty string.
  EXPECT_EQ(out.info.getKey("/Author").getStringValue(), "");
  EXPECT_NE(out.bytes.find("/Author ()"), std::string::npos);
}

TEST(ApplyPdfMetadata, UncompressedPacketReferencedFromCatalog) {
  PdfMeta m = meta("A&B", "C");
  Applied out(m);
  auto packet = out.pdf.getRoot().getKey("/Metadata");
  ASSERT_TRUE(packet.isStream());
  EXPECT_TRUE(packet.getDict().getKey("/Type").isNameAndEquals("/Metadata"));
  EXPECT_TRUE(packet.getDict().getKey("/Subtype").isNameAndEquals("/XML"));
  EXPECT_FALSE(packet.getDict().hasKey("/Filter"));
  // Readable in the file as is, byte for byte.
  EXPECT_NE(out.bytes.find(xmp_packet(m)), std::string::npos);
  // The page streams are compressed all the same.
  auto contents = QPDFPageDocumentHelper(out.pdf).getAllPages()[0].getObjectHandle().getKey("/Contents");
  // write_pdf turns compression off for the source pages, so this filter was added on the way
  // through merging and writing.
  EXPECT_TRUE(contents.getDict().getKey("/Filter").isNameAndEquals("/FlateDecode"));
}

TEST(ApplyPdfMetadata, WithoutCatalogOnlyAddsInfo) {
  PdfDocument doc;
  // With no /Root there is no catalog to hold the reference to the packet; the information
  // dictionary hangs off the trailer and is still expected.
  doc.qpdf().getTrailer().removeKey("/Root");
  apply_pdf_metadata(doc, meta("T", "A"));
  EXPECT_TRUE(doc.qpdf().getTrailer().getKey("/Info").isDictionary());
}

}  // namespace
}  // namespace qrl
