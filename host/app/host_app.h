#pragma once
// The host's start-up: assembles the application from the framework and the command registry, and runs it.
#include <string>
#include <vector>

#include "core/pending_open.h"
#include "framework/framework.h"

namespace quorlin_writer {

// Assembles and runs the application; answers the process exit code.
int run(int argc, char** argv);

// Called once when the main window exists, hidden: places and shows it.
void setup_main_window(qrl::fw::App& app);

// Forwards or queues paths opened from the operating system.
void deliver_open_paths(qrl::fw::App& app, qrl::PendingOpen& pending, const std::vector<std::string>& paths);

}  // namespace quorlin_writer
