// GTK 3 + WebKitGTK implementation of the framework.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>

#include "framework.h"
#include "menu_bar.h"
#include "native.h"
#include "paint_mode.h"
#include "page_shim.h"

namespace qrl::fw {

namespace {

constexpr const char* kScheme = "app";
// Must begin with kScheme: windows load their pages under this origin, and is_app_uri compares
// against it.
constexpr const char* kOrigin = "app://localhost";
// Names the script message handler and is also the detail of the signal on_startup connects, so
// both use this constant.
constexpr const char* kChannel = "qrl";

// Work posted to the main loop goes through here, so thread hops are visible in one place.
gboolean run_posted(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  (*fn)();
  // Frees the function that post allocated. Returning G_SOURCE_REMOVE makes the source run once,
  // so the freed pointer is not used again.
  delete fn;
  return G_SOURCE_REMOVE;
}

void post(std::function<void()> fn) {
  // Can be called from a thread other than the main one, since GLib's source functions are
  // thread-safe. G_PRIORITY_DEFAULT puts the work level with ordinary events instead of behind
  // them, where idle work normally waits.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)), nullptr);
}

// True when the calling thread owns the default context, as it does in callbacks run by
// g_application_run.
bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

bool is_app_uri(const char* uri) {
  if (!uri) return false;
  std::string u(uri);
  std::string prefix = std::string(kOrigin) + "/";
  return u.rfind(prefix, 0) == 0 || u == kOrigin;
}

}  // namespace

class GtkAppImpl;

// One application window with its web view. The object outlives its widgets: when GTK destroys
// them, forget nulls both pointers, and methods then return an empty value, an error or do
// nothing. Sizes and positions cross this interface in device pixels, while GTK counts in logical
// ones, so the methods multiply on the way out and divide on the way in.
class GtkWindowImpl final : public Window {
 public:
  GtkWindowImpl(GtkAppImpl* app, WindowConfig cfg, GtkWidget* window, WebKitWebView* view)
      : app_(app), cfg_(std::move(cfg)), window_(window), view_(view) {}

  const std::string& label() const override { return cfg_.label; }
  GtkWidget* widget() const { return window_; }
  WebKitWebView* view() const { return view_; }
  const WindowConfig& cfg() const { return cfg_; }
  // Called from the window's "destroy" signal. The object itself stays in the application's list,
  // so signal handlers holding a pointer to it still find a valid object.
  void forget() {
    window_ = nullptr;
    view_ = nullptr;
  }

  double scale_factor() override {
    if (!window_) return 1;
    return gtk_widget_get_scale_factor(window_);
  }

  std::optional<Size> inner_size() override {
    if (!window_) return std::nullopt;
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    if (w <= 0 || h <= 0) return std::nullopt;
    double s = scale_factor();
    // At scale 2, a GTK size of 800 by 600 is returned as 1600 by 1200.
    return Size{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
  }

  std::optional<Size> outer_size() override {
    GdkWindow* gw = realized();
    if (!gw) return std::nullopt;
    // Frame extents include the window manager's decorations, which is what sets the outer size
    // and position apart from the inner ones.
    GdkRectangle r;
    gdk_window_get_frame_extents(gw, &r);
    double s = scale_factor();
    return Size{static_cast<uint32_t>(r.width * s), static_cast<uint32_t>(r.height * s)};
  }

  std::optional<Point> outer_position() override {
    GdkWindow* gw = realized();
    if (!gw) return std::nullopt;
    GdkRectangle r;
    gdk_window_get_frame_extents(gw, &r);
    double s = scale_factor();
    return Point{static_cast<int32_t>(r.x * s), static_cast<int32_t>(r.y * s)};
  }

  std::optional<Point> inner_position() override {
    GdkWindow* gw = realized();
    if (!gw) return std::nullopt;
    int x = 0, y = 0;
    // The origin is that of the GDK window itself, in root coordinates, without the frame added
    // around it.
    gdk_window_get_origin(gw, &x, &y);
    double s = scale_factor();
    return Point{static_cast<int32_t>(x * s), static_cast<int32_t>(y * s)};
  }

  std::optional<Rect> current_monitor() override {
    GdkWindow* gw = realized();
    if (!gw) return std::nullopt;
    GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw);
    if (!m) return std::nullopt;
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    // The monitor's own scale factor is used, not the window's, so the rectangle matches those
    // from monitor_work_areas for the same monitor.
    int s = gdk_monitor_get_scale_factor(m);
    return Rect{g.x * s, g.y * s, g.width * s, g.height * s};
  }

  std::optional<std::vector<Rect>> monitor_work_areas() override {
    GdkDisplay* d = gdk_display_get_default();
    if (!d) return std::nullopt;
    std::vector<Rect> out;
    int n = gdk_display_get_n_monitors(d);
    for (int i = 0; i < n; ++i) {
      GdkMonitor* m = gdk_display_get_monitor(d, i);
      if (!m) continue;
      GdkRectangle g;
      // The work area leaves out space reserved by panels and docks, unlike the full geometry
      // current_monitor returns.
      gdk_monitor_get_workarea(m, &g);
      int s = gdk_monitor_get_scale_factor(m);
      out.push_back(Rect{g.x * s, g.y * s, g.width * s, g.height * s});
    }
    return out;
  }

  Status set_inner_size(Size size) override {
    if (!window_) return Error{"window is gone"};
    double s = scale_factor();
    // Division truncates and gtk_window_resize needs positive sizes, hence the floor of 1. At
    // scale 2, a width of 1601 becomes 800, and a width of 1 becomes 0 and is raised to 1.
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, static_cast<int>(size.width / s)),
                      std::max(1, static_cast<int>(size.height / s)));
    return ok_status();
  }

  Status set_outer_position(Point pos) override {
    if (!window_) return Error{"window is gone"};
    double s = scale_factor();
    gtk_window_move(GTK_WINDOW(window_), static_cast<int>(pos.x / s), static_cast<int>(pos.y / s));
    return ok_status();
  }

  Status show() override {
    if (!window_) return Error{"window is gone"};
    gtk_widget_show_all(window_);
    return ok_status();
  }

  bool is_visible() override { return window_ && gtk_widget_get_visible(window_); }

  Status present_and_focus() override {
    if (!window_) return Error{"window is gone"};
    // Raises the window first, then hands keyboard focus to the view, so typing goes to the page.
    gtk_window_present(GTK_WINDOW(window_));
    if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_));
    return ok_status();
  }

  void set_title(const std::string& title) override {
    if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  }

  std::string title() override {
    if (!window_) return {};
    const char* t = gtk_window_get_title(GTK_WINDOW(window_));
    return t ? t : "";
  }

  // Calls the page's __emit with the event name and payload written as JSON literals, so quotes in
  // either cannot break the script. Returns false when the view is gone or shows a page outside
  // the app origin. True means the script was handed to WebKit, not that the page has handled the
  // event.
  bool emit(const std::string& event, const nlohmann::json& payload) override {
    if (!view_ || !is_app_uri(webkit_web_view_get_uri(view_))) return false;
    std::string script = "window.__QRL_HOST__&&window.__QRL_HOST__.__emit(" + nlohmann::json(event).dump() + "," +
                         payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return true;
  }

  // Runs on each configure event, which GTK also sends when nothing relevant changed. Comparing
  // with the last reported values keeps repeats away from the page; a move without a resize sends
  // just "window-moved".
  void report_geometry() {
    auto size = inner_size();
    auto pos = outer_position();
    if (size && (size->width != last_size_.width || size->height != last_size_.height)) {
      last_size_ = *size;
      emit("window-resized", {{"width", size->width}, {"height", size->height}});
    }
    if (pos && (pos->x != last_pos_.x || pos->y != last_pos_.y)) {
      last_pos_ = *pos;
      emit("window-moved", {{"x", pos->x}, {"y", pos->y}});
    }
  }

  void add_page_listener(const std::string& event, int delta) {
    int& n = page_listeners_[event];
    // The clamp keeps a surplus unlisten from going below zero. Without it, one stray unlisten
    // would leave -1, the next listen would bring the count to 0, and page_listens would wrongly
    // say nobody listens.
    n = std::max(0, n + delta);
  }
  bool page_listens(const std::string& event) const {
    auto it = page_listeners_.find(event);
    return it != page_listeners_.end() && it->second > 0;
  }
  // Needed when a new document replaces the old one, because the old document's listeners vanish
  // without unlisten calls.
  void forget_page_listeners() { page_listeners_.clear(); }
  // Set when a drop arrives before its paths; the next "drag-data-received" then delivers them.
  bool drop_pending = false;
  // Local paths from the latest drag data. deliver_drop empties the list after sending, so one
  // drop is not reported twice.
  std::vector<std::string> drag_paths;
  void deliver_drop() {
    drop_pending = false;
    // The pending flag is already cleared here, so a drop without local files ends quietly and
    // does not attach itself to a later drag.
    if (drag_paths.empty()) return;
    emit("window-file-drop", {{"paths", drag_paths}});
    drag_paths.clear();
  }

  void open_devtools() override {
    if (!view_) return;
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
    if (inspector) webkit_web_inspector_show(inspector);
  }

  void close() override {
    // Goes through "delete-event", so a page listening for "window-close-requested" can keep the
    // window open.
    if (window_) gtk_window_close(GTK_WINDOW(window_));
  }

  void destroy() override {
    // Skips "delete-event", so the page is not asked. The page's close guard relies on this to
    // finish a close it has agreed to.
    if (window_) gtk_widget_destroy(window_);
  }

 private:
  GdkWindow* realized() {
    if (!window_) return nullptr;
    // Realizing creates the GDK window without showing it, so geometry can be asked for before the
    // first show.
    if (!gtk_widget_get_realized(window_)) gtk_widget_realize(window_);
    return gtk_widget_get_window(window_);
  }

  GtkAppImpl* app_;
  WindowConfig cfg_;
  GtkWidget* window_;
  WebKitWebView* view_;
  // Starts at zero, so the first real size differs from it and is reported.
  Size last_size_{};
  Point last_pos_{};
  std::map<std::string, int> page_listeners_;
};

// Everything collected by the Builder before run. GtkAppImpl holds a reference to it, so the
// handlers and page files stay here for the whole run.
struct Builder::Impl {
  std::vector<std::pair<std::string, CommandHandler>> services;
  std::function<void(App&)> setup;
  CommandHandler commands;
  std::function<void(App&, const std::vector<std::string>&, const std::string&)> on_open;
  std::vector<PageFile> files;
};

// Runs the GTK application and links its windows to the registered handlers. Startup builds one
// web context and one content manager that the windows share; activate, open or an automation
// driver then creates the windows. Page files go out through serve, and calls from the page come
// in through on_message, which parses them and passes them to dispatch.
class GtkAppImpl final : public App {
 public:
  GtkAppImpl(Builder::Impl& parts, AppConfig config) : parts_(parts), config_(std::move(config)) {}

  const AppConfig& config() const override { return config_; }

  Window* window(const std::string& label) override {
    for (auto& w : windows_)
      if (w->label() == label && w->widget()) return w.get();
    return nullptr;
  }

  Result<std::filesystem::path> app_local_data_dir() override {
    const char* base = g_get_user_data_dir();
    if (!base || !*base) return Error{"unknown path"};
    return std::filesystem::path(base) / config_.identifier;
  }

  void exit(int code) override {
    // The code is kept because g_application_quit takes none; run returns it in place of GTK's own
    // status.
    exit_code_ = code;
    if (gtk_app_) g_application_quit(G_APPLICATION(gtk_app_));
  }

  void post_to_main(std::function<void()> fn) override { post(std::move(fn)); }

  bool automation() const override { return automation_; }

  int run(int argc, char** argv) {
    // Read by the web process, which inherits the environment when it starts.
    choose_paint_mode();
    // With G_APPLICATION_HANDLES_OPEN, a launch with file arguments emits "open" instead of
    // "activate", so both handlers have to make sure the windows exist.
    gtk_app_ = gtk_application_new(config_.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
    g_application_add_main_option(G_APPLICATION(gtk_app_), "automation", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                  "Allow the program to be driven by WebDriver", nullptr);
    g_signal_connect(gtk_app_, "handle-local-options", G_CALLBACK(+[](GApplication*, GVariantDict* opts, gpointer self) {
                       auto* app = static_cast<GtkAppImpl*>(self);
                       // This signal comes before "startup", so on_startup can already rely on the
                       // automation flag. Returning -1 tells GApplication to carry on with normal
                       // processing.
                       app->automation_ = g_variant_dict_contains(opts, "automation");
                       return -1;
                     }),
                     this);
    g_signal_connect(gtk_app_, "startup", G_CALLBACK(+[](GApplication*, gpointer self) {
                       static_cast<GtkAppImpl*>(self)->on_startup();
                     }),
                     this);
    g_signal_connect(gtk_app_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                       static_cast<GtkAppImpl*>(self)->ensure_windows();
                     }),
                     this);
    g_signal_connect(gtk_app_, "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, gint n, gchar*, gpointer self) {
                       auto* app = static_cast<GtkAppImpl*>(self);
                       std::vector<std::string> uris;
                       for (gint i = 0; i < n; ++i) {
                         gchar* uri = g_file_get_uri(files[i]);
                         // g_file_get_uri hands over a string the caller must free; the vector
                         // keeps its own copy.
                         if (uri) uris.emplace_back(uri);
                         g_free(uri);
                       }
                       // Windows come first, so on_open can look one up by label. In automation
                       // mode none may exist yet, since ensure_windows leaves their creation to
                       // the driver.
                       app->ensure_windows();
                       gchar* cwd = g_get_current_dir();
                       std::string cwd_s = cwd ? cwd : "/";
                       g_free(cwd);
                       if (app->parts_.on_open) app->parts_.on_open(*app, uris, cwd_s);
                     }),
                     this);
    int status = g_application_run(G_APPLICATION(gtk_app_), argc, argv);
    windows_.clear();
    g_object_unref(gtk_app_);
    gtk_app_ = nullptr;
    if (exit_code_) return *exit_code_;
    return status;
  }

 private:
  void on_startup() {
    std::filesystem::path data_root;
    if (auto d = app_local_data_dir()) data_root = d.value();
    const char* cache = g_get_user_cache_dir();
    std::string data_dir = (data_root / "webview").string();
    std::string cache_dir = (std::filesystem::path(cache ? cache : "/tmp") / config_.identifier / "webview").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    // The context keeps its own reference to the manager, so this one can be dropped.
    g_object_unref(manager);

    webkit_web_context_register_uri_scheme(
        context_, kScheme,
        +[](WebKitURISchemeRequest* request, gpointer self) { static_cast<GtkAppImpl*>(self)->serve(request); }, this,
        nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    // Lets WebKit treat app pages as a secure context, which some web APIs require. The next call
    // allows cross-origin requests to the scheme under CORS rules.
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

    content_ = webkit_user_content_manager_new();
    // Injected at document start, so the shim runs before the page's own scripts. It goes into the
    // top frame alone; embedded frames do not get it.
    WebKitUserScript* shim = webkit_user_script_new(kPageShim, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, shim);
    webkit_user_script_unref(shim);
    // The "with reply" form gives the page a promise for each message, which on_message settles
    // through the reply object.
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kChannel, nullptr);
    g_signal_connect(content_, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self) -> gboolean {
                       static_cast<GtkAppImpl*>(self)->on_message(value, reply);
                       // TRUE tells WebKit the reply is taken care of, even if the answer comes
                       // later.
                       return TRUE;
                     }),
                     this);

    block_remote_content(cache_dir);

    if (automation_) {
      webkit_web_context_set_automation_allowed(context_, TRUE);
      g_signal_connect(context_, "automation-started",
                       G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                         static_cast<GtkAppImpl*>(self)->on_automation(session);
                       }),
                       this);
      // No window exists until the driver asks for one; keep the application alive meanwhile.
      g_application_hold(G_APPLICATION(gtk_app_));
      // Remembers that create_windows must release this hold exactly once.
      held_ = true;
    }
  }

  // The page is ours alone: nothing is fetched from the network, whatever a document might reference.
  // Pages start loading only once the filter is in place, so the first load is covered too.
  void block_remote_content(const std::string& cache_dir) {
    // Static storage matters: g_bytes_new_static borrows the array, and the save continues after
    // this function returns.
    static const char kRules[] =
        R"([{"trigger":{"url-filter":"^https?://"},"action":{"type":"block"}},)"
        R"({"trigger":{"url-filter":"^wss?://"},"action":{"type":"block"}},)"
        R"({"trigger":{"url-filter":"^ftp://"},"action":{"type":"block"}}])";
    WebKitUserContentFilterStore* store =
        webkit_user_content_filter_store_new((cache_dir + "/content-filters").c_str());
    // The size leaves out the terminating zero, which is not part of the JSON.
    GBytes* rules = g_bytes_new_static(kRules, sizeof kRules - 1);
    webkit_user_content_filter_store_save(
        store, "qrl-no-remote", rules, nullptr,
        +[](GObject* src, GAsyncResult* res, gpointer p) {
          auto* self = static_cast<GtkAppImpl*>(p);
          GError* err = nullptr;
          WebKitUserContentFilter* filter =
              webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(src), res, &err);
          if (err) {
            std::cerr << "content filter: " << err->message << "\n";
            g_error_free(err);
          }
          if (filter) {
            webkit_user_content_manager_add_filter(self->content_, filter);
            webkit_user_content_filter_unref(filter);
          }
          self->filter_ready_ = true;
          // Views created before the store finished have queued their loads; these run in the
          // order the views were created. The ready flag is set first, so later loads go straight
          // through.
          for (auto& load : self->pending_loads_) load();
          self->pending_loads_.clear();
        },
        this);
    g_bytes_unref(rules);
    g_object_unref(store);
  }

  void load_when_safe(WebKitWebView* view, std::string url) {
    // The URL is captured by value because the load may run long after the caller's string is
    // gone.
    auto load = [view, url]() { webkit_web_view_load_uri(view, url.c_str()); };
    if (filter_ready_)
      load();
    else
      pending_loads_.push_back(load);
  }

  void on_automation(WebKitAutomationSession* session) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "quorlin-writer");
    webkit_application_info_set_version(info, 0, 9, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                       auto* app = static_cast<GtkAppImpl*>(self);
                       // An existing "main" window is handed out again. Otherwise the configured
                       // windows are created now, and the driver gets null if none carries that
                       // label.
                       if (auto* w = static_cast<GtkWindowImpl*>(app->window("main"))) return w->view();
                       app->create_windows();
                       auto* w = static_cast<GtkWindowImpl*>(app->window("main"));
                       return w ? w->view() : nullptr;
                     }),
                     this);
  }

  void ensure_windows() {
    // Activate and open can arrive repeatedly; once windows have been created, further calls leave
    // them as they are. Under automation only the driver's request creates them.
    if (automation_ || created_) return;
    create_windows();
  }

  void create_windows() {
    if (created_) return;
    // Set before any work, so a nested call during window creation or the setup hook returns at
    // once.
    created_ = true;
    for (const auto& cfg : config_.windows) create_window(cfg);
    // Released after the windows exist, because by then they keep the application alive. Letting
    // go earlier could end the main loop with no window open.
    if (held_) {
      g_application_release(G_APPLICATION(gtk_app_));
      held_ = false;
    }
    // Runs after the windows are in place, so the hook can find them by label.
    if (parts_.setup) parts_.setup(*this);
  }

  void create_window(const WindowConfig& cfg) {
    GtkWidget* win = gtk_application_window_new(gtk_app_);
    gtk_window_set_title(GTK_WINDOW(win), cfg.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(win), cfg.width, cfg.height);
    gtk_window_set_resizable(GTK_WINDOW(win), cfg.resizable);
    // The context, which carries the scheme handler, and the content manager, which carries the
    // shim, channel and filter, are given at construction because WebKit does not allow changing
    // them later.
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                                       "user-content-manager", content_,
                                                       "is-controlled-by-automation", automation_ ? TRUE : FALSE,
                                                       nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // The inspector shown by open_devtools works only with developer extras enabled.
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    if (g_getenv("QRL_CONSOLE_TO_STDOUT")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    attach_menu_slot(GTK_WINDOW(win), GTK_WIDGET(view));
    auto w = std::make_unique<GtkWindowImpl>(this, cfg, win, view);
    // Handlers below keep this pointer. It stays valid as the list grows, since growing moves the
    // unique_ptr and not the window object, and entries are removed only after the main loop ends.
    GtkWindowImpl* raw = w.get();
    windows_.push_back(std::move(w));
    g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkAppImpl::on_decide_policy), this);
    g_signal_connect(view, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* err, gpointer) -> gboolean {
                       std::cerr << "page load failed: " << (uri ? uri : "") << ": " << (err ? err->message : "")
                                 << "\n";
                       // FALSE lets WebKit go on to show its own error page.
                       return FALSE;
                     }),
                     nullptr);
    // Emitted when the page's script closes its window. The widget is destroyed directly, so the
    // page is not asked about a close it requested itself.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer w) {
                       auto* win = static_cast<GtkWindowImpl*>(w);
                       if (win->widget()) gtk_widget_destroy(win->widget());
                     }),
                     raw);
    g_signal_connect(win, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer w) { static_cast<GtkWindowImpl*>(w)->forget(); }),
                     raw);
    // A page with a close guard decides itself; it closes the window with destroy when it agrees.
    g_signal_connect(win, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer w) -> gboolean {
                       auto* win = static_cast<GtkWindowImpl*>(w);
                       if (!win->page_listens("window-close-requested")) return FALSE;
                       // TRUE stops GTK from destroying the window and leaves the decision to the
                       // page. If emit refuses because the view shows something else, FALSE lets
                       // the close go ahead, so the window cannot get stuck open.
                       return win->emit("window-close-requested", nlohmann::json::object()) ? TRUE : FALSE;
                     }),
                     raw);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer w) {
                       // Commit is the point where the new document replaces the old. Counts left
                       // from the old one would make "delete-event" wait for an answer that no
                       // script would give.
                       if (e == WEBKIT_LOAD_COMMITTED) static_cast<GtkWindowImpl*>(w)->forget_page_listeners();
                     }),
                     raw);
    // Files dropped on the window reach the page as real paths; WebKit's own navigation to them is refused.
    // WebKit asks for the drag data while the pointer moves and not again on the drop, so keep the last paths seen.
    g_signal_connect(view, "drag-data-received",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                    gpointer w) {
                       auto* win = static_cast<GtkWindowImpl*>(w);
                       // Cleared before reading, so dragging plain text after files leaves no old
                       // paths behind.
                       win->drag_paths.clear();
                       if (gchar** uris = gtk_selection_data_get_uris(data)) {
                         for (gchar** u = uris; *u; ++u) {
                           // Returns null for URIs that are not local files, such as web links;
                           // those are skipped.
                           gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
                           if (path) win->drag_paths.emplace_back(path);
                           g_free(path);
                         }
                         g_strfreev(uris);
                       }
                       if (win->drop_pending) win->deliver_drop();
                     }),
                     raw);
    g_signal_connect(view, "drag-drop", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer w) -> gboolean {
                       auto* win = static_cast<GtkWindowImpl*>(w);
                       // Covers both orders of arrival. With paths already seen the drop is
                       // delivered now; with none, it waits for the next "drag-data-received".
                       if (win->drag_paths.empty())
                         win->drop_pending = true;
                       else
                         win->deliver_drop();
                       // FALSE lets WebKit's own drop handling run as well.
                       return FALSE;
                     }),
                     raw);
    // The page saves the geometry after moves and resizes; tell it when either changes.
    g_signal_connect(win, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer w) -> gboolean {
                       static_cast<GtkWindowImpl*>(w)->report_geometry();
                       // FALSE passes the event on, so GTK still does its own work for the resize
                       // or move.
                       return FALSE;
                     }),
                     raw);
    gtk_widget_show(GTK_WIDGET(view));
    load_when_safe(view, std::string(kOrigin) + "/" + cfg.url);
    // A window configured as hidden still loads its page and appears when show is called.
    if (cfg.visible) gtk_widget_show_all(win);
  }

  GtkWindowImpl* window_of_view(WebKitWebView* view) {
    for (auto& w : windows_)
      if (w->view() == view) return w.get();
    return nullptr;
  }

  // Only our own pages load; web, mail and telephone links the writer clicks go to the desktop's handler.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    // Response decisions carry no navigation action, so they must be settled before the cast
    // below.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // Requests for a new window have a different type, so they are refused here even for app
    // pages.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(uri)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    // A user gesture is required, so a script or redirect alone does not start a desktop program.
    // A clicked "https" or "mailto" link is handed over; a clicked "file" link is simply refused.
    if (uri && webkit_navigation_action_is_user_gesture(action)) {
      gchar* scheme = g_uri_parse_scheme(uri);
      if (scheme && (!g_ascii_strcasecmp(scheme, "http") || !g_ascii_strcasecmp(scheme, "https") ||
                     !g_ascii_strcasecmp(scheme, "mailto") || !g_ascii_strcasecmp(scheme, "tel"))) {
        g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
      }
      g_free(scheme);
    }
    return TRUE;
  }

  void serve(WebKitURISchemeRequest* request) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!is_app_uri(uri)) {
      GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "not an app page");
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
    auto served = serve_page_file(parts_.files, path ? path : "/");
    if (!served) {
      GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
      webkit_uri_scheme_request_finish_error(request, err);
      g_error_free(err);
      return;
    }
    // On the heap because WebKit reads the stream after this function has returned.
    auto* bytes = new std::string(std::move(served.value().bytes));
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes->data(), static_cast<gssize>(bytes->size()), nullptr);
    // The stream borrows the bytes; they live as long as the stream does.
    g_object_set_data_full(G_OBJECT(stream), "qrl-bytes", bytes, +[](gpointer p) { delete static_cast<std::string*>(p); });
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
    webkit_uri_scheme_response_set_content_type(response, served.value().mime.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    // The response takes ownership of the headers, so they are not freed here.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  void on_message(JSCValue* value, WebKitScriptMessageReply* reply) {
    JSCContext* ctx = jsc_value_get_context(value);
    // The answer may come after this signal handler has returned, so reply and context are kept
    // alive by hand. deliver releases both, which means each message must be answered at some
    // point.
    webkit_script_message_reply_ref(reply);
    g_object_ref(ctx);
    // Shared by all copies of the answer function. The first delivery wins and later ones return
    // early, which keeps the two references from being released twice. It is read and written on
    // the main thread alone, so it needs no lock.
    auto answered = std::make_shared<bool>(false);
    Reply answer = [this, reply, ctx, answered](Result<nlohmann::json> result) {
      auto deliver = [reply, ctx, answered, result = std::move(result)]() {
        if (*answered) return;
        *answered = true;
        if (result) {
          // The result travels as JSON text inside a JavaScript string, not as a live object.
          std::string text = result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
          JSCValue* v = jsc_value_new_string(ctx, text.c_str());
          webkit_script_message_reply_return_value(reply, v);
          g_object_unref(v);
        } else {
          webkit_script_message_reply_return_error_message(reply, result.error().c_str());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(ctx);
      };
      // Handlers may answer from a worker thread, but WebKit objects belong to the main one, so
      // such answers are posted there.
      if (on_main_thread())
        deliver();
      else
        post(std::move(deliver));
    };

    // The bridge answers only our own page in the window that made the call.
    GtkWindowImpl* caller = nullptr;
    for (auto& w : windows_) {
      if (w->view() && is_app_uri(webkit_web_view_get_uri(w->view()))) {
        caller = w.get();
        break;
      }
    }
    if (!caller || !jsc_value_is_string(value)) {
      answer(Error{"the command bridge is only open to the application's own page"});
      return;
    }
    gchar* raw = jsc_value_to_string(value);
    // With exceptions turned off, bad JSON yields a discarded value, which fails the object test
    // below.
    nlohmann::json message = nlohmann::json::parse(raw ? raw : "", nullptr, false);
    g_free(raw);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
      answer(Error{"malformed command message"});
      return;
    }
    // Missing arguments become an empty object, so handlers can look up keys without testing for
    // null first.
    Invocation inv{message["cmd"].get<std::string>(), message.value("args", nlohmann::json::object()), caller};
    dispatch(inv, std::move(answer));
  }

  // Sends a call either to a named service or to the general command handler. A handler that
  // returns false is taken not to know the command, and the page gets a "not found" error.
  void dispatch(const Invocation& inv, Reply answer) {
    const std::string& name = inv.name;
    if (name.rfind("plugin:", 0) == 0) {
      auto bar = name.find('|');
      // For "plugin:event|listen", the prefix takes 7 characters and the bar is at index 12, so
      // the service is the 5 characters "event" and the command is "listen". Without a bar the
      // command is empty.
      std::string service = bar == std::string::npos ? name.substr(7) : name.substr(7, bar - 7);
      std::string command = bar == std::string::npos ? "" : name.substr(bar + 1);
      auto svc = std::find_if(parts_.services.begin(), parts_.services.end(),
                              [&](const auto& s) { return s.first == service; });
      // Listener counts are kept by the window itself, so these two commands are settled before
      // the service lookup and work without a registered "event" service.
      if (service == "event" && (command == "listen" || command == "unlisten")) {
        if (!inv.args.contains("event") || !inv.args["event"].is_string()) {
          answer(Error{"invalid args `event` for command `" + command + "`: expected a string"});
          return;
        }
        static_cast<GtkWindowImpl*>(inv.window)->add_page_listener(inv.args["event"].get<std::string>(),
                                                                   command == "listen" ? 1 : -1);
        answer(nlohmann::json(nullptr));
        return;
      }
      if (svc == parts_.services.end() || !svc->second) {
        answer(Error{"Command " + name + " not found"});
        return;
      }
      const auto& perms = config_.permissions;
      auto wp = perms.find(inv.window->label());
      // Starts as refused: the window's label, the service and the command must each be found in
      // the configured permissions for the call to go through.
      bool allowed = false;
      if (wp != perms.end()) {
        auto sp = wp->second.find(service);
        allowed = sp != wp->second.end() && sp->second.count(command) > 0;
      }
      if (!allowed) {
        answer(Error{service + "." + command + " not allowed on window \"" + inv.window->label() + "\""});
        return;
      }
      if (!svc->second(*this, inv, answer)) answer(Error{"Command " + name + " not found"});
      return;
    }
    if (!parts_.commands || !parts_.commands(*this, inv, answer)) answer(Error{"Command " + name + " not found"});
  }

  Builder::Impl& parts_;
  AppConfig config_;
  GtkApplication* gtk_app_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::vector<std::unique_ptr<GtkWindowImpl>> windows_;
  // Optional, so that exit(0) can be told apart from no exit call.
  std::optional<int> exit_code_;
  bool automation_ = false;
  bool created_ = false;
  bool held_ = false;
  bool filter_ready_ = false;
  std::vector<std::function<void()>> pending_loads_;
};

Builder::Builder() : impl_(std::make_unique<Impl>()) {}
Builder::~Builder() = default;

Builder& Builder::service(const std::string& name, CommandHandler handler) {
  // Services are searched in order of registration, so with a duplicate name the first one
  // answers. The other setters below replace the earlier value.
  impl_->services.emplace_back(name, std::move(handler));
  return *this;
}
Builder& Builder::setup(std::function<void(App&)> hook) {
  impl_->setup = std::move(hook);
  return *this;
}
Builder& Builder::commands(CommandHandler handler) {
  impl_->commands = std::move(handler);
  return *this;
}
Builder& Builder::on_open(std::function<void(App&, const std::vector<std::string>&, const std::string&)> hook) {
  impl_->on_open = std::move(hook);
  return *this;
}
Builder& Builder::page_files(std::vector<PageFile> files) {
  impl_->files = std::move(files);
  return *this;
}

int Builder::run(AppConfig config, int argc, char** argv) {
  // The application borrows impl_, so this Builder must stay alive until run returns, when the
  // main loop has ended.
  GtkAppImpl app(*impl_, std::move(config));
  return app.run(argc, argv);
}

// The casts hold because the windows created here are GtkWindowImpl objects. Both functions give
// null once the window has been destroyed.
WebKitWebView* native_web_view(Window& window) { return static_cast<GtkWindowImpl&>(window).view(); }
GtkWindow* native_window(Window& window) { return GTK_WINDOW(static_cast<GtkWindowImpl&>(window).widget()); }

}  // namespace qrl::fw
