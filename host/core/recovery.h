#pragma once
// The recovery area: one record of unsaved work, "recovery.json" in the application's data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "core/files.h"
#include "core/host_context.h"
#include "core/registry.h"

namespace qrl {

// `data_dir` joined with "recovery.json".
std::filesystem::path recovery_path(const std::filesystem::path& data_dir);

// Creates `data_dir` with its parents, then writes "recovery.json".
Status recovery_write(const std::filesystem::path& data_dir, std::string_view content);

// The text of "recovery.json", or nullopt when there is none.
Result<std::optional<std::string>> recovery_read(const std::filesystem::path& data_dir);

// Removes "recovery.json"; a missing file is no failure.
Status recovery_clear(const std::filesystem::path& data_dir);

// The project path of a recovery record's text ({"path": …}), in the system's form; nullopt when
// it names none.
std::optional<std::string> recovery_record_path(std::string_view record);

// recovery_write, recovery_read, recovery_clear, in the data folder `host` names at each call, run
// on the file thread. The project named by the record the previous run left joins the writer's scope:
// restoring it saves back there. A record written during this run is the page's word and adds nothing.
void add_recovery_commands(CommandRegistry& registry, HostContext& host, FileAccess& access);

}  // namespace qrl
