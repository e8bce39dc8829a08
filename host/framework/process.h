#pragma once
// The process service (restart, exit) and the opener service (web, mail and telephone addresses to the
// desktop's handlers through GIO, never a shell).
#include <filesystem>
#include <string>

#include "core/registry.h"
#include "framework/framework.h"

namespace qrl::fw {

// The running executable's path, read once at start-up (before an update can replace it).
const std::filesystem::path& executable_path();
void remember_executable_path();

// After the event loop has ended: whether a restart was asked for, and the restart itself, which runs
// the executable now at executable_path() in this process with the same arguments. Returns only on
// failure.
bool restart_requested();
void restart_process(char** argv, const std::string& bus_name);

// process: restart (ends the event loop, then starts the program again), exit {code}.
void add_process_service(CommandRegistry& registry, App& app);

// Only these schemes leave the program: web, mail and telephone addresses.
bool opener_allows(const std::string& url);
// opener: open_url {url}, reveal_item_in_dir {path}.
void add_opener_service(CommandRegistry& registry);

}  // namespace qrl::fw
