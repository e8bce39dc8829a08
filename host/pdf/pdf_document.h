#pragma once
// A PDF being assembled with qpdf, together with the inputs it still reads stream data from.
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>

#include "base/result.h"

namespace qrl {

// Owns the output document and every source document and byte buffer that its copied pages
// refer to: qpdf copies foreign stream data lazily, so the sources must outlive `write()`.
class PdfDocument {
 public:
  PdfDocument();
  PdfDocument(PdfDocument&&) noexcept = default;
  PdfDocument& operator=(PdfDocument&&) noexcept = default;
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  QPDF& qpdf() { return *out_; }

  // Loads a source from bytes kept alive by this document; the error is qpdf's text.
  Result<QPDF*> load_source(std::shared_ptr<const std::string> bytes);

  // Serialises as PDF 1.5 with Flate-compressed streams and a deterministic file ID.
  Result<std::string> write();

 private:
  std::vector<std::shared_ptr<const std::string>> buffers_;
  std::vector<std::unique_ptr<QPDF>> sources_;
  std::unique_ptr<QPDF> out_;
};

}  // namespace qrl
