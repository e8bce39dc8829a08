// qrl-bare-host: a bare web view that loads one page of our own from the built page folder, for measuring the
// engine without the program. It starts its view the way the program does (same paint mode, same settings, the
// same app:// origin) and can be driven by WebKitWebDriver the same way, so that only the page differs.
//
//   qrl-bare-host [--automation] [--page PATH] [--root DIR] [--title TEXT] [--width N] [--height N]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "framework/page_mime.h"
#include "framework/paint_mode.h"

#ifndef QRL_BARE_PAGE_ROOT
// The build can define its own folder; otherwise this relative path is resolved from the directory
// the program is started in.
#define QRL_BARE_PAGE_ROOT "web-dist-bare"
#endif

namespace {

constexpr const char* kScheme = "app";
constexpr const char* kOrigin = "app://localhost";
// The name a WebDriver client asks for as its browserName.
constexpr const char* kAutomationName = "qrl-bare-host";

struct Options {
  bool automation = false;
  std::string page = "bare-contenteditable.html";
  std::filesystem::path root = QRL_BARE_PAGE_ROOT;
  std::string title = "qrl-bare-host";
  int width = 1080;
  int height = 810;
};

// One instance lives on main's stack for the whole run and is handed by address to the scheme
// handler and the signal callbacks, which capture nothing and reach their state through that
// pointer. window and view are filled in by create_view and go back to null together when the
// window is destroyed.
struct Host {
  Options opts;
  WebKitWebContext* context = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
};

// Ends the request with an error in GLib's I/O domain, so code has to be a G_IO_ERROR value. The
// error remains owned here and is freed after the call; callers return at once, as a request is
// finished only once.
void fail_request(WebKitURISchemeRequest* request, int code, const char* message) {
  GError* err = g_error_new_literal(G_IO_ERROR, code, message);
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
}

// Files under the root only: a path that leaves it (.., links out) is refused.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* host = static_cast<Host*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (uri.rfind(std::string(kOrigin) + "/", 0) != 0) return fail_request(request, G_IO_ERROR_PERMISSION_DENIED, "not ours");
  const char* raw = webkit_uri_scheme_request_get_path(request);
  std::string path = raw && *raw ? raw : "/";
  if (path == "/") path = "/" + host->opts.page;
  std::error_code ec;
  const auto root = std::filesystem::weakly_canonical(host->opts.root, ec);
  // The leading slash is dropped because joining an absolute path would replace the root instead
  // of extending it. Links and .. are resolved before the comparison below, and a file that does
  // not exist still yields a path, so it can get the not-found answer.
  const auto file = std::filesystem::weakly_canonical(root / path.substr(1), ec);
  const auto rel = file.lexically_relative(root);
  // With root /srv/bare, the file /srv/x/a.js gives ../x/a.js and is refused, while
  // /srv/bare/js/a.js gives js/a.js and passes. Whole components are compared, so a name such as
  // ..a.js inside the root is still served.
  if (ec || rel.empty() || *rel.begin() == "..") return fail_request(request, G_IO_ERROR_PERMISSION_DENIED, "outside the root");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail_request(request, G_IO_ERROR_NOT_FOUND, "no such page file");
  std::ostringstream ss;
  ss << in.rdbuf();
  // The stream reads this memory without copying it and can be read after this function returns,
  // so the bytes must live on the heap.
  auto* bytes = new std::string(ss.str());
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes->data(), static_cast<gssize>(bytes->size()), nullptr);
  // Ties the string's lifetime to the stream: it is deleted when the last reference to the stream
  // goes.
  g_object_set_data_full(G_OBJECT(stream), "qrl-bytes", bytes, +[](gpointer p) { delete static_cast<std::string*>(p); });
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
  webkit_uri_scheme_response_set_content_type(response, page_mime_type(file).c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The window is the view alone, sized as the program's view is (the program's menu bar is not part of the page).
WebKitWebView* create_view(Host& host) {
  // A repeated create-web-view signal gets the view that is already open instead of a second
  // window.
  if (host.view) return host.view;
  host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(host.window), host.opts.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(host.window), host.opts.width, host.opts.height);
  // The context and the automation flag can be set only at construction, hence g_object_new with
  // properties instead of a later setter.
  host.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.context, "is-controlled-by-automation",
                                           host.opts.automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(host.view);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // As the program's window (window.cpp): painted without compositing layers.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Only the variable's presence counts: an empty value turns this on too.
  if (g_getenv("QRL_CONSOLE_TO_STDOUT")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  gtk_container_add(GTK_CONTAINER(host.window), GTK_WIDGET(host.view));
  g_signal_connect(host.view, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* err, gpointer) -> gboolean {
                     std::cerr << "page load failed: " << (uri ? uri : "") << ": " << (err ? err->message : "") << "\n";
                     // FALSE lets WebKit's own handling of the failure continue after the message
                     // is printed.
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(host.view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                     auto* h = static_cast<Host*>(data);
                     // Destroying the window runs the destroy handler below, which clears both
                     // pointers and ends the main loop.
                     if (h->window) gtk_widget_destroy(h->window);
                   }),
                   &host);
  g_signal_connect(host.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* h = static_cast<Host*>(data);
                     h->window = nullptr;
                     h->view = nullptr;
                     gtk_main_quit();
                   }),
                   &host);
  // Loaded after the handlers are connected, so a failure of this first load is reported as well.
  webkit_web_view_load_uri(host.view, (std::string(kOrigin) + "/" + host.opts.page).c_str());
  gtk_widget_show_all(host.window);
  gtk_widget_grab_focus(GTK_WIDGET(host.view));
  return host.view;
}

// Fills o from the flags and returns false for an unknown flag, a missing value or a size that is
// not positive. o may be partly changed by then, so the caller must not go on with it.
bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Advances i past the value, so the loop does not read it as a flag; "--page" as the last
    // argument gives null.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--automation") {
      o.automation = true;
    } else if (a == "--page" || a == "--root" || a == "--title" || a == "--width" || a == "--height") {
      const char* v = value();
      if (!v) return false;
      if (a == "--page") o.page = v;
      if (a == "--root") o.root = v;
      if (a == "--title") o.title = v;
      if (a == "--width") o.width = std::atoi(v);
      if (a == "--height") o.height = std::atoi(v);
    } else {
      return false;
    }
  }
  while (!o.page.empty() && o.page.front() == '/') o.page.erase(0, 1);
  // atoi turns text that is not a number into 0, so "--width abc" is refused here together with
  // zero and negative sizes.
  return o.width > 0 && o.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Host host;
  if (!parse(argc, argv, host.opts)) {
    std::cerr << "usage: qrl-bare-host [--automation] [--page PATH] [--root DIR] [--title TEXT] [--width N] [--height N]\n";
    return 2;
  }
  // The program's own choice, made the same way before the web process starts.
  qrl::fw::choose_paint_mode();
  gtk_init(nullptr, nullptr);

  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new_ephemeral();
  host.context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // The scheme has to be registered before a view loads from it. The host's address stays valid
  // because main does not return until the loop has ended.
  webkit_web_context_register_uri_scheme(host.context, kScheme, serve, &host, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(host.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  // Under automation no window opens at first: the main loop waits for a session, whose
  // create-web-view signal builds the view. Otherwise the view is created right away.
  if (host.opts.automation) {
    webkit_web_context_set_automation_allowed(host.context, TRUE);
    g_signal_connect(host.context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, kAutomationName);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                                          return create_view(*static_cast<Host*>(d));
                                        }),
                                        data);
                     }),
                     &host);
  } else {
    create_view(host);
  }
  gtk_main();
  g_object_unref(host.context);
  return 0;
}
