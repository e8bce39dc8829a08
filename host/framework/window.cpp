/*
 * Builds a GTK window around a WebKit view and carries the traffic between page and application:
 * script messages go to the application object, and events go back through emit as evaluated
 * JavaScript. The constructor prepares the content manager, then the widgets, then the signals,
 * and hands over the page load only after that. Sizes and positions cross this interface in device
 * pixels while GTK counts logical units, so getters multiply by the scale factor and setters
 * divide by it. Destroying the widget nulls the window and view pointers, which is why methods
 * test them before touching GTK.
 */
#include <algorithm>
#include <iostream>

#include "framework/gtk_app.h"
#include "framework/menu_bar.h"
#include "framework/native.h"
#include "framework/page_shim.h"
#include "base/page_path.h"

namespace qrl::fw {

GtkWindowImpl::GtkWindowImpl(GtkAppImpl& app, WindowConfig cfg) : app_(app), cfg_(std::move(cfg)) {
  content_ = webkit_user_content_manager_new();
  for (int i = 0; i < 4; ++i) bridge_token_ += std::to_string(g_random_int());
  // The token goes into a copy of the script, at the first occurrence of the placeholder; without
  // a placeholder the script is injected unchanged.
  std::string shim_source = kPageShim;
  const std::string placeholder = "__QRL_BRIDGE_TOKEN__";
  if (const auto at = shim_source.find(placeholder); at != std::string::npos)
    shim_source.replace(at, placeholder.size(), bridge_token_);
  // Injection at document start makes the bridge exist before the page's own scripts run; frames
  // inside the page don't get it.
  WebKitUserScript* shim = webkit_user_script_new(shim_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, shim);
  webkit_user_script_unref(shim);
  // This only opens the channel. The handler that answers is connected in connect_signals, still
  // before the load.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kChannel, nullptr);
  app_.filter_content(content_);

  window_ = gtk_application_window_new(app_.gtk_app());
  gtk_window_set_title(GTK_WINDOW(window_), cfg_.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), cfg_.width, cfg_.height);
  gtk_window_set_resizable(GTK_WINDOW(window_), cfg_.resizable);
  // These properties can be set only at construction, hence g_object_new instead of setters
  // afterwards.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(), "user-content-manager",
                                       content_, "is-controlled-by-automation", app_.automation() ? TRUE : FALSE,
                                       nullptr));
  install_input_method(view_, app_.automation());
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Drawn without compositing layers (measured under Xvfb): a keystroke in a long script reaches the
  // screen in a third of the time (12 against 36-42 ms). Wheel frames take twice as long (40 against
  // 18 ms at 1920 px, as in a bare page), but typing is what a writer does most; no GPU is needed.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // Only the variable's presence counts, so an empty value turns this on as well.
  if (g_getenv("QRL_CONSOLE_TO_STDOUT")) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  attach_menu_slot(GTK_WINDOW(window_), GTK_WIDGET(view_));
  connect_signals();
  gtk_widget_show(GTK_WIDGET(view_));
  app_.load_when_safe(view_, std::string(kOrigin) + "/" + cfg_.url);
  if (cfg_.visible) gtk_widget_show_all(window_);
}

// The handlers hold raw pointers to this object and to the application, so they must go before the
// object does. Once the widget is destroyed, window_ is null and its handlers went with it. The
// policy handler was connected with &app_ as its data, so disconnecting by this would miss it. The
// last line gives back the constructor's own reference to the content manager.
GtkWindowImpl::~GtkWindowImpl() {
  g_signal_handlers_disconnect_by_data(content_, this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(view_, &app_);
  }
  g_object_unref(content_);
}

// The lambdas capture nothing, as GLib needs plain C function pointers; the object travels in the
// user data argument instead.
void GtkWindowImpl::connect_signals() {
  // The page's calls; the handler belongs to this window's content manager alone.
  g_signal_connect(content_, (std::string("script-message-with-reply-received::") + kChannel).c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     auto* w = static_cast<GtkWindowImpl*>(self);
                     w->app_.on_message(*w, value, reply);
                     // TRUE tells WebKit the message is handled, so the reply may be given after
                     // this handler returns.
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkAppImpl::on_decide_policy), &app_);
  g_signal_connect(view_, "load-failed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* err, gpointer) -> gboolean {
                     std::cerr << "page load failed: " << (uri ? uri : "") << ": " << (err ? err->message : "")
                               << "\n";
                     // FALSE lets WebKit go on to its own error page after the log line.
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     auto* w = static_cast<GtkWindowImpl*>(self);
                     // The page asked for this itself, so the window is destroyed directly; no
                     // delete-event is raised and the close guard isn't asked again.
                     if (w->window_) gtk_widget_destroy(w->window_);
                   }),
                   this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* w = static_cast<GtkWindowImpl*>(self);
                     // The view is a child of the window and dies with it, so both pointers are
                     // cleared together.
                     w->window_ = nullptr;
                     w->view_ = nullptr;
                   }),
                   this);
  // A page with a close guard decides itself; it closes the window with destroy when it agrees.
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     auto* w = static_cast<GtkWindowImpl*>(self);
                     // FALSE lets GTK close the window, TRUE keeps it open. If the view shows
                     // something other than an app page, emit returns false and the window closes
                     // although a listener was counted.
                     if (!w->page_listens("window-close-requested")) return FALSE;
                     return w->emit("window-close-requested", nlohmann::json::object()) ? TRUE : FALSE;
                   }),
                   this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer self) {
                     // A committed load replaces the document and its listeners. Old counts would
                     // make the close guard wait for a page that no longer exists.
                     if (e == WEBKIT_LOAD_COMMITTED) static_cast<GtkWindowImpl*>(self)->page_listeners_.clear();
                   }),
                   this);
  // Files dropped on the window reach the page as real paths; WebKit's own navigation to them is refused.
  g_signal_connect(view_, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                  gpointer self) {
                     auto* w = static_cast<GtkWindowImpl*>(self);
                     // The paths and the drop arrive as separate signals in either order.
                     // Whichever comes second calls deliver_drop; drop_pending_ records a drop
                     // that came first. Clearing here keeps an earlier drag's paths out of this
                     // one.
                     w->drag_paths_.clear();
                     if (gchar** uris = gtk_selection_data_get_uris(data)) {
                       for (gchar** u = uris; *u; ++u) {
                         gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
                         // A URI that names no local file gives null and is skipped; g_free
                         // accepts null.
                         if (path) w->drag_paths_.emplace_back(path);
                         g_free(path);
                       }
                       g_strfreev(uris);
                     }
                     if (w->drop_pending_) w->deliver_drop();
                   }),
                   this);
  g_signal_connect(view_, "drag-drop",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self) -> gboolean {
                     auto* w = static_cast<GtkWindowImpl*>(self);
                     // An empty list means the data isn't here yet. If it then brings no files,
                     // deliver_drop still resets the flag.
                     if (w->drag_paths_.empty())
                       w->drop_pending_ = true;
                     else
                       w->deliver_drop();
                     // FALSE leaves the drop to WebKit's own handling as well.
                     return FALSE;
                   }),
                   this);
  // The page saves the geometry after moves and resizes; tell it when either changes.
  g_signal_connect(window_, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<GtkWindowImpl*>(self)->report_geometry();
                     return FALSE;
                   }),
                   this);
}

// The gate for emit: it keeps events from going to a page outside the app or to a view that is
// gone.
bool GtkWindowImpl::shows_app_page() const { return view_ && is_app_uri(webkit_web_view_get_uri(view_)); }

double GtkWindowImpl::scale_factor() {
  if (!window_) return 1;
  return gtk_widget_get_scale_factor(window_);
}

// At scale 2, a logical 800 by 600 is reported as 1600 by 1200. Sizes of zero or less are refused
// before the conversion to unsigned.
std::optional<Size> GtkWindowImpl::inner_size() {
  if (!window_) return std::nullopt;
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  if (w <= 0 || h <= 0) return std::nullopt;
  double s = scale_factor();
  return Size{static_cast<uint32_t>(w * s), static_cast<uint32_t>(h * s)};
}

// The frame extents include the window manager's border and title bar, unlike inner_size.
std::optional<Size> GtkWindowImpl::outer_size() {
  GdkWindow* gw = realized();
  if (!gw) return std::nullopt;
  GdkRectangle r;
  gdk_window_get_frame_extents(gw, &r);
  double s = scale_factor();
  return Size{static_cast<uint32_t>(r.width * s), static_cast<uint32_t>(r.height * s)};
}

// Coordinates are signed, since a window can lie left of or above the origin.
std::optional<Point> GtkWindowImpl::outer_position() {
  GdkWindow* gw = realized();
  if (!gw) return std::nullopt;
  GdkRectangle r;
  gdk_window_get_frame_extents(gw, &r);
  double s = scale_factor();
  return Point{static_cast<int32_t>(r.x * s), static_cast<int32_t>(r.y * s)};
}

// The origin is that of the window's content, so it differs from outer_position by the frame's
// left and top thickness.
std::optional<Point> GtkWindowImpl::inner_position() {
  GdkWindow* gw = realized();
  if (!gw) return std::nullopt;
  int x = 0, y = 0;
  gdk_window_get_origin(gw, &x, &y);
  double s = scale_factor();
  return Point{static_cast<int32_t>(x * s), static_cast<int32_t>(y * s)};
}

// Uses the monitor's own scale factor: a monitor starting at logical x 1920 with scale 2 is
// reported at 3840.
std::optional<Rect> GtkWindowImpl::current_monitor() {
  GdkWindow* gw = realized();
  if (!gw) return std::nullopt;
  GdkMonitor* m = gdk_display_get_monitor_at_window(gdk_window_get_display(gw), gw);
  if (!m) return std::nullopt;
  GdkRectangle g;
  gdk_monitor_get_geometry(m, &g);
  int s = gdk_monitor_get_scale_factor(m);
  return Rect{g.x * s, g.y * s, g.width * s, g.height * s};
}

// Needs no window, so it still answers after this one is destroyed. Work areas leave out space
// reserved by panels and docks.
std::optional<std::vector<Rect>> GtkWindowImpl::monitor_work_areas() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return std::nullopt;
  std::vector<Rect> out;
  int n = gdk_display_get_n_monitors(d);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(d, i);
    if (!m) continue;
    GdkRectangle g;
    gdk_monitor_get_workarea(m, &g);
    int s = gdk_monitor_get_scale_factor(m);
    out.push_back(Rect{g.x * s, g.y * s, g.width * s, g.height * s});
  }
  return out;
}

// Fractions are cut off: 801 device pixels at scale 2 become 400. The floor of 1 is there because
// GTK refuses a size of zero.
Status GtkWindowImpl::set_inner_size(Size size) {
  if (!window_) return Error{"window is gone"};
  double s = scale_factor();
  gtk_window_resize(GTK_WINDOW(window_), std::max(1, static_cast<int>(size.width / s)),
                    std::max(1, static_cast<int>(size.height / s)));
  return ok_status();
}

Status GtkWindowImpl::set_outer_position(Point pos) {
  if (!window_) return Error{"window is gone"};
  double s = scale_factor();
  gtk_window_move(GTK_WINDOW(window_), static_cast<int>(pos.x / s), static_cast<int>(pos.y / s));
  return ok_status();
}

Status GtkWindowImpl::show() {
  if (!window_) return Error{"window is gone"};
  gtk_widget_show_all(window_);
  return ok_status();
}

bool GtkWindowImpl::is_visible() { return window_ && gtk_widget_get_visible(window_); }

// Focus goes to the view, so that typing reaches the page without a click.
Status GtkWindowImpl::present_and_focus() {
  if (!window_) return Error{"window is gone"};
  gtk_window_present(GTK_WINDOW(window_));
  if (view_) gtk_widget_grab_focus(GTK_WIDGET(view_));
  return ok_status();
}

void GtkWindowImpl::set_title(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

// GTK may return null for a title, from which a std::string can't be built.
std::string GtkWindowImpl::title() {
  if (!window_) return {};
  const char* t = gtk_window_get_title(GTK_WINDOW(window_));
  return t ? t : "";
}

// Dumping the event name as JSON quotes and escapes it for the script; the && skips the call if
// the bridge object is missing. Bytes that aren't valid UTF-8 become replacement characters
// instead of an exception. A true result means the script was handed to the view, not that a
// listener ran.
bool GtkWindowImpl::emit(const std::string& event, const nlohmann::json& payload) {
  if (!shows_app_page()) return false;
  std::string script = "window.__QRL_HOST__&&window.__QRL_HOST__.__emit(" + nlohmann::json(event).dump() + "," +
                       payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
  return true;
}

// Configure events also come without a change, so the last values are compared first. A pure move
// sends window-moved alone. The new value is remembered whether or not emit could deliver it.
void GtkWindowImpl::report_geometry() {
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

void GtkWindowImpl::add_page_listener(const std::string& event, int delta) {
  int& n = page_listeners_[event];
  // Held at zero, so that one removal too many doesn't cancel a later registration.
  n = std::max(0, n + delta);
}

bool GtkWindowImpl::page_listens(const std::string& event) const {
  auto it = page_listeners_.find(event);
  return it != page_listeners_.end() && it->second > 0;
}

void GtkWindowImpl::deliver_drop() {
  drop_pending_ = false;
  if (drag_paths_.empty()) return;
  // The application learns of the paths before the page does, so a call the page makes in answer
  // finds them noted. It gets the system's paths, the page their converted form.
  app_.note_dropped(drag_paths_);
  std::vector<std::string> page_paths;
  for (const auto& p : drag_paths_) page_paths.push_back(path_to_page(p));
  emit("window-file-drop", {{"paths", page_paths}});
  // An empty list is how the next drop knows its data hasn't arrived.
  drag_paths_.clear();
}

void GtkWindowImpl::open_devtools() {
  if (!view_) return;
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
  if (inspector) webkit_web_inspector_show(inspector);
}

// Goes through delete-event, so a page with a close guard can hold the window open; destroy skips
// that question.
void GtkWindowImpl::close() {
  if (window_) gtk_window_close(GTK_WINDOW(window_));
}

void GtkWindowImpl::destroy() {
  if (window_) gtk_widget_destroy(window_);
}

// Frame and origin queries need a GdkWindow, which a window that was never shown lacks. Realizing
// creates it without showing anything.
GdkWindow* GtkWindowImpl::realized() {
  if (!window_) return nullptr;
  if (!gtk_widget_get_realized(window_)) gtk_widget_realize(window_);
  return gtk_widget_get_window(window_);
}

// Both casts are unchecked: the argument must be a GtkWindowImpl.
WebKitWebView* native_web_view(Window& window) { return static_cast<GtkWindowImpl&>(window).view(); }
GtkWindow* native_window(Window& window) { return GTK_WINDOW(static_cast<GtkWindowImpl&>(window).widget()); }

}  // namespace qrl::fw
