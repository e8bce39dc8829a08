/*
 * Copies chosen pages from rendered documents into a fresh one, then removes repeated font files.
 * Each distinct input buffer is loaded once and scanned for a page tree and a catalog, and its
 * pages are appended in source order. The missing-structure errors are decided only after all
 * sources are seen. Font sharing runs last, over the finished page list, because it compares fonts
 * across sheets.
 */
#include "pdf_merge.h"

#include <exception>
#include <map>
#include <set>
#include <algorithm>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf_fonts.h"

namespace qrl {
namespace {

// Gathered over all sources together, so one input with a catalog is enough for the whole merge.
struct TypesFound {
  bool pages = false;
  bool catalog = false;
};

// Goes by the /Type entry of every object, reachable from the root or not. has_page_tree() asks
// the other question, whether the root really leads to pages.
TypesFound scan_types(QPDF& pdf) {
  TypesFound found;
  for (auto& obj : pdf.getAllObjects()) {
    auto dict = obj.isStream() ? obj.getDict() : obj;
    if (!dict.isDictionary()) continue;
    auto type = dict.getKey("/Type");
    found.pages = found.pages || type.isNameAndEquals("/Pages");
    found.catalog = found.catalog || type.isNameAndEquals("/Catalog");
  }
  return found;
}

bool has_page_tree(QPDF& pdf) {
  auto root = pdf.getTrailer().getKey("/Root");
  return root.isDictionary() && root.getKey("/Pages").isDictionary();
}

// Writes at most three decimals and trims trailing zeros, so 150 does not become 150.000.
QPDFObjectHandle box_array(const PdfBox& b) {
  auto a = QPDFObjectHandle::newArray();
  for (double v : {b.llx, b.lly, b.urx, b.ury}) a.appendItem(QPDFObjectHandle::newReal(v, 3, true));
  return a;
}

// Points every font descriptor at the first of any byte-identical font files, so a font that
// each sheet's rendering embedded again is written once. The copies become unreferenced and
// the writer leaves them out.
class FontFileSharing final : public FontWalker {
 private:
  // A composite font keeps its descriptor on its descendants, so those are walked first through
  // font(), which also skips the ones already seen.
  void visit_font(QPDFObjectHandle font) override {
    auto descendants = font.getKey("/DescendantFonts");
    if (descendants.isArray()) {
      for (auto& d : descendants.aitems()) this->font(d);
    }
    visit_resources(font.getKey("/Resources"));  // Type 3 glyph procedures
    auto descriptor = font.getKey("/FontDescriptor");
    if (!descriptor.isDictionary()) return;
    for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
      auto file = descriptor.getKey(key);
      if (!file.isStream() || !file.isIndirect()) continue;
      auto shared = canonical(file);
      if (shared.getObjGen() != file.getObjGen()) descriptor.replaceKey(key, shared);
    }
  }

  // Returns the first stream seen with the same content, or records this one as the first. The
  // dictionary and raw length form a cheap key, so bytes are compared only among likely matches.
  QPDFObjectHandle canonical(QPDFObjectHandle stream) {
    auto dict = stream.getDict().shallowCopy();
    // Length may be an indirect reference, which would print differently for equal files. Removing
    // it from a shallow copy leaves the stream's own dictionary intact.
    dict.removeKey("/Length");
    auto raw_length = stream.getDict().getKey("/Length");
    std::string key = dict.unparseResolved() + "#" +
                      (raw_length.isInteger() ? std::to_string(raw_length.getIntValue()) : "?");
    auto& candidates = by_key_[key];
    for (auto& candidate : candidates) {
      if (same_data(candidate, stream)) return candidate;
    }
    candidates.push_back(stream);
    return stream;
  }

  static bool same_data(QPDFObjectHandle a, QPDFObjectHandle b) {
    auto da = a.getRawStreamData();
    auto db = b.getRawStreamData();
    // The size test must come first, because std::equal reads as many bytes from the second buffer
    // as the first one holds.
    return da->getSize() == db->getSize() &&
           std::equal(da->getBuffer(), da->getBuffer() + da->getSize(), db->getBuffer());
  }

  std::map<std::string, std::vector<QPDFObjectHandle>> by_key_;
};

}  // namespace

Result<PdfDocument> merge_pages(const std::vector<PageSource>& sources) {
  // The catalog and page tree come fresh from emptyPDF(); only pages are copied over, so nothing
  // of a source's outline tree is reachable from the result, and the writer leaves it out.
  PdfDocument doc;
  try {
    QPDFPageDocumentHelper out_pages(doc.qpdf());
    // Keyed by buffer address, not content: sources sharing one pointer share one parsed document,
    // while equal bytes held in two buffers are parsed twice.
    std::map<const std::string*, QPDF*> loaded;
    TypesFound found;
    for (const auto& source : sources) {
      QPDF* pdf = nullptr;
      if (auto it = loaded.find(source.pdf.get()); it != loaded.end()) {
        pdf = it->second;
      } else {
        auto result = doc.load_source(source.pdf);
        if (!result) return Error{result.error()};
        pdf = result.value();
        loaded[source.pdf.get()] = pdf;
        auto types = scan_types(*pdf);
        found.pages = found.pages || types.pages;
        found.catalog = found.catalog || types.catalog;
      }
      // Such a source adds no pages, but its types were already counted, so it can still decide
      // which error is given below.
      if (!has_page_tree(*pdf)) continue;
      auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
      std::vector<QPDFPageObjectHelper> chosen;
      if (!source.page) {
        chosen = pages;
      } else if (*source.page >= 0 && static_cast<size_t>(*source.page) < pages.size()) {
        chosen.push_back(pages[*source.page]);
      } else {
        // The index is 0-based and the message 1-based: index 2 in a two-page document is reported
        // as page 3.
        return Error{"rendered document has no page " + std::to_string(*source.page + 1)};
      }
      for (auto& page : chosen) {
        out_pages.addPage(page, false);
        if (source.crop) {
          // Adding a page from another document makes a copy, so the crop is applied to the page
          // now last in the output and the source page stays uncropped.
          auto added = out_pages.getAllPages().back().getObjectHandle();
          added.replaceKey("/MediaBox", box_array(*source.crop));
          // Without their own entries these boxes fall back to the new MediaBox; old values could
          // still describe the area before the crop.
          for (const char* key : {"/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"}) added.removeKey(key);
        }
      }
    }
    // An empty source list ends here too, as nothing was scanned.
    if (!found.pages) return Error{"no Pages root"};
    if (!found.catalog) return Error{"no Catalog"};

    // One walker serves all pages, so its table of font files spans every sheet.
    FontFileSharing sharing;
    for (auto& page : out_pages.getAllPages()) {
      sharing.visit_resources(page.getObjectHandle().getKey("/Resources"));
    }
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
  return doc;
}

Result<PdfDocument> merge_pdfs(std::vector<std::string> inputs) {
  std::vector<PageSource> sources;
  sources.reserve(inputs.size());
  for (auto& bytes : inputs) {
    sources.push_back({std::make_shared<const std::string>(std::move(bytes)), std::nullopt, std::nullopt});
  }
  return merge_pages(sources);
}

}  // namespace qrl
