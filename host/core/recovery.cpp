/*
 * Keeps one record of unsaved work on disk and offers it to the page as commands. Each command
 * asks the host for the data folder on the calling thread, then posts the file work to
 * access.worker, and the posted task sends the reply. Registration also reads the record already
 * on disk once and allows the project path it names in access.scope.
 */
#include "core/recovery.h"

#include <unistd.h>

#include <cerrno>

#include "base/fs_util.h"
#include "base/json_text.h"
#include "base/page_path.h"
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
  // ENOENT means a missing folder as well as a missing file. Other failures, such as text that is
  // not UTF-8, stay errors so that they are not taken for "no record".
  if (err == ENOENT) return std::optional<std::string>();
  return Error{text.error()};
}

Status recovery_clear(const fs::path& data_dir) {
  if (::unlink(recovery_path(data_dir).c_str()) != 0 && errno != ENOENT) return Error{os_error_text(errno)};
  return ok_status();
}

std::optional<std::string> recovery_record_path(std::string_view record) {
  if (!json_depth_within(record)) return std::nullopt;
  // With exceptions off, broken JSON gives a discarded value, which the is_object() test turns
  // down together with arrays and plain values.
  const json value = json::parse(record, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  const auto it = value.find("path");
  if (it == value.end() || !it->is_string()) return std::nullopt;
  auto path = path_from_page(it->get_ref<const std::string&>());
  if (!path) return std::nullopt;
  return path.value();
}

void add_recovery_commands(CommandRegistry& registry, HostContext& host, FileAccess& access) {
  if (auto dir = host.app_local_data_dir()) {
    // An unreadable record is passed over here, so it cannot stop registration; the recovery_read
    // command still reports the error when the page asks.
    if (auto record = recovery_read(dir.value()); record && record.value()) {
      if (auto path = recovery_record_path(*record.value())) access.scope.allow_file(*path);
    }
  }
  // The data folder is asked for on the calling thread; the file work runs on the file thread.
  const auto later = [&host, &access](std::function<Answer(const fs::path&)> work) {
    // host and access are held by reference and must outlive the registry. The posted task owns
    // its copies of the folder and the work.
    return [&host, &access, work = std::move(work)](const Args&, const Call&, Reply reply) {
      auto dir = host.app_local_data_dir();
      if (!dir) return reply(Error{dir.error()});
      access.worker.post([dir = dir.value(), work, reply = std::move(reply)] { reply(work(dir)); });
    };
  };
  // Not built with later(): the content has to be decoded while args is still alive, then moved
  // into the task.
  registry.add_later("recovery_write", [&host, &access](const Args& args, const Call& call, Reply reply) {
    auto content = args.text("content");
    if (!content) return reply(Error{content.error()});
    auto dir = host.app_local_data_dir();
    if (!dir) return reply(Error{dir.error()});
    access.worker.post([dir = dir.value(), content = std::move(content.value()), reply = std::move(reply)] {
      const auto written = recovery_write(dir, content);
      if (!written) return reply(Error{written.error()});
      reply(json(nullptr));
    });
    (void)call;
  });
  registry.add_later("recovery_read", later([](const fs::path& dir) -> Answer {
    auto text = recovery_read(dir);
    if (!text) return Error{text.error()};
    if (!text.value()) return json(nullptr);
    return json(std::move(*text.value()));
  }));
  registry.add_later("recovery_clear", later([](const fs::path& dir) -> Answer {
    const auto cleared = recovery_clear(dir);
    if (!cleared) return Error{cleared.error()};
    return json(nullptr);
  }));
}

}  // namespace qrl
