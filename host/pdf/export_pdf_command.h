#pragma once
// The command `export_pdf` on the bridge: decodes, prints, merges and writes on a thread of its
// own, and answers when done, so the main thread stays free to print.
#include <string>

#include "core/path_scope.h"
#include "core/registry.h"
#include "framework/framework.h"

namespace qrl {

// Registers `export_pdf`, an entry that answers later. It prints the calling window's page with
// `print_style` added for printing, to a path the writer chose (`scope`, which outlives the registry).
void add_export_pdf_command(CommandRegistry& registry, fw::App& app, std::string print_style, const PathScope& scope);

}  // namespace qrl
