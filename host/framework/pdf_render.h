#pragma once
// A window's page to PDF through WebKitGTK's print operation. WebKitGTK has no call that renders one
// rectangle of a page to PDF; printing the whole page on paper of the sheet size, one sheet per
// printed page, is the way there (the caller crops each page to its sheet).
#include <chrono>
#include <string>

#include "framework/framework.h"
#include "base/result.h"

namespace qrl::fw {

struct PrintToPdf {
  // Paper size in millimetres; the margins are zero.
  double paper_width_mm = 0;
  double paper_height_mm = 0;
  std::chrono::milliseconds timeout{120'000};
  // A print-only style sheet added to the view before its first print (the product's sheet rules).
  std::string style_sheet;
};

// Prints the page of the window to a PDF document and answers its bytes. Blocks the calling
// thread, which must not be the main thread: the printing runs there. A job that does not finish
// within the time limit ends with an error; its late result is thrown away.
Result<std::string> print_page_to_pdf(App& app, const std::string& window_label, const PrintToPdf& job);

}  // namespace qrl::fw
