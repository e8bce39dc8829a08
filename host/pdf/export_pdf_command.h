#pragma once
// The command `export_pdf` on the bridge: decodes, prints, merges and writes on a thread of its
// own, and answers when done, so the main thread stays free to print.
#include "framework.h"

namespace qrl {

// Takes the call when it is `export_pdf` (answering later through `reply`); false otherwise.
bool start_export_pdf(fw::App& app, const fw::Invocation& call, fw::Reply reply);

}  // namespace qrl
