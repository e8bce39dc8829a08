#include "export_pdf_command.h"

#include <thread>

#include <qpdf/QPDF.hh>

#include "pdf_export.h"
#include "pdf_render.h"
#include "sheet_layout.h"

namespace qrl {
namespace {

Result<size_t> count_pages(const std::string& pdf) {
  try {
    QPDF doc;
    doc.setSuppressWarnings(true);
    doc.processMemoryFile("printed sheets", pdf.data(), pdf.size());
    return doc.getAllPages().size();
  } catch (const std::exception& e) {
    return Error{e.what()};
  }
}

Result<std::vector<PageSource>> print_sheets(fw::App& app, const std::string& window, const ExportPdfArgs& args) {
  auto plan = plan_sheet_print(args.rects, args.sheet);
  if (!plan) return Error{plan.error()};
  fw::PrintToPdf job;
  job.paper_width_mm = plan.value().paper_width_mm;
  job.paper_height_mm = plan.value().paper_height_mm;
  // About 1 s for 80 sheets here; the limit only ends a job that hangs.
  job.timeout = std::chrono::seconds(60 + args.rects.size());
  auto printed = fw::print_page_to_pdf(app, window, job);
  if (!printed) return Error{printed.error()};
  auto pages = count_pages(printed.value());
  if (!pages) return Error{pages.error()};
  if (pages.value() != args.rects.size()) {
    return Error{"printing gave " + std::to_string(pages.value()) + " pages for " +
                 std::to_string(args.rects.size()) + " sheets"};
  }
  auto pdf = std::make_shared<const std::string>(std::move(printed.value()));
  std::vector<PageSource> sources;
  for (size_t i = 0; i < args.rects.size(); ++i) {
    sources.push_back({pdf, static_cast<int>(i), plan.value().boxes[i]});
  }
  return sources;
}

}  // namespace

bool start_export_pdf(fw::App& app, const fw::Invocation& call, fw::Reply reply) {
  if (call.name != "export_pdf") return false;
  std::string window = call.window ? call.window->label() : "main";
  std::thread([&app, window, args = call.args, reply = std::move(reply)] {
    auto decoded = decode_export_pdf_args(args);
    if (!decoded) {
      reply(Error{decoded.error()});
      return;
    }
    auto status = run_pdf_export(decoded.value(), [&](const ExportPdfArgs& a) { return print_sheets(app, window, a); });
    if (status) {
      reply(nlohmann::json(nullptr));
    } else {
      reply(Error{status.error()});
    }
  }).detach();
  return true;
}

}  // namespace qrl
