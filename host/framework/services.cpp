/*
 * Registers the commands through which a page reads window, system, application, clipboard and
 * file data. Quick ones return their answer directly; those registered with add_later get a Reply
 * to call when the result is there or before the window goes away. The handlers hold references to
 * the App and FileAccess passed in, so both must outlive the registry's use. File reads move to
 * the worker of FileAccess, which also holds the scope that decides which paths may be read.
 */
#include "framework/services.h"

#include <sys/utsname.h>

#include <gtk/gtk.h>

#include "base/fs_util.h"

namespace qrl::fw {
using nlohmann::json;

namespace {

// Null stands for a size the window does not know; known() turns it into an error.
json size_json(const std::optional<Size>& s) {
  if (!s) return nullptr;
  return {{"width", s->width}, {"height", s->height}};
}

json point_json(const std::optional<Point>& p) {
  if (!p) return nullptr;
  return {{"x", p->x}, {"y", p->y}};
}

// An entry that acts on the calling window.
using WindowEntry = std::function<Answer(Window&, const Args&)>;

// The window is looked up by its label on each call and not captured, because it may have closed
// since registration.
void add_window_entry(CommandRegistry& registry, App& app, const std::string& command, WindowEntry entry) {
  registry.add("plugin:window|" + command, [&app, entry = std::move(entry)](const Args& args, const Call& call) -> Answer {
    Window* w = app.window(call.window);
    if (!w) return Error{"window \"" + call.window + "\" not found"};
    return entry(*w, args);
  });
}

// A value the platform may not know, answered as an error then.
Answer known(const std::string& what, json value) {
  if (value.is_null()) return Error{"the window cannot tell its " + what};
  return value;
}

// The type fits the 65-byte fields of Linux's utsname, so a member such as &utsname::machine picks
// the field. The struct starts zeroed, so a failed uname() gives an empty string.
std::string uname_field(char (utsname::*field)[65]) {
  struct utsname u {};
  uname(&u);
  return std::string(u.*field);
}

}  // namespace

void add_window_service(CommandRegistry& registry, App& app) {
  add_window_entry(registry, app, "inner_size", [](Window& w, const Args&) { return known("inner_size", size_json(w.inner_size())); });
  add_window_entry(registry, app, "outer_size", [](Window& w, const Args&) { return known("outer_size", size_json(w.outer_size())); });
  add_window_entry(registry, app, "inner_position",
                   [](Window& w, const Args&) { return known("inner_position", point_json(w.inner_position())); });
  add_window_entry(registry, app, "outer_position",
                   [](Window& w, const Args&) { return known("outer_position", point_json(w.outer_position())); });
  add_window_entry(registry, app, "scale_factor", [](Window& w, const Args&) -> Answer { return json(w.scale_factor()); });
  add_window_entry(registry, app, "is_visible", [](Window& w, const Args&) -> Answer { return json(w.is_visible()); });
  add_window_entry(registry, app, "title", [](Window& w, const Args&) -> Answer { return json(w.title()); });
  add_window_entry(registry, app, "set_title", [](Window& w, const Args& args) -> Answer {
    auto value = args.text("value");
    if (!value) return Error{value.error()};
    w.set_title(value.value());
    return json(nullptr);
  });
  // Answered before acting: closing may end the page that waits for the answer.
  for (const auto& [command, act] : {std::pair{"close", &Window::close}, std::pair{"destroy", &Window::destroy}}) {
    // The init-capture copies act, since a lambda in C++17 cannot capture a structured binding by
    // name.
    registry.add_later(std::string("plugin:window|") + command, [&app, act = act](const Args&, const Call& call, Reply reply) {
      Window* w = app.window(call.window);
      if (!w) return reply(Error{"window \"" + call.window + "\" not found"});
      reply(json(nullptr));
      (w->*act)();
    });
  }
}

void add_os_service(CommandRegistry& registry) {
  const auto constant = [](const char* value) {
    return [value](const Args&, const Call&) -> Answer { return json(value); };
  };
  registry.add("plugin:os|platform", constant("linux"));
  registry.add("plugin:os|os_type", constant("linux"));
  registry.add("plugin:os|family", constant("unix"));
  registry.add("plugin:os|exe_extension", constant(""));
  registry.add("plugin:os|arch", [](const Args&, const Call&) -> Answer { return json(uname_field(&utsname::machine)); });
  registry.add("plugin:os|version", [](const Args&, const Call&) -> Answer { return json(uname_field(&utsname::release)); });
  registry.add("plugin:os|locale", [](const Args&, const Call&) -> Answer {
    const gchar* const* langs = g_get_language_names();
    // GLib lists the languages by preference and ends with "C". "C" in first place therefore means
    // that no locale is set, which is answered as null.
    if (langs && langs[0] && std::string(langs[0]) != "C") return json(std::string(langs[0]));
    return json(nullptr);
  });
}

void add_app_service(CommandRegistry& registry, App& app) {
  registry.add("plugin:app|version", [&app](const Args&, const Call&) -> Answer { return json(app.config().version); });
  registry.add("plugin:app|name", [&app](const Args&, const Call&) -> Answer { return json(app.config().product_name); });
  registry.add("plugin:app|identifier", [&app](const Args&, const Call&) -> Answer { return json(app.config().identifier); });
}

// GTK delivers the text later through a C callback that carries a single pointer. The Reply
// therefore moves to the heap, and the callback takes it back into a unique_ptr, which frees it
// after either answer.
void add_clipboard_service(CommandRegistry& registry) {
  registry.add_later("plugin:clipboard-manager|read_text", [](const Args&, const Call&, Reply reply) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_request_text(
        clipboard,
        +[](GtkClipboard*, const gchar* text, gpointer p) {
          std::unique_ptr<Reply> r(static_cast<Reply*>(p));
          if (text)
            (*r)(json(std::string(text)));
          else
            (*r)(Error{"the clipboard holds no text"});
        },
        new Reply(std::move(reply)));
  });
}

// A folder that GLib cannot name is skipped. The scope gets the identifier's subfolder and not the
// shared parent, which holds other programs' data too.
void allow_app_folders(PathScope& scope, const std::string& identifier) {
  for (const char* dir : {g_get_user_data_dir(), g_get_user_config_dir(), g_get_user_cache_dir()})
    if (dir) scope.allow_folder(std::filesystem::path(dir) / identifier);
}

std::string decode_text_lossy(const std::string& bytes) {
  // With the length passed, a zero byte counts as invalid and becomes U+FFFD instead of ending the
  // text early.
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  // The mark is three bytes in UTF-8: EF BB BF 68 69 becomes "hi". A second mark directly after it
  // stays.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

void add_fs_service(CommandRegistry& registry, FileAccess& access) {
  registry.add_later("plugin:fs|read_text_file", [&access](const Args& args, const Call&, Reply reply) {
    auto path = args.path("path");
    if (!path) return reply(Error{path.error()});
    // Keeps two forms of the path: the decoded one for the scope check and the read, and the
    // page's own text for the refusal, so the page sees the spelling it sent.
    access.worker.post([&access, page_path = args.text("path").value(), path = std::move(path.value()),
                        reply = std::move(reply)] {
      // Tested on the worker right before the read, so the scope counts as it stands then and not
      // when the page asked.
      if (!access.scope.allows(path)) return reply(not_chosen(page_path));
      auto bytes = read_whole_file(path);
      if (!bytes) return reply(Error{bytes.error()});
      reply(json(decode_text_lossy(bytes.value())));
    });
  });
}

}  // namespace qrl::fw
