#pragma once
// The session area: the page's hand-shake, quitting, and small facts the page asks about.
#include "core/host_context.h"
#include "core/pending_open.h"
#include "core/registry.h"

namespace qrl {

// quit_app, frontend_ready (takes the files queued in `pending`), set_vertical_ime,
// has_package_identity (always false here) and open_devtools (answers and does nothing: only a
// development build's menu sends it).
void add_session_commands(CommandRegistry& registry, HostContext& host, PendingOpen& pending);

// The process-wide flag set by set_vertical_ime (main thread only); false at start.
bool vertical_ime();

}  // namespace qrl
