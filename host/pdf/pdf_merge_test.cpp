/*
 * Merges small generated documents and inspects the written result rather than the in-memory one,
 * since compression and the dropping of unreferenced objects happen on writing. The tests cover
 * page order and tree shape, outlines, shared font files, cropping, and the error for each kind of
 * unusable input.
 */
#include "pdf_merge.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf_test_util.h"

namespace qrl {
namespace {

using testing::make_page_pdf;
using testing::PageSpec;

// Writes the merged document and reads it back, as a reader of the file would see it.
struct Written {
  // Declared before the reader so that it is destroyed after it: qpdf keeps reading from these
  // bytes while the document is in use.
  std::string bytes;
  std::unique_ptr<QPDF> pdf = std::make_unique<QPDF>();
  explicit Written(PdfDocument& doc) {
    auto out = doc.write();
    EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error());
    bytes = out.ok() ? out.value() : "";
    pdf->processMemoryFile("merged", bytes.data(), bytes.size());
  }
  std::vector<QPDFPageObjectHelper> pages() { return QPDFPageDocumentHelper(*pdf).getAllPages(); }
};

// Takes the right edge of the MediaBox, which equals the width only when the left edge is 0.
double page_width(QPDFPageObjectHelper page) {
  return page.getObjectHandle().getKey("/MediaBox").getArrayItem(2).getNumericValue();
}

// The widths 100, 200 and 300 mark the inputs, so a page's width tells which document it came
// from.
TEST(MergePdfs, KeepsInputOrderUnderOnePageTree) {
  auto merged = merge_pdfs({make_page_pdf({.width = 100}), make_page_pdf({.width = 200}),
                            make_page_pdf({.width = 300})});
  ASSERT_TRUE(merged.ok()) << merged.error();
  Written out(merged.value());
  EXPECT_EQ(out.pdf->getPDFVersion(), "1.5");

  auto root = out.pdf->getRoot().getKey("/Pages");
  EXPECT_EQ(root.getKey("/Count").getIntValue(), 3);
  auto kids = root.getKey("/Kids");
  ASSERT_EQ(kids.getArrayNItems(), 3);
  auto pages = out.pages();
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(page_width(pages[i]), 100.0 * (i + 1));
    // Comparing object ids shows that the tree is flat: each kid of the root is the page itself,
    // with no node between them, and its parent link points back to that root.
    EXPECT_EQ(kids.getArrayItem(static_cast<int>(i)).getObjGen(), pages[i].getObjectHandle().getObjGen());
    EXPECT_EQ(pages[i].getObjectHandle().getKey("/Parent").getObjGen(), root.getObjGen());
  }
}

TEST(MergePdfs, OnePageDocumentHasCountOne) {
  auto merged = merge_pdfs({make_page_pdf({})});
  ASSERT_TRUE(merged.ok()) << merged.error();
  Written out(merged.value());
  EXPECT_EQ(out.pdf->getRoot().getKey("/Pages").getKey("/Count").getIntValue(), 1);
  EXPECT_EQ(out.pages().size(), 1u);
}

TEST(MergePdfs, DropsOutlines) {
  auto merged = merge_pdfs({make_page_pdf({.outline = true}), make_page_pdf({.outline = true})});
  ASSERT_TRUE(merged.ok()) << merged.error();
  Written out(merged.value());
  EXPECT_FALSE(out.pdf->getRoot().hasKey("/Outlines"));
  for (auto& obj : out.pdf->getAllObjects()) {
    // Streams are not dictionaries to qpdf, so they are passed over; outline nodes are plain
    // dictionaries.
    if (!obj.isDictionary()) continue;
    EXPECT_FALSE(obj.getKey("/Type").isNameAndEquals("/Outlines"));
    // Outline items need not carry a /Type, so they are recognised by having both a title and a
    // destination.
    EXPECT_FALSE(obj.hasKey("/Title") && obj.hasKey("/Dest")) << "an outline item survived";
  }
  EXPECT_EQ(out.pages().size(), 2u);
}

TEST(MergePdfs, CompressesStreamsAndKeepsTheirContent) {
  auto merged = merge_pdfs({make_page_pdf({.text = "first"}), make_page_pdf({.text = "second"})});
  ASSERT_TRUE(merged.ok()) << merged.error();
  Written out(merged.value());
  auto pages = out.pages();
  ASSERT_EQ(pages.size(), 2u);
  const char* texts[] = {"(first)", "(second)"};
  for (size_t i = 0; i < 2; ++i) {
    auto contents = pages[i].getObjectHandle().getKey("/Contents");
    EXPECT_TRUE(contents.getDict().getKey("/Filter").isNameAndEquals("/FlateDecode"));
    // getStreamData() undoes the Flate filter, so the text can be searched for as it was before
    // compression.
    auto data = contents.getStreamData();
    std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    EXPECT_NE(text.find(texts[i]), std::string::npos) << text;
  }
  // Plain content text appears nowhere in the file once compressed.
  EXPECT_EQ(out.bytes.find("(second) Tj"), std::string::npos);
}

// The inputs carry fonts a, a, b, a. Pages 0, 1 and 3 must therefore point at one stream and page
// 2 at another.
TEST(MergePdfs, StoresIdenticalFontFilesOnce) {
  // Both fonts have the same size and differ only in their bytes, so size alone cannot tell them
  // apart.
  std::string font_a(20000, 'a');
  std::string font_b(20000, 'b');
  auto merged = merge_pdfs({make_page_pdf({.font_file = font_a}), make_page_pdf({.font_file = font_a}),
                            make_page_pdf({.font_file = font_b}), make_page_pdf({.font_file = font_a})});
  ASSERT_TRUE(merged.ok()) << merged.error();
  Written out(merged.value());
  std::vector<QPDFObjGen> files;
  for (auto& page : out.pages()) {
    auto font = page.getObjectHandle().getKey("/Resources").getKey("/Font").getKey("/F1");
    files.push_back(font.getKey("/FontDescriptor").getKey("/FontFile2").getObjGen());
  }
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0], files[3]);
  EXPECT_NE(files[0], files[2]);
  // Two font files of 20 kB compress to little, but the file must not hold four copies.
  auto merged_single = merge_pdfs({make_page_pdf({.font_file = font_a})});
  Written single(merged_single.value());
  // A ratio to a one-page merge is used, so the bound does not depend on how well the font data
  // compresses.
  EXPECT_LT(out.bytes.size(), single.bytes.size() * 3);
}

TEST(MergePages, TakesOnePageAndCropsIt) {
  // The two-page input is itself made by a merge, then written out to bytes. Both sources below
  // share this pointer, so merge_pages() parses it once.
  auto two_pages = std::make_shared<const std::string>([] {
    auto a = make_page_pdf({.width = 100});
    auto b = make_page_pdf({.width = 200});
    auto merged = merge_pdfs({a, b});
    return merged.value().write().value();
  }());
  // The second page is asked for before the first, which shows that output follows the order of
  // the sources and not that of the input document.
  auto merged = merge_pages({{two_pages, 1, PdfBox{0, 10, 150, 110}}, {two_pages, 0, std::nullopt}});
  ASSERT_TRUE(merged.ok()) << merged.error();
  Written out(merged.value());
  auto pages = out.pages();
  ASSERT_EQ(pages.size(), 2u);
  auto box = pages[0].getObjectHandle().getKey("/MediaBox");
  EXPECT_EQ(box.getArrayItem(1).getNumericValue(), 10.0);
  EXPECT_EQ(box.getArrayItem(2).getNumericValue(), 150.0);
  // The page without a crop keeps its width of 100, so the crop of the other page did not spread
  // to it.
  EXPECT_EQ(page_width(pages[1]), 100.0);

  // With two pages, index 2 is the first one out of range, and the message counts from 1.
  auto missing = merge_pages({{two_pages, 2, std::nullopt}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "rendered document has no page 3");
}

// A document whose catalog was altered before writing.
std::string pdf_with_root(const std::function<void(QPDF&)>& alter) {
  QPDF pdf;
  pdf.emptyPDF();
  alter(pdf);
  return testing::write_pdf(pdf);
}

TEST(MergePdfs, Failures) {
  auto no_pages = pdf_with_root([](QPDF& pdf) {
    // The empty dictionary has no /Type, so it does not count as a page tree when types are
    // scanned.
    pdf.getRoot().replaceKey("/Pages", QPDFObjectHandle::newDictionary());
  });
  auto cases = std::vector<std::pair<std::vector<std::string>, std::string>>{
      {{}, "no Pages root"},
      {{no_pages}, "no Pages root"},
  };
  for (auto& [inputs, expected] : cases) {
    auto merged = merge_pdfs(inputs);
    ASSERT_FALSE(merged.ok());
    EXPECT_EQ(merged.error(), expected);
  }
}

TEST(MergePdfs, NoCatalog) {
  // The trailer's root is the page tree itself: there are pages but no catalog.
  std::string bytes =
      "%PDF-1.4\n"
      "1 0 obj << /Type /Pages /Kids [2 0 R] /Count 1 >> endobj\n"
      "2 0 obj << /Type /Page /Parent 1 0 R /MediaBox [0 0 10 10] >> endobj\n"
      "trailer << /Root 1 0 R >>\n%%EOF\n";
  // The text has no cross-reference table, so qpdf has to rebuild one by searching for objects.
  // The root has no /Pages entry and adds no pages, yet its own /Type counts as a page tree, which
  // leaves the catalog as the missing part.
  auto merged = merge_pdfs({bytes});
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error(), "no Catalog");
}

// One unreadable input fails the whole merge although the first is valid. The word "sheet" is the
// name load_source() gives to qpdf, so finding it shows that the library's text came through.
TEST(MergePdfs, RefusesNonPdfInputWithTheLibraryText) {
  auto merged = merge_pdfs({make_page_pdf({}), std::string("this is not a PDF")});
  ASSERT_FALSE(merged.ok());
  EXPECT_FALSE(merged.error().empty());
  EXPECT_NE(merged.error().find("sheet"), std::string::npos) << merged.error();
}

}  // namespace
}  // namespace qrl
