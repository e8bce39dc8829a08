/*
 * Finds and restarts the running program, and hands addresses and files to the desktop. A restart
 * takes two steps: the command sets g_restart and ends the event loop, then the code after the
 * loop tests restart_requested() and calls restart_process(). That second step needs the path that
 * remember_executable_path() stored earlier. The opener commands end in launch_uri() unless a file
 * manager has already shown the item.
 */
#include "framework/process.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iostream>

namespace qrl::fw {
using nlohmann::json;

namespace {
// Empty until remember_executable_path() succeeds; restart_process() takes empty to mean unknown.
std::filesystem::path g_executable;
std::atomic<bool> g_restart{false};

// Answers null on success. The message is copied out before the GError that owns it is freed.
Answer launch_uri(const std::string& uri) {
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) {
    std::string text = err ? err->message : "no application handles this address";
    if (err) g_error_free(err);
    return Error{text};
  }
  return json(nullptr);
}
}  // namespace

// Once the file on disk has been replaced, the kernel's link reads as the old path with "
// (deleted)" added, so this must run before that. A failed read leaves the path empty and throws
// nothing.
void remember_executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) g_executable = p;
}

const std::filesystem::path& executable_path() { return g_executable; }

bool restart_requested() { return g_restart.load(); }

void restart_process(char** argv, const std::string& bus_name) {
  // Give up the single-instance name first, or the new process would hand itself to this one.
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    // Waits at most 5 seconds. A failed release is ignored and the restart goes on.
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", bus_name.c_str()),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (r) g_variant_unref(r);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  if (g_executable.empty()) {
    std::cerr << "restart failed: the program's own path is unknown\n";
    return;
  }
  ::execv(g_executable.c_str(), argv);
  std::cerr << "restart failed: " << std::strerror(errno) << "\n";
}

void add_process_service(CommandRegistry& registry, App& app) {
  registry.add_later("plugin:process|restart", [&app](const Args&, const Call&, Reply reply) {
    reply(json(nullptr));
    // Set before exit(), so that the flag already holds when the loop has ended and
    // restart_requested() is read.
    g_restart = true;
    app.exit(0);
  });
  registry.add_later("plugin:process|exit", [&app](const Args& args, const Call&, Reply reply) {
    auto code = args.i32("code");
    if (!code) return reply(Error{code.error()});
    reply(json(nullptr));
    app.exit(code.value());
  });
}

bool opener_allows(const std::string& url) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  bool ok = false;
  for (const char* allowed : {"http", "https", "mailto", "tel"}) ok = ok || g_ascii_strcasecmp(scheme, allowed) == 0;
  g_free(scheme);
  return ok;
}

void add_opener_service(CommandRegistry& registry) {
  registry.add("plugin:opener|open_url", [](const Args& args, const Call&) -> Answer {
    auto url = args.text("url");
    if (!url) return Error{url.error()};
    if (!opener_allows(url.value())) return Error{"Not allowed to open url " + url.value()};
    return launch_uri(url.value());
  });
  registry.add("plugin:opener|reveal_item_in_dir", [](const Args& args, const Call&) -> Answer {
    auto path = args.text("path");
    if (!path) return Error{path.error()};
    std::filesystem::path p(path.value());
    // A relative path would depend on the working directory, so it is refused.
    if (!p.is_absolute() || !std::filesystem::exists(p)) return Error{"no such file: " + path.value()};
    gchar* uri = g_filename_to_uri(p.c_str(), nullptr, nullptr);
    if (!uri) return Error{"not a file path: " + path.value()};
    std::string file_uri = uri;
    g_free(uri);
    // The file manager selects the item when it offers the standard interface; otherwise its folder opens.
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", file_uri.c_str());
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      // Without auto-start, the call fails when no file manager owns the name. That failure, like
      // a timeout after 3 seconds, leaves r null and leads to the folder fallback below.
      GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                "org.freedesktop.FileManager1", "ShowItems",
                                                g_variant_new("(ass)", &uris, ""), nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, 3000, nullptr, nullptr);
      g_object_unref(bus);
      if (r) {
        g_variant_unref(r);
        return json(nullptr);
      }
    } else {
      // g_variant_new() consumes the builder in the other branch; only here is it still ours to
      // clear.
      g_variant_builder_clear(&uris);
    }
    // Goes straight to launch_uri(), since opener_allows() would refuse a file address.
    gchar* dir_uri = g_filename_to_uri(p.parent_path().c_str(), nullptr, nullptr);
    std::string folder = dir_uri ? dir_uri : "";
    g_free(dir_uri);
    return launch_uri(folder);
  });
}

}  // namespace qrl::fw
