#pragma once
// The document information dictionary and the XMP packet of an exported PDF.
#include <string>
#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf_args.h"
#include "pdf_document.h"

namespace qrl {

// The program's name as it appears in `Producer` and xmp:CreatorTool.
inline constexpr std::string_view kPdfProducer = "Quorlin Writer";

// A PDF text string: the bytes themselves when all are ASCII, otherwise FE FF and UTF-16BE.
QPDFObjectHandle encode_pdf_text(std::string_view utf8);

// The bytes `encode_pdf_text` stores for a text.
std::string pdf_text_bytes(std::string_view utf8);

// Escapes &, < and > for the XMP packet and drops the characters XML 1.0 does not allow (control
// characters but tab, line feed and carriage return; U+FFFE, U+FFFF); quotes stay as they are.
std::string xml_escape(std::string_view text);

// Removes surrounding Unicode white space (U+3000 included, common in Japanese titles).
std::string trim_text(std::string_view text);

// The uncompressed XMP packet for the metadata, line by line.
std::string xmp_packet(const PdfMeta& meta);

// Adds the information dictionary and the XMP stream and points the trailer and the catalog at
// them. Never fails: without a catalog dictionary the packet is simply not referenced from it.
void apply_pdf_metadata(PdfDocument& doc, const PdfMeta& meta);

}  // namespace qrl
