#pragma once
// The desktop framework the application is built on: one process, windows that show the embedded page in the
// system web view, a command bridge into the command registry, events to the page and a few platform services.
// Only this folder knows GTK and WebKitGTK; callers see plain C++ values.
//
// Files by job: lifecycle.cpp (start, windows, automation), window.cpp (one window and its view), bridge.cpp
// (page calls -> permissions -> registry), page_scheme.cpp (app:// pages, navigation, no remote content),
// dialogs.cpp / scripted_dialogs.cpp, services.cpp (platform commands), main_loop.h (the one thread hop).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "core/permissions.h"
#include "core/registry.h"

namespace qrl::fw {

struct Size {
  uint32_t width = 0;
  uint32_t height = 0;
};
struct Point {
  int32_t x = 0;
  int32_t y = 0;
};
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct WindowConfig {
  std::string label;
  std::string url;  // a page file, e.g. "index.html"
  std::string title;
  int width = 800;
  int height = 600;
  bool visible = true;
  bool resizable = true;
  bool drag_drop = true;
};

struct AppConfig {
  std::string product_name;
  std::string program_name;  // the executable's name, as WebDriver asks for it
  std::string version;       // set by the build, not by the configuration text
  std::string identifier;
  std::vector<WindowConfig> windows;  // the first is the main window
  Permissions permissions;
  std::vector<std::string> update_endpoints;  // the update feed, https
  std::string update_pubkey;                  // base64 of the minisign public-key file packages are signed for
};

// Parses the built-in configuration text; an error names what is wrong.
Result<AppConfig> parse_app_config(const std::string& json_text);

// The label of the window the application opens first ("main").
const std::string& main_window_label(const AppConfig& config);

// One page file as embedded at build time.
struct PageFile {
  const char* path;  // "/index.html"
  const char* mime;
  const unsigned char* brotli;
  size_t brotli_size;
};

// Answers a page path with its decompressed bytes and MIME type; unknown paths get "/index.html".
struct ServedFile {
  std::string mime;
  std::string bytes;
};
Result<ServedFile> serve_page_file(const std::vector<PageFile>& files, const std::string& path);

// A window with its web view. Owned by the App; looked up by label.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  // Geometry in physical pixels; nullopt when the platform cannot tell.
  virtual std::optional<Size> inner_size() = 0;
  virtual std::optional<Size> outer_size() = 0;
  virtual std::optional<Point> outer_position() = 0;
  virtual std::optional<Point> inner_position() = 0;
  virtual std::optional<Rect> current_monitor() = 0;
  virtual std::optional<std::vector<Rect>> monitor_work_areas() = 0;
  virtual double scale_factor() = 0;
  virtual Status set_inner_size(Size size) = 0;
  virtual Status set_outer_position(Point pos) = 0;
  virtual Status show() = 0;
  virtual bool is_visible() = 0;
  virtual Status present_and_focus() = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual std::string title() = 0;
  // Sends an event to the page; false when there is no page to receive it.
  virtual bool emit(const std::string& event, const nlohmann::json& payload) = 0;
  virtual void open_devtools() = 0;
  virtual void close() = 0;    // asks to close; the page's close guard sees it
  virtual void destroy() = 0;  // closes without asking
};

class App {
 public:
  virtual ~App() = default;
  virtual const AppConfig& config() const = 0;
  virtual Window* window(const std::string& label) = 0;
  virtual Result<std::filesystem::path> app_local_data_dir() = 0;
  // Ends the event loop; the process exits with code.
  virtual void exit(int code) = 0;
  // Runs fn on the main thread later. Safe from any thread.
  virtual void post_to_main(std::function<void()> fn) = 0;
  // Started with --automation: driven by WebDriver, and test backends (scripted dialogs) may be used.
  virtual bool automation() const = 0;
};

// Assembles an application. Mirrors the order in which the host registers its parts.
class Builder {
 public:
  Builder();
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // Called once the main window exists, hidden.
  Builder& setup(std::function<void(App&)> hook);
  // Fills the command registry once, at start-up, when the command line has been read. Every call from a page
  // goes through it; "plugin:SERVICE|COMMAND" names only where the calling window's permissions list them.
  Builder& commands(std::function<void(CommandRegistry&, App&)> fill);
  // Files handed to the program: URIs from another instance or the desktop, plain paths from the command line.
  Builder& on_open(std::function<void(App&, const std::vector<std::string>& args, const std::string& cwd)> hook);
  // Files dropped on a window (system paths), told before the page hears of them.
  Builder& on_drop(std::function<void(const std::vector<std::string>&)> hook);
  Builder& page_files(std::vector<PageFile> files);
  // Builds and runs; returns the exit code.
  int run(AppConfig config, int argc, char** argv);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qrl::fw
