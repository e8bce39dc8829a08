/*
 * Registers the page's file commands and holds the file functions they call. Arguments are decoded
 * before anything is queued, and an error there is answered at once; then in_scope posts the job,
 * and the file thread checks the scope, does the work and answers. Because one worker takes the
 * jobs in call order, a read sent after a write of the same file sees that write. Whole files are
 * read into memory and written through write_file_atomic.
 */
#include "core/files.h"

#include "base/fs_util.h"
#include "base/utf8.h"

namespace qrl {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

Answer done(const Status& status) {
  if (!status) return Error{status.error()};
  return json(nullptr);
}

// Runs `work` on the file thread once the path is known to be the writer's; answers from there.
void in_scope(FileAccess& access, std::string page_path, std::string path, Reply reply,
              std::function<Answer(const std::string&)> work) {
  // The job owns its strings, reply and work, since it may run after the caller has returned;
  // access is held by reference and must still exist when the job runs.
  access.worker.post([&access, page_path = std::move(page_path), path = std::move(path), reply = std::move(reply),
                      work = std::move(work)] {
    // Checked on the file thread right before the work. The refusal quotes page_path, the form the
    // page sent, while the check and the work use the decoded path.
    if (!access.scope.allows(path)) return reply(not_chosen(page_path));
    reply(work(path));
  });
}

// Kept as bytes: the bridge writes them to the page as a list of numbers (base/json_text.h).
Answer bytes_answer(std::vector<uint8_t> bytes) { return json::binary(std::move(bytes)); }

}  // namespace

Result<std::string> read_utf8_file(const fs::path& path, int* os_errno) {
  int err = 0;
  auto data = read_whole_file(path, &err);
  if (os_errno) *os_errno = err;
  if (!data) return data;
  if (!is_valid_utf8(data.value())) {
    // The read itself went through, so 0 tells the caller that the text was at fault, not the
    // system.
    if (os_errno) *os_errno = 0;
    return Error{"stream did not contain valid UTF-8"};
  }
  return data;
}

Status write_file(const fs::path& path, std::string_view content) { return write_file_atomic(path, content); }

Result<std::string> read_dropped_file(const fs::path& path) { return read_utf8_file(path); }

Status write_bytes(const fs::path& path, std::span<const uint8_t> bytes) {
  return write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::vector<uint8_t>> read_file_bytes(const fs::path& path) {
  auto data = read_whole_file(path);
  if (!data) return Error{data.error()};
  const std::string& s = data.value();
  // Converted one by one from char to uint8_t, so FF becomes 255 even where char is signed.
  return std::vector<uint8_t>(s.begin(), s.end());
}

void add_file_commands(CommandRegistry& registry, FileAccess& access) {
  registry.add_later("write_file", [&access](const Args& args, const Call&, Reply reply) {
    auto path = args.path("path");
    if (!path) return reply(Error{path.error()});
    auto content = args.text("content");
    if (!content) return reply(Error{content.error()});
    // text("path") can be unwrapped without a check, because path() has already accepted the same
    // key.
    in_scope(access, args.text("path").value(), std::move(path.value()), std::move(reply),
             [content = std::move(content.value())](const std::string& p) { return done(write_file(p, content)); });
  });
  registry.add_later("read_dropped_file", [&access](const Args& args, const Call&, Reply reply) {
    auto path = args.path("path");
    if (!path) return reply(Error{path.error()});
    in_scope(access, args.text("path").value(), std::move(path.value()), std::move(reply), [](const std::string& p) -> Answer {
      auto text = read_dropped_file(p);
      if (!text) return Error{text.error()};
      return json(std::move(text.value()));
    });
  });
  registry.add_later("write_bytes", [&access](const Args& args, const Call&, Reply reply) {
    auto path = args.path("path");
    if (!path) return reply(Error{path.error()});
    auto bytes = args.bytes("bytes");
    if (!bytes) return reply(Error{bytes.error()});
    in_scope(access, args.text("path").value(), std::move(path.value()), std::move(reply),
             [bytes = std::move(bytes.value())](const std::string& p) { return done(write_bytes(p, bytes)); });
  });
  registry.add_later("read_file_bytes", [&access](const Args& args, const Call&, Reply reply) {
    auto path = args.path("path");
    if (!path) return reply(Error{path.error()});
    in_scope(access, args.text("path").value(), std::move(path.value()), std::move(reply), [](const std::string& p) -> Answer {
      auto bytes = read_file_bytes(p);
      if (!bytes) return Error{bytes.error()};
      return bytes_answer(std::move(bytes.value()));
    });
  });
}

}  // namespace qrl
