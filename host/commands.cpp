/*
 * Maps a command name from the page to a handler and runs it on the calling thread, so the answer
 * is ready when dispatch_command returns. Each handler decodes the arguments it needs first, stops
 * at the first error, and reaches the disk or the context only after that. Success without a value
 * answers JSON null, and failures come back as Error text. The handlers share one signature so
 * that a single table can hold them, and they keep no state here apart from the vertical flag.
 */
#include "commands.h"

#include <functional>
#include <string_view>
#include <unordered_map>

#include "args.h"
#include "file_commands.h"
#include "window_geometry.h"

namespace qrl {
using nlohmann::json;

namespace {

// A plain bool without a lock, so the setter and vertical_ime() have to stay on one thread.
bool g_vertical_ime = false;

using Answer = Result<json>;
using Handler = Answer (*)(const Args&, CommandContext&, PendingOpen&);

// Turns a Status into an answer: the failure text passes through, success becomes null.
Answer done(const Status& status) {
  if (!status) return Error{status.error()};
  return json(nullptr);
}

Answer quit_app(const Args&, CommandContext& ctx, PendingOpen&) {
  ctx.request_exit(0);
  return json(nullptr);
}

Answer frontend_ready(const Args&, CommandContext&, PendingOpen& pending) { return json(pending.frontend_ready()); }

Answer window_size_save_cmd(const Args& args, CommandContext& ctx, PendingOpen&) {
  const auto width = args.u32("width");
  if (!width) return Error{width.error()};
  const auto height = args.u32("height");
  if (!height) return Error{height.error()};
  const auto x = args.i32("x");
  if (!x) return Error{x.error()};
  const auto y = args.i32("y");
  if (!y) return Error{y.error()};
  // A zero size, say 0 by 600, answers success without asking for the folder, so the geometry
  // saved earlier stays. All four arguments have been decoded by now, so a bad y is still
  // reported.
  if (width.value() == 0 || height.value() == 0) return json(nullptr);
  const auto dir = ctx.app_local_data_dir();
  if (!dir) return Error{dir.error()};
  return done(window_size_save(dir.value(), width.value(), height.value(), x.value(), y.value()));
}

Answer set_vertical_ime(const Args& args, CommandContext&, PendingOpen&) {
  const auto vertical = args.boolean("vertical");
  if (!vertical) return Error{vertical.error()};
  g_vertical_ime = vertical.value();
  return json(nullptr);
}

Answer has_package_identity(const Args&, CommandContext&, PendingOpen&) { return json(false); }

// Only a development build's menu sends it; the command answers and does nothing else.
Answer open_devtools(const Args&, CommandContext&, PendingOpen&) { return json(nullptr); }

Answer write_file_cmd(const Args& args, CommandContext&, PendingOpen&) {
  const auto path = args.text("path");
  if (!path) return Error{path.error()};
  const auto content = args.text("content");
  if (!content) return Error{content.error()};
  return done(write_file(path.value(), content.value()));
}

Answer read_dropped_file_cmd(const Args& args, CommandContext&, PendingOpen&) {
  const auto path = args.text("path");
  if (!path) return Error{path.error()};
  auto text = read_dropped_file(path.value());
  if (!text) return Error{text.error()};
  return json(std::move(text.value()));
}

Answer recovery_write_cmd(const Args& args, CommandContext& ctx, PendingOpen&) {
  const auto content = args.text("content");
  if (!content) return Error{content.error()};
  const auto dir = ctx.app_local_data_dir();
  if (!dir) return Error{dir.error()};
  return done(recovery_write(dir.value(), content.value()));
}

Answer recovery_read_cmd(const Args&, CommandContext& ctx, PendingOpen&) {
  const auto dir = ctx.app_local_data_dir();
  if (!dir) return Error{dir.error()};
  auto text = recovery_read(dir.value());
  if (!text) return Error{text.error()};
  // Having no record is a success that answers null, which the page can tell from an empty record,
  // answered as "".
  if (!text.value()) return json(nullptr);
  return json(std::move(*text.value()));
}

Answer recovery_clear_cmd(const Args&, CommandContext& ctx, PendingOpen&) {
  const auto dir = ctx.app_local_data_dir();
  if (!dir) return Error{dir.error()};
  return done(recovery_clear(dir.value()));
}

Answer write_bytes_cmd(const Args& args, CommandContext&, PendingOpen&) {
  const auto path = args.text("path");
  if (!path) return Error{path.error()};
  const auto bytes = args.bytes("bytes");
  if (!bytes) return Error{bytes.error()};
  return done(write_bytes(path.value(), bytes.value()));
}

Answer read_file_bytes_cmd(const Args& args, CommandContext&, PendingOpen&) {
  const auto path = args.text("path");
  if (!path) return Error{path.error()};
  const auto bytes = read_file_bytes(path.value());
  if (!bytes) return Error{bytes.error()};
  // Builds a JSON array with one number per byte: bytes 80 75 become [80,75]. Filling the
  // underlying array_t directly allows one reserve for the whole file instead of repeated growth.
  json array = json::array();
  auto& items = array.get_ref<json::array_t&>();
  items.reserve(bytes.value().size());
  for (const uint8_t b : bytes.value()) items.emplace_back(b);
  return array;
}

const std::unordered_map<std::string_view, Handler>& command_table() {
  // Built on first use and kept for the process. The string_view keys point at string literals,
  // which live as long as the program; a key made from a temporary string would dangle.
  static const std::unordered_map<std::string_view, Handler> table = {
      {"quit_app", quit_app},
      {"frontend_ready", frontend_ready},
      {"window_size_save", window_size_save_cmd},
      {"set_vertical_ime", set_vertical_ime},
      {"has_package_identity", has_package_identity},
      {"open_devtools", open_devtools},
      {"write_file", write_file_cmd},
      {"read_dropped_file", read_dropped_file_cmd},
      {"recovery_write", recovery_write_cmd},
      {"recovery_read", recovery_read_cmd},
      {"recovery_clear", recovery_clear_cmd},
      {"write_bytes", write_bytes_cmd},
      {"read_file_bytes", read_file_bytes_cmd},
  };
  return table;
}

}  // namespace

std::optional<Result<json>> dispatch_command(const std::string& name, const json& args, CommandContext& ctx,
                                             PendingOpen& pending) {
  const auto& table = command_table();
  const auto it = table.find(name);
  // Nothing is decoded or run for an unknown name; the match is exact, case included.
  if (it == table.end()) return std::nullopt;
  return it->second(Args(args, name), ctx, pending);
}

bool vertical_ime() { return g_vertical_ime; }

}  // namespace qrl
