#pragma once
// The application's own commands: the table the page calls through the bridge.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "pending_open.h"
#include "result.h"

namespace qrl {

// What the running application supplies to commands.
struct CommandContext {
  virtual ~CommandContext() = default;
  virtual Result<std::filesystem::path> app_local_data_dir() = 0;  // $XDG_DATA_HOME/com.quorlin.writer
  virtual void request_exit(int code) = 0;                          // quit_app
  virtual void open_devtools() = 0;                                 // open_devtools
};

// Runs one call to completion. nullopt: the name is not ours (the framework answers
// "Command NAME not found"). Arguments are decoded in the table's order and the first one
// that fails ends the call with its argument error; the command does not run then.
std::optional<Result<nlohmann::json>> dispatch_command(const std::string& name, const nlohmann::json& args,
                                                       CommandContext& ctx, PendingOpen& pending);

// The process-wide flag set by set_vertical_ime (main thread only); false at start.
bool vertical_ime();

}  // namespace qrl
