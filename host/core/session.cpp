/*
 * Registers the page's session commands, which reach the host and the pending files by reference,
 * so both must outlive the registry.
 */
#include "core/session.h"

namespace qrl {
using nlohmann::json;

namespace {
// A plain bool without a lock: reads and writes must stay on one thread.
bool g_vertical_ime = false;
}  // namespace

void add_session_commands(CommandRegistry& registry, HostContext& host, PendingOpen& pending) {
  registry.add("quit_app", [&host](const Args&, const Call&) -> Answer {
    // The exit is requested before the answer is returned, so the reply goes out after this call.
    host.request_exit(0);
    return json(nullptr);
  });
  registry.add("frontend_ready", [&pending](const Args&, const Call&) -> Answer { return json(pending.frontend_ready()); });
  registry.add("set_vertical_ime", [](const Args& args, const Call&) -> Answer {
    const auto vertical = args.boolean("vertical");
    if (!vertical) return Error{vertical.error()};
    g_vertical_ime = vertical.value();
    return json(nullptr);
  });
  registry.add("has_package_identity", [](const Args&, const Call&) -> Answer { return json(false); });
  registry.add("open_devtools", [](const Args&, const Call&) -> Answer { return json(nullptr); });
}

bool vertical_ime() { return g_vertical_ime; }

}  // namespace qrl
