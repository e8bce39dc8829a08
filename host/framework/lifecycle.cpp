// The application's life: start-up, the windows, files handed over by the desktop, automation, exit.
#include <cstdio>
#include <iostream>

#include "framework/gtk_app.h"
#include "framework/main_loop.h"
#include "framework/paint_mode.h"
#include "framework/process.h"

namespace qrl::fw {

// Only a reference to the hooks and page files is kept, so the builder that owns them must outlive
// this object.
GtkAppImpl::GtkAppImpl(Builder::Impl& parts, AppConfig config) : parts_(parts), config_(std::move(config)) {}

GtkAppImpl::~GtkAppImpl() {
  // The windows must go first. Left to the members' own destruction, they would be torn down after
  // the web context had already been released.
  windows_.clear();
  if (filter_) webkit_user_content_filter_unref(filter_);
  if (context_) g_object_unref(context_);
}

Window* GtkAppImpl::window(const std::string& label) {
  // A destroyed window stays in the list with a null widget. Skipping it means callers never
  // receive a window whose native part is gone.
  for (auto& w : windows_)
    if (w->label() == label && w->widget()) return w.get();
  return nullptr;
}

Result<std::filesystem::path> GtkAppImpl::app_local_data_dir() {
  const char* base = g_get_user_data_dir();
  // Only the path is computed; the folder is not created here.
  if (!base || !*base) return Error{"unknown path"};
  return std::filesystem::path(base) / config_.identifier;
}

void GtkAppImpl::exit(int code) {
  // Stored before quitting, because run prefers this code to the status GTK returns.
  exit_code_ = code;
  if (gtk_app_) g_application_quit(G_APPLICATION(gtk_app_));
}

void GtkAppImpl::post_to_main(std::function<void()> fn) { post_to_main_loop(std::move(fn)); }

int GtkAppImpl::run(int argc, char** argv) {
  // Read by the web process, which inherits the environment when it starts.
  choose_paint_mode();
  // Before an update can replace the file, so a restart finds the new one under the same name.
  remember_executable_path();
  // With this flag, files on the command line arrive through the open signal instead of activate,
  // so both handlers have to make sure the windows exist.
  gtk_app_ = gtk_application_new(config_.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
  g_application_add_main_option(G_APPLICATION(gtk_app_), "version", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Print the program's version and exit", nullptr);
  g_application_add_main_option(G_APPLICATION(gtk_app_), "automation", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                "Allow the program to be driven by WebDriver", nullptr);
  // Runs before startup, which is why on_startup can rely on the automation flag. Returning 0 ends
  // the process with success right after printing the version, while -1 lets normal start-up
  // continue.
  g_signal_connect(gtk_app_, "handle-local-options", G_CALLBACK(+[](GApplication*, GVariantDict* opts, gpointer self) {
                     auto* app = static_cast<GtkAppImpl*>(self);
                     if (g_variant_dict_contains(opts, "version")) {
                       std::printf("%s %s\n", app->config_.product_name.c_str(), app->config_.version.c_str());
                       return 0;
                     }
                     app->automation_ = g_variant_dict_contains(opts, "automation");
                     return -1;
                   }),
                   this);
  g_signal_connect(gtk_app_, "startup",
                   G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<GtkAppImpl*>(self)->on_startup(); }),
                   this);
  g_signal_connect(gtk_app_, "activate",
                   G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<GtkAppImpl*>(self)->ensure_windows(); }),
                   this);
  g_signal_connect(gtk_app_, "open",
                   G_CALLBACK(+[](GApplication*, GFile** files, gint n, gchar*, gpointer self) {
                     auto* app = static_cast<GtkAppImpl*>(self);
                     std::vector<std::string> uris;
                     for (gint i = 0; i < n; ++i) {
                       gchar* uri = g_file_get_uri(files[i]);
                       if (uri) uris.emplace_back(uri);
                       g_free(uri);
                     }
                     // When the program is started with a file, no activate comes first, so the
                     // windows are created here, before the hook that may want to use them.
                     app->ensure_windows();
                     gchar* cwd = g_get_current_dir();
                     std::string cwd_s = cwd ? cwd : "/";
                     g_free(cwd);
                     if (app->parts_.on_open) app->parts_.on_open(*app, uris, cwd_s);
                   }),
                   this);
  int status = g_application_run(G_APPLICATION(gtk_app_), argc, argv);
  // Destroys the windows while the GtkApplication still exists; it is released on the next line.
  windows_.clear();
  g_object_unref(gtk_app_);
  gtk_app_ = nullptr;
  // Looked at only after the event loop has ended and the windows are gone, so the new process
  // does not overlap with them.
  if (restart_requested()) restart_process(argv, config_.identifier);
  if (exit_code_) return *exit_code_;
  return status;
}

void GtkAppImpl::on_startup() {
  // The command line has been read: the registry may choose backends by it.
  add_event_commands();
  if (parts_.commands) parts_.commands(registry_, *this);

  std::filesystem::path data_root;
  if (auto d = app_local_data_dir()) data_root = d.value();
  const char* cache = g_get_user_cache_dir();
  std::string data_dir = (data_root / "webview").string();
  std::string cache_dir = (std::filesystem::path(cache ? cache : "/tmp") / config_.identifier / "webview").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the data manager.
  g_object_unref(manager);

  // Startup comes before activate and open, so the scheme and the content filter are set up before
  // any window is created and starts loading.
  register_page_scheme();
  block_remote_content(cache_dir);
  set_window_icon();

  if (automation_) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       static_cast<GtkAppImpl*>(self)->on_automation(session);
                     }),
                     this);
    // No window exists until the driver asks for one; keep the application alive meanwhile.
    g_application_hold(G_APPLICATION(gtk_app_));
    held_ = true;
  }
}

void GtkAppImpl::set_window_icon() {
  // The icon the desktop entry names is this same picture, installed into the icon theme.
  auto png = serve_page_file(parts_.files, "/app-icon.png");
  // serve_page_file answers an unknown path with the index page, so success alone does not prove
  // that there is an icon; the MIME type does.
  if (!png || png.value().mime != "image/png") return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return;
  const auto& bytes = png.value().bytes;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    // The picture belongs to the loader and is only borrowed here. GTK takes its own reference, so
    // releasing the loader afterwards does no harm to the icon.
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_default_icon(icon);
  }
  g_object_unref(loader);
}

void GtkAppImpl::on_automation(WebKitAutomationSession* session) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config_.program_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Parts that cannot be read stay 0: 0.9.0 gives 0, 9 and 0, while 1.2 gives 1, 2 and 0.
  std::sscanf(config_.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                     auto* app = static_cast<GtkAppImpl*>(self);
                     const std::string& main = main_window_label(app->config_);
                     // The first request creates the windows, and later ones get the same view.
                     // Once the main window has been destroyed the answer is null, because
                     // create_windows works only once.
                     if (!app->window(main)) app->create_windows();
                     auto* w = static_cast<GtkWindowImpl*>(app->window(main));
                     return w ? w->view() : nullptr;
                   }),
                   this);
}

void GtkAppImpl::ensure_windows() {
  // Under automation an activate or open creates nothing; only the driver's request does.
  if (automation_ || created_) return;
  create_windows();
}

void GtkAppImpl::create_windows() {
  if (created_) return;
  // Set before the windows are built and the setup hook runs, so a call that comes back here from
  // either cannot create a second set.
  created_ = true;
  for (const auto& cfg : config_.windows) windows_.push_back(std::make_unique<GtkWindowImpl>(*this, cfg));
  // The hold from on_startup bridged the time without windows, so it is released only after they
  // have been built, and only once.
  if (held_) {
    g_application_release(G_APPLICATION(gtk_app_));
    held_ = false;
  }
  if (parts_.setup) parts_.setup(*this);
}

Builder::Builder() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it, and the public header
// only declares that type.
Builder::~Builder() = default;

// Like the other setters below, it replaces whatever was set before, so only the last hook counts.
Builder& Builder::setup(std::function<void(App&)> hook) {
  impl_->setup = std::move(hook);
  return *this;
}
Builder& Builder::commands(std::function<void(CommandRegistry&, App&)> fill) {
  impl_->commands = std::move(fill);
  return *this;
}
Builder& Builder::on_open(std::function<void(App&, const std::vector<std::string>&, const std::string&)> hook) {
  impl_->on_open = std::move(hook);
  return *this;
}
Builder& Builder::on_drop(std::function<void(const std::vector<std::string>&)> hook) {
  impl_->on_drop = std::move(hook);
  return *this;
}
Builder& Builder::page_files(std::vector<PageFile> files) {
  impl_->files = std::move(files);
  return *this;
}

int Builder::run(AppConfig config, int argc, char** argv) {
  // The application lives only for this call and borrows the builder's parts, which stay in place
  // until it has been destroyed.
  GtkAppImpl app(*impl_, std::move(config));
  return app.run(argc, argv);
}

}  // namespace qrl::fw
