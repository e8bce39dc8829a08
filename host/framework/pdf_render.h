#pragma once
// A window's page to PDF through WebKitGTK's print operation. WebKitGTK has no call that renders one
// rectangle of a page to PDF; printing the whole page on paper of the sheet size, one sheet per
// printed page, is the way there (the caller crops each page to its sheet).
#include <chrono>
#include <string>

#include "framework.h"
#include "result.h"

namespace qrl::fw {

struct PrintToPdf {
  // Paper size in millimetres; the margins are zero.
  double paper_width_mm = 0;
  double paper_height_mm = 0;
  std::chrono::milliseconds timeout{120'000};
};

// Prints the page of the window to a PDF document and answers its bytes. Blocks the calling
// thread, which must not be the main thread: the printing runs there. A job that does not finish
// within the time limit ends with an error; its late result is thrown away.
Result<std::string> print_page_to_pdf(App& app, const std::string& window_label, const PrintToPdf& job);

// The print-only style sheet added to a view before it prints: no page margins, one page per
// sheet, and a TrueType Japanese font whose embedded glyphs map back to their text.
extern const char* const kSheetPrintStyle;

}  // namespace qrl::fw
