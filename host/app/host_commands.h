#pragma once
// The whole host surface the page relies on, in one registry: the core areas (files, recovery, session,
// window), the platform services and export_pdf. A new host command is added in its area's file and
// reaches the registry here; a "plugin:" one also needs its name in config/app.json's permissions.
#include <memory>
#include <string>

#include "core/files.h"
#include "core/host_context.h"
#include "core/pending_open.h"
#include "core/registry.h"
#include "framework/framework.h"
#include "framework/services.h"

namespace quorlin_writer {

// What the commands share for the whole run.
struct HostState {
  qrl::PendingOpen pending;
  std::unique_ptr<qrl::HostContext> host;  // set by add_host_commands
  // The writer's files and the file thread; declared last so its thread ends before the rest goes.
  qrl::FileAccess files;
};

// Registers every host command. `state` outlives the registry.
void add_host_commands(qrl::CommandRegistry& registry, qrl::fw::App& app, HostState& state,
                       const std::string& print_style);

}  // namespace quorlin_writer
