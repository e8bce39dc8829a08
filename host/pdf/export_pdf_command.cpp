/*
 * Answers the bridge command on a detached thread: it decodes the arguments, checks the path
 * against the scope, runs the export and replies with null or an error. The export gets its pages
 * from print_sheets through a callback, which plans the paper, prints the window's page and
 * returns one page source per sheet.
 */
#include "pdf/export_pdf_command.h"

#include <thread>

#include <qpdf/QPDF.hh>

#include "pdf_export.h"
#include "framework/pdf_render.h"
#include "sheet_layout.h"

namespace qrl {
namespace {

// QPDF reports damaged input by throwing; an exception leaving the worker thread would end the
// program, so it becomes an Error here.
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

Result<std::vector<PageSource>> print_sheets(fw::App& app, const std::string& window, const std::string& style,
                                             const ExportPdfArgs& args) {
  auto plan = plan_sheet_print(args.rects, args.sheet);
  if (!plan) return Error{plan.error()};
  fw::PrintToPdf job;
  job.paper_width_mm = plan.value().paper_width_mm;
  job.paper_height_mm = plan.value().paper_height_mm;
  job.style_sheet = style;
  // About 1 s for 80 sheets here; the limit only ends a job that hangs.
  job.timeout = std::chrono::seconds(60 + args.rects.size());
  auto printed = fw::print_page_to_pdf(app, window, job);
  if (!printed) return Error{printed.error()};
  auto pages = count_pages(printed.value());
  if (!pages) return Error{pages.error()};
  // Sources are paired with pages by index below, so one page too many or too few would put sheets
  // on the wrong boxes.
  if (pages.value() != args.rects.size()) {
    return Error{"printing gave " + std::to_string(pages.value()) + " pages for " +
                 std::to_string(args.rects.size()) + " sheets"};
  }
  // The sources share one buffer, which lives as long as the last of them.
  auto pdf = std::make_shared<const std::string>(std::move(printed.value()));
  std::vector<PageSource> sources;
  for (size_t i = 0; i < args.rects.size(); ++i) {
    sources.push_back({pdf, static_cast<int>(i), plan.value().boxes[i]});
  }
  return sources;
}

}  // namespace

void add_export_pdf_command(CommandRegistry& registry, fw::App& app, std::string print_style, const PathScope& scope) {
  registry.add_later("export_pdf", [&app, &scope, print_style](const Args&, const Call& call, Reply reply) {
    // The thread may outlast this handler, so window, arguments and style are copied and the reply
    // is moved in. The application and the scope are held by reference and must outlive the
    // thread.
    std::thread([&app, &scope, print_style, window = call.window, args = call.args, reply = std::move(reply)] {
      auto decoded = decode_export_pdf_args(args);
      if (!decoded) return reply(Error{decoded.error()});
      // The page's text of the path, back to the system's bytes; then it must be the writer's choice.
      auto path = Args(args, "export_pdf").path("path");
      if (!path) return reply(Error{path.error()});
      if (!scope.allows(path.value())) return reply(not_chosen(decoded.value().path));
      decoded.value().path = std::move(path.value());
      auto status = run_pdf_export(decoded.value(), [&](const ExportPdfArgs& a) {
        return print_sheets(app, window, print_style, a);
      });
      if (status) {
        reply(nlohmann::json(nullptr));
      } else {
        reply(Error{status.error()});
      }
    }).detach();
  });
}

}  // namespace qrl
