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

Answer write_file_cmd(const Args& args, const Call&) {
  const auto path = args.text("path");
  if (!path) return Error{path.error()};
  const auto content = args.text("content");
  if (!content) return Error{content.error()};
  return done(write_file(path.value(), content.value()));
}

Answer read_dropped_file_cmd(const Args& args, const Call&) {
  const auto path = args.text("path");
  if (!path) return Error{path.error()};
  auto text = read_dropped_file(path.value());
  if (!text) return Error{text.error()};
  return json(std::move(text.value()));
}

Answer write_bytes_cmd(const Args& args, const Call&) {
  const auto path = args.text("path");
  if (!path) return Error{path.error()};
  const auto bytes = args.bytes("bytes");
  if (!bytes) return Error{bytes.error()};
  return done(write_bytes(path.value(), bytes.value()));
}

Answer read_file_bytes_cmd(const Args& args, const Call&) {
  const auto path = args.text("path");
  if (!path) return Error{path.error()};
  const auto bytes = read_file_bytes(path.value());
  if (!bytes) return Error{bytes.error()};
  json array = json::array();
  auto& items = array.get_ref<json::array_t&>();
  items.reserve(bytes.value().size());
  for (const uint8_t b : bytes.value()) items.emplace_back(b);
  return array;
}

}  // namespace

Result<std::string> read_utf8_file(const fs::path& path, int* os_errno) {
  int err = 0;
  auto data = read_whole_file(path, &err);
  if (os_errno) *os_errno = err;
  if (!data) return data;
  if (!is_valid_utf8(data.value())) {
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
  return std::vector<uint8_t>(s.begin(), s.end());
}

void add_file_commands(CommandRegistry& registry) {
  registry.add("write_file", write_file_cmd);
  registry.add("read_dropped_file", read_dropped_file_cmd);
  registry.add("write_bytes", write_bytes_cmd);
  registry.add("read_file_bytes", read_file_bytes_cmd);
}

}  // namespace qrl
