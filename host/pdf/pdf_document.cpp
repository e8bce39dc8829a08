/*
 * Wraps qpdf for building one output file in memory from several inputs. Exceptions thrown while
 * loading or writing are turned into error results.
 */
#include "pdf_document.h"

#include <exception>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFWriter.hh>

namespace qrl {

// emptyPDF() supplies the catalog and empty page tree that pages are later added to.
PdfDocument::PdfDocument() : out_(std::make_unique<QPDF>()) {
  out_->setSuppressWarnings(true);
  out_->emptyPDF();
}

Result<QPDF*> PdfDocument::load_source(std::shared_ptr<const std::string> bytes) {
  auto source = std::make_unique<QPDF>();
  source->setSuppressWarnings(true);
  try {
    // qpdf reads from this memory without copying it, hence the stored buffer below; "sheet" is
    // the name its error texts show.
    source->processMemoryFile("sheet", bytes->data(), bytes->size());
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
  // Reached only after a successful load, so a refused input leaves nothing behind.
  buffers_.push_back(std::move(bytes));
  sources_.push_back(std::move(source));
  return sources_.back().get();
}

Result<std::string> PdfDocument::write() {
  try {
    QPDFWriter writer(*out_);
    writer.setOutputMemory();
    writer.setMinimumPDFVersion("1.5");
    writer.setCompressStreams(true);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setDeterministicID(true);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
}

}  // namespace qrl
