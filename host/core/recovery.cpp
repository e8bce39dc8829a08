#include "core/recovery.h"

#include <unistd.h>

#include <cerrno>

#include "base/fs_util.h"
#include "core/files.h"

namespace qrl {
namespace fs = std::filesystem;
using nlohmann::json;

fs::path recovery_path(const fs::path& data_dir) { return data_dir / "recovery.json"; }

Status recovery_write(const fs::path& data_dir, std::string_view content) {
  auto made = create_dir_all(data_dir);
  if (!made) return made;
  return write_file_atomic(recovery_path(data_dir), content);
}

Result<std::optional<std::string>> recovery_read(const fs::path& data_dir) {
  int err = 0;
  auto text = read_utf8_file(recovery_path(data_dir), &err);
  if (text) return std::optional<std::string>(std::move(text.value()));
  if (err == ENOENT) return std::optional<std::string>();
  return Error{text.error()};
}

Status recovery_clear(const fs::path& data_dir) {
  if (::unlink(recovery_path(data_dir).c_str()) != 0 && errno != ENOENT) return Error{os_error_text(errno)};
  return ok_status();
}

void add_recovery_commands(CommandRegistry& registry, HostContext& host) {
  registry.add("recovery_write", [&host](const Args& args, const Call&) -> Answer {
    const auto content = args.text("content");
    if (!content) return Error{content.error()};
    const auto dir = host.app_local_data_dir();
    if (!dir) return Error{dir.error()};
    const auto written = recovery_write(dir.value(), content.value());
    if (!written) return Error{written.error()};
    return json(nullptr);
  });
  registry.add("recovery_read", [&host](const Args&, const Call&) -> Answer {
    const auto dir = host.app_local_data_dir();
    if (!dir) return Error{dir.error()};
    auto text = recovery_read(dir.value());
    if (!text) return Error{text.error()};
    if (!text.value()) return json(nullptr);
    return json(std::move(*text.value()));
  });
  registry.add("recovery_clear", [&host](const Args&, const Call&) -> Answer {
    const auto dir = host.app_local_data_dir();
    if (!dir) return Error{dir.error()};
    const auto cleared = recovery_clear(dir.value());
    if (!cleared) return Error{cleared.error()};
    return json(nullptr);
  });
}

}  // namespace qrl
