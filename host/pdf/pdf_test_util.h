/*
 * Builds input PDFs for the tests in memory: make_page_pdf turns a PageSpec into a document with
 * one page, one font, a line of text and an information dictionary, and write_pdf serialises it.
 * Tests can also pass write_pdf a document they built themselves. Equal input gives equal bytes,
 * because the file ID is derived from the content.
 */
#pragma once
// Small one-page PDFs made with qpdf for the tests.
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/Buffer.hh>

namespace qrl::testing {

struct PageSpec {
  double width = 500;
  double height = 700;
  std::string text = "sheet";
  std::string font_file;  // embedded as FontFile2 when not empty
  bool outline = false;    // adds an outline tree pointing at the page
};

inline std::string write_pdf(QPDF& pdf) {
  QPDFWriter w(pdf);
  w.setOutputMemory();
  // Uncompressed streams keep the page content readable in the bytes and show whether a later step
  // compresses it.
  w.setCompressStreams(false);
  w.setDeterministicID(true);
  w.write();
  auto b = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

inline std::string make_page_pdf(const PageSpec& spec) {
  QPDF pdf;
  pdf.emptyPDF();
  auto font = QPDFObjectHandle::parse("<< /Type /Font /Subtype /TrueType /BaseFont /Sample >>");
  if (!spec.font_file.empty()) {
    auto file = pdf.newStream(spec.font_file);
    auto descriptor = QPDFObjectHandle::parse("<< /Type /FontDescriptor /FontName /Sample >>");
    descriptor.replaceKey("/FontFile2", file);
    font.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
  }
  auto resources = QPDFObjectHandle::newDictionary();
  auto fonts = QPDFObjectHandle::newDictionary();
  fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
  resources.replaceKey("/Font", fonts);
  // The text goes into a PDF literal string unescaped, so it must not hold backslashes or
  // unbalanced parentheses.
  auto content = pdf.newStream("BT /F1 12 Tf 10 10 Td (" + spec.text + ") Tj ET\n");
  auto page = QPDFObjectHandle::parse("<< /Type /Page >>");
  page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 " + std::to_string(spec.width) + " " +
                                                       std::to_string(spec.height) + "]"));
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", content);
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  if (spec.outline) {
    auto page_ref = QPDFPageDocumentHelper(pdf).getAllPages().front().getObjectHandle();
    // The tree and its item are indirect because they point at each other. With one item, /First
    // and /Last are the same object and /Count is 1.
    auto outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 1 >>"));
    auto item = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Scene 1) >>"));
    item.replaceKey("/Parent", outlines);
    auto dest = QPDFObjectHandle::newArray();
    dest.appendItem(page_ref);
    dest.appendItem(QPDFObjectHandle::newName("/Fit"));
    item.replaceKey("/Dest", dest);
    outlines.replaceKey("/First", item);
    outlines.replaceKey("/Last", item);
    pdf.getRoot().replaceKey("/Outlines", outlines);
  }
  // A producer of its own lets a test tell whether the source's value was carried into an output.
  auto info = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Producer (Renderer) >>"));
  pdf.getTrailer().replaceKey("/Info", info);
  return write_pdf(pdf);
}

}  // namespace qrl::testing
