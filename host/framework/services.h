#pragma once
// Platform commands the page reaches as "plugin:SERVICE|COMMAND", each one registry entry. Which of them a
// window's page may call is the configuration's permissions.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/registry.h"
#include "framework/framework.h"

namespace qrl::fw {

// window: inner_size, outer_size, inner_position, outer_position, scale_factor, is_visible, title,
// set_title {value}, close (asks the page's close guard), destroy. Each acts on the calling window.
void add_window_service(CommandRegistry& registry, App& app);
// os: platform, os_type, family, arch, version, exe_extension, locale.
void add_os_service(CommandRegistry& registry);
// app: version, name, identifier, from the configuration.
void add_app_service(CommandRegistry& registry, App& app);
// clipboard-manager: read_text, answered when the clipboard has answered.
void add_clipboard_service(CommandRegistry& registry);

// Decodes UTF-8 with U+FFFD for invalid bytes and drops one leading byte-order mark.
std::string decode_text_lossy(const std::string& bytes);

// Allows the application's own folders (data, configuration and cache, each named `identifier`).
void allow_app_folders(PathScope& scope, const std::string& identifier);

// fs: read_text_file {path}, for paths the writer's scope allows, on the file thread.
void add_fs_service(CommandRegistry& registry, FileAccess& access);

}  // namespace qrl::fw
