#pragma once
// Inside the framework only: the GTK application and its windows, shared by the files that implement
// them (lifecycle.cpp, window.cpp, bridge.cpp, page_scheme.cpp). Both own native handles and are
// neither copied nor moved.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/framework.h"

namespace qrl::fw {

inline constexpr const char* kScheme = "app";
inline constexpr const char* kOrigin = "app://localhost";
// The name of the message handler the page shim posts to.
inline constexpr const char* kChannel = "qrl";

// Whether `uri` is one of the application's own pages (null is not).
bool is_app_uri(const char* uri);

struct Builder::Impl {
  std::function<void(App&)> setup;
  std::function<void(CommandRegistry&, App&)> commands;
  std::function<void(App&, const std::vector<std::string>&, const std::string&)> on_open;
  std::function<void(const std::vector<std::string>&)> on_drop;
  std::vector<PageFile> files;
};

class GtkAppImpl;

// A window with its web view. The view has a content manager of its own, so a message from its page
// arrives with this window as the caller.
class GtkWindowImpl final : public Window {
 public:
  GtkWindowImpl(GtkAppImpl& app, WindowConfig cfg);
  ~GtkWindowImpl() override;
  GtkWindowImpl(const GtkWindowImpl&) = delete;
  GtkWindowImpl& operator=(const GtkWindowImpl&) = delete;

  const std::string& label() const override { return cfg_.label; }
  std::optional<Size> inner_size() override;
  std::optional<Size> outer_size() override;
  std::optional<Point> outer_position() override;
  std::optional<Point> inner_position() override;
  std::optional<Rect> current_monitor() override;
  std::optional<std::vector<Rect>> monitor_work_areas() override;
  double scale_factor() override;
  Status set_inner_size(Size size) override;
  Status set_outer_position(Point pos) override;
  Status show() override;
  bool is_visible() override;
  Status present_and_focus() override;
  void set_title(const std::string& title) override;
  std::string title() override;
  bool emit(const std::string& event, const nlohmann::json& payload) override;
  void open_devtools() override;
  void close() override;
  void destroy() override;

  // Null once the window has been destroyed.
  GtkWidget* widget() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebKitUserContentManager* content() const { return content_; }
  // Whether the view shows one of the application's own pages: only those may call the host.
  bool shows_app_page() const;
  // The secret the top frame's shim sends with every call; frames inside the page do not know it.
  const std::string& bridge_token() const { return bridge_token_; }

  // Counts the page's listeners per event (plugin:event|listen and unlisten).
  void add_page_listener(const std::string& event, int delta);
  bool page_listens(const std::string& event) const;

 private:
  void connect_signals();
  GdkWindow* realized();
  void report_geometry();
  void deliver_drop();

  GtkAppImpl& app_;
  WindowConfig cfg_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;  // owned reference
  Size last_size_{};
  Point last_pos_{};
  std::map<std::string, int> page_listeners_;
  // WebKit asks for the drag data while the pointer moves and not again on the drop.
  bool drop_pending_ = false;
  std::vector<std::string> drag_paths_;  // system paths
  std::string bridge_token_;
};

class GtkAppImpl final : public App {
 public:
  GtkAppImpl(Builder::Impl& parts, AppConfig config);
  ~GtkAppImpl() override;
  GtkAppImpl(const GtkAppImpl&) = delete;
  GtkAppImpl& operator=(const GtkAppImpl&) = delete;

  // lifecycle.cpp
  const AppConfig& config() const override { return config_; }
  Window* window(const std::string& label) override;
  Result<std::filesystem::path> app_local_data_dir() override;
  void exit(int code) override;
  void post_to_main(std::function<void()> fn) override;
  bool automation() const override { return automation_; }
  int run(int argc, char** argv);
  GtkApplication* gtk_app() const { return gtk_app_; }
  WebKitWebContext* web_context() const { return context_; }

  // bridge.cpp: one message from the page of `caller`, answered through `reply`.
  void on_message(GtkWindowImpl& caller, JSCValue* value, WebKitScriptMessageReply* reply);
  // Files dropped on a window, as system paths, before the page hears of them.
  void note_dropped(const std::vector<std::string>& paths) {
    if (parts_.on_drop) parts_.on_drop(paths);
  }

  // page_scheme.cpp
  // Serves app:// from the embedded page files and marks it secure.
  void register_page_scheme();
  // Saves the filter that blocks remote content; loads wait until it is in place.
  void block_remote_content(const std::string& cache_dir);
  // Adds the remote-content filter to a new window's content manager once it exists.
  void filter_content(WebKitUserContentManager* content);
  void load_when_safe(WebKitWebView* view, std::string url);
  // The navigation policy: only our own pages load; some links go to the desktop.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer);

 private:
  void on_startup();
  void set_window_icon();
  void on_automation(WebKitAutomationSession* session);
  void ensure_windows();
  void create_windows();
  void add_event_commands();
  void serve(WebKitURISchemeRequest* request);
  void filter_saved(WebKitUserContentFilter* filter);

  Builder::Impl& parts_;
  AppConfig config_;
  CommandRegistry registry_;
  GtkApplication* gtk_app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  std::vector<std::unique_ptr<GtkWindowImpl>> windows_;
  std::optional<int> exit_code_;
  bool automation_ = false;
  bool created_ = false;
  bool held_ = false;
  WebKitUserContentFilter* filter_ = nullptr;  // owned reference, once saved
  bool filter_ready_ = false;
  std::vector<std::function<void()>> pending_loads_;
};

}  // namespace qrl::fw
