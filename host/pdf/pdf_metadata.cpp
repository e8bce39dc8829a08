/*
 * Writes title, author, producer and dates into a PDF twice, as the Info dictionary and as an XMP
 * packet. Both take title and author through the same trimming, so they agree. From there the
 * paths part: Info strings become ASCII or UTF-16, while XMP text stays UTF-8 with XML escaping.
 * One UTF-8 decoder lies under the trimming, the UTF-16 conversion and the escaping, and moves the
 * caller's index forward on every call, so their loops end.
 */
#include "pdf_metadata.h"

#include <cstdint>

#include <qpdf/QPDF.hh>

namespace qrl {
namespace {

// Decodes one UTF-8 sequence at `i`; the JSON reader has already checked the encoding, so a
// malformed byte is taken as U+FFFD rather than refused.
char32_t next_code_point(std::string_view s, size_t& i) {
  auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  // The lead byte tells how many continuation bytes follow. A stray continuation byte or an
  // impossible lead gives -1.
  int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) {
    ++i;
    return 0xFFFD;
  }
  // The shift keeps just the payload bits of the lead byte: five, four or three for one, two or
  // three continuation bytes. For E9 A1 8C the lead gives 9, the next byte makes 0x261 and the
  // last 0x984C.
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
      // Only one byte is skipped, so a valid character right after a cut-off sequence is still
      // decoded.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Covers Unicode white space and not just ASCII, so the ideographic space U+3000 is trimmed too.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace

// Cuts white space from both ends and keeps it inside. With U+3000, two three-byte characters and
// a space, begin is 3 and end is 9, so the six bytes between them remain. Text of white space
// alone gives an empty string.
std::string trim_text(std::string_view text) {
  size_t begin = 0;
  size_t end = 0;
  bool any = false;
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = next_code_point(text, i);
    if (is_white_space(c)) continue;
    if (!any) begin = at;
    any = true;
    end = i;
  }
  return any ? std::string(text.substr(begin, end - begin)) : std::string();
}

// ASCII passes through unchanged. Anything else becomes big-endian UTF-16 behind the byte order
// mark FE FF, which tells a PDF reader how to decode the string.
std::string pdf_text_bytes(std::string_view utf8) {
  bool ascii = true;
  for (unsigned char c : utf8) ascii = ascii && c < 0x80;
  if (ascii) return std::string(utf8);
  std::string out = "\xFE\xFF";
  auto put = [&out](uint16_t unit) {
    out.push_back(static_cast<char>(unit >> 8));
    out.push_back(static_cast<char>(unit & 0xFF));
  };
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = next_code_point(utf8, i);
    if (c > 0xFFFF) {
      // Code points above U+FFFF need a surrogate pair: U+1F600 leaves 0xF600 after the
      // subtraction, which gives D83D and DE00.
      c -= 0x10000;
      put(static_cast<uint16_t>(0xD800 + (c >> 10)));
      put(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      put(static_cast<uint16_t>(c));
    }
  }
  return out;
}

QPDFObjectHandle encode_pdf_text(std::string_view utf8) {
  return QPDFObjectHandle::newString(pdf_text_bytes(utf8));
}

// Quotes are not escaped, so the result suits element text, as in xmp_packet(), but not attribute
// values.
std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = next_code_point(text, i);
    // XML 1.0 has no way to carry these, escaped or not; a title pasted with one would make the
    // packet unreadable to every XMP reader.
    bool allowed = c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) ||
                   (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (!allowed) continue;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.append(text.substr(at, i - at));
    }
  }
  return out;
}

// An empty title leaves out its element, while the creator element is written even when the author
// is empty. The Info dictionary follows the same rule.
std::string xmp_packet(const PdfMeta& meta) {
  std::string title = xml_escape(meta.title ? trim_text(*meta.title) : std::string());
  std::string author = xml_escape(meta.author ? trim_text(*meta.author) : std::string());
  std::string date = xml_escape(meta.date_iso);
  std::string p;
  p += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  p += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
  p += " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
  p += "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
       "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
  p += "   <xmp:CreatorTool>" + xml_escape(kPdfProducer) + "</xmp:CreatorTool>\n";
  p += "   <xmp:CreateDate>" + date + "</xmp:CreateDate>\n";
  p += "   <xmp:ModifyDate>" + date + "</xmp:ModifyDate>\n";
  if (!title.empty()) {
    p += "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + title +
         "</rdf:li></rdf:Alt></dc:title>\n";
  }
  p += "   <dc:creator><rdf:Seq><rdf:li>" + author + "</rdf:li></rdf:Seq></dc:creator>\n";
  p += "  </rdf:Description>\n";
  p += " </rdf:RDF>\n";
  p += "</x:xmpmeta>\n";
  p += "<?xpacket end=\"w\"?>";
  return p;
}

// Must run before write(). The Info dictionary is replaced as a whole, so no entry from an earlier
// one stays.
void apply_pdf_metadata(PdfDocument& doc, const PdfMeta& meta) {
  QPDF& pdf = doc.qpdf();
  std::string title = meta.title ? trim_text(*meta.title) : std::string();
  std::string author = meta.author ? trim_text(*meta.author) : std::string();

  auto info = QPDFObjectHandle::newDictionary();
  if (!title.empty()) info.replaceKey("/Title", encode_pdf_text(title));
  info.replaceKey("/Author", encode_pdf_text(author));
  info.replaceKey("/Producer", encode_pdf_text(kPdfProducer));
  // The date arrives in PDF form already and is stored as it is; creation and modification get the
  // same value.
  info.replaceKey("/CreationDate", QPDFObjectHandle::newString(meta.date_pdf));
  info.replaceKey("/ModDate", QPDFObjectHandle::newString(meta.date_pdf));
  pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));

  auto packet = pdf.newStream(xmp_packet(meta));
  packet.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  packet.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));

  auto root = pdf.getTrailer().getKey("/Root");
  // The handle refers to the catalog object itself, so the change shows in the document without
  // storing the root again.
  if (root.isIndirect() && root.isDictionary()) root.replaceKey("/Metadata", packet);
}

}  // namespace qrl
