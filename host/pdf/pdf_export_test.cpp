#include "pdf_export.h"

#include <gtest/gtest.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include "pdf_test_util.h"
#include "base/test_temp_dir.h"

namespace qrl {
namespace {

using testing::listing;
using testing::slurp;
using testing::spit;
using testing::TempDir;

// Stacks the sheets down one column: each top is the index times the sheet height, so the third
// starts at 1942.678. Zero sheets gives an empty list, which the export must refuse.
ExportPdfArgs args_for(const std::filesystem::path& path, size_t sheets) {
  ExportPdfArgs args;
  args.path = path.string();
  for (size_t i = 0; i < sheets; ++i) args.rects.push_back({0, 971.339 * i, 687.874, 971.339});
  args.sheet = std::array<double, 2>{182, 257};
  args.meta = {"題名", "作者", "2026-12-17T09:05:00+09:00", "D:20261217090500+09'00'"};
  return args;
}

// One rendered page per rectangle, each a document of its own, as a per-sheet renderer gives them.
Result<std::vector<PageSource>> render_each(const ExportPdfArgs& args) {
  std::vector<PageSource> pages;
  for (size_t i = 0; i < args.rects.size(); ++i) {
    // The index goes into the text, so the pages are not identical to each other.
    auto pdf = testing::make_page_pdf({.width = 515.9, .height = 728.5, .text = "sheet " + std::to_string(i)});
    pages.push_back({std::make_shared<const std::string>(pdf), std::nullopt, std::nullopt});
  }
  return pages;
}

TEST(RunPdfExport, WritesOnePagePerSheetWithMetadata) {
  TempDir dir;
  auto path = dir / "out.pdf";
  // An existing file makes this a test of replacement as well as of writing.
  spit(path, "old content");
  ASSERT_TRUE(run_pdf_export(args_for(path, 3), render_each).ok());

  std::string bytes = slurp(path);
  EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.5");
  QPDF pdf;
  pdf.processMemoryFile("out", bytes.data(), bytes.size());
  EXPECT_EQ(QPDFPageDocumentHelper(pdf).getAllPages().size(), 3u);
  EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "題名");
  EXPECT_TRUE(pdf.getRoot().getKey("/Metadata").isStream());
  // The listing must hold the target alone, so a temporary file left by the write would fail here.
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"out.pdf"});
}

TEST(RunPdfExport, FailuresWriteNothing) {
  TempDir dir;
  auto path = dir / "out.pdf";
  spit(path, "old content");
  int renders = 0;
  // The counter is captured by reference, so it still counts when this lambda is copied into a
  // SheetRenderer.
  auto counting = [&renders](const ExportPdfArgs& args) {
    ++renders;
    return render_each(args);
  };
  auto failing = [](const ExportPdfArgs&) -> Result<std::vector<PageSource>> { return Error{"print failed"}; };
  // For two sheets this gives one page source, which trips the count check before any merging.
  auto short_by_one = [](const ExportPdfArgs& args) {
    auto pages = render_each(args);
    pages.value().pop_back();
    return pages;
  };
  // One source for one sheet passes the count check, so the failure comes from loading the bytes
  // in the merge.
  auto garbage = [](const ExportPdfArgs&) -> Result<std::vector<PageSource>> {
    return std::vector<PageSource>{{std::make_shared<const std::string>("not a pdf"), std::nullopt, std::nullopt}};
  };

  struct Case {
    ExportPdfArgs args;
    SheetRenderer render;
    std::string error;  // empty: any text
  };
  std::vector<Case> cases = {
      {args_for(path, 0), counting, "no pages to export"},
      {args_for(path, 2), failing, "print failed"},
      {args_for(path, 2), short_by_one, "rendered 1 pages for 2 sheets"},
      {args_for(path, 1), garbage, ""},
  };
  for (auto& c : cases) {
    auto status = run_pdf_export(c.args, c.render);
    ASSERT_FALSE(status.ok());
    // The garbage case leaves its text open because the message comes from qpdf.
    if (!c.error.empty()) EXPECT_EQ(status.error(), c.error);
    EXPECT_EQ(slurp(path), "old content");
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"out.pdf"});
  }
  // Only the case with no sheets uses the counting renderer, so zero proves that the empty check
  // comes before rendering.
  EXPECT_EQ(renders, 0) << "an export without sheets must not render";
}

// The parent directory does not exist. The empty listing at the end shows that the export does not
// create it.
TEST(RunPdfExport, UnwritablePathAnswersTheSystemMessage) {
  TempDir dir;
  auto status = run_pdf_export(args_for(dir / "missing" / "out.pdf", 1), render_each);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(listing(dir.path()).empty());
}

}  // namespace
}  // namespace qrl
