// The page is ours alone: app:// serves the embedded page files, navigation stays on them, and
// nothing is fetched from the network whatever a document might reference.
#include <iostream>

#include "framework/gtk_app.h"

namespace qrl::fw {

bool is_app_uri(const char* uri) {
  if (!uri) return false;
  const std::string u(uri);
  return u.rfind(std::string(kOrigin) + "/", 0) == 0 || u == kOrigin;
}

void GtkAppImpl::register_page_scheme() {
  // `this` is handed over without a destroy notify, so the app object must outlive the requests
  // made through the context.
  webkit_web_context_register_uri_scheme(
      context_, kScheme, +[](WebKitURISchemeRequest* request, gpointer self) { static_cast<GtkAppImpl*>(self)->serve(request); },
      this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

// Each way out finishes the request once, with an error or a 200 response. An unknown path is no
// error here, since serve_page_file() answers it with the index page.
void GtkAppImpl::serve(WebKitURISchemeRequest* request) {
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
  // On the heap, because WebKit reads the stream after this function has returned.
  auto* bytes = new std::string(std::move(served.value().bytes));
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes->data(), static_cast<gssize>(bytes->size()), nullptr);
  // The stream borrows the bytes; they live as long as the stream does.
  g_object_set_data_full(G_OBJECT(stream), "qrl-bytes", bytes, +[](gpointer p) { delete static_cast<std::string*>(p); });
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
  webkit_uri_scheme_response_set_content_type(response, served.value().mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  // Takes ownership of the headers, so they are not released here, unlike the response and the
  // stream.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Only our own pages load; web, mail and telephone links the writer clicks go to the desktop's handler.
gboolean GtkAppImpl::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer) {
  // A response decision is not a navigation decision, so it has to be dealt with before the cast
  // below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  // A request for a new window fails this test even for an app address, so it is ignored below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // Without the gesture check a script could start the desktop's programs by itself.
  if (uri && webkit_navigation_action_is_user_gesture(action)) {
    gchar* scheme = g_uri_parse_scheme(uri);
    if (scheme && (!g_ascii_strcasecmp(scheme, "http") || !g_ascii_strcasecmp(scheme, "https") ||
                   !g_ascii_strcasecmp(scheme, "mailto") || !g_ascii_strcasecmp(scheme, "tel"))) {
      g_app_info_launch_default_for_uri_async(uri, nullptr, nullptr, nullptr, nullptr);
    }
    g_free(scheme);
  }
  // TRUE tells WebKit that the decision has been made, so its default handler does not run.
  return TRUE;
}

// Pages start loading only once the filter is in place, so the first load is covered too.
void GtkAppImpl::block_remote_content(const std::string& cache_dir) {
  static const char kRules[] =
      R"([{"trigger":{"url-filter":"^https?://"},"action":{"type":"block"}},)"
      R"({"trigger":{"url-filter":"^wss?://"},"action":{"type":"block"}},)"
      R"({"trigger":{"url-filter":"^ftp://"},"action":{"type":"block"}}])";
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new((cache_dir + "/content-filters").c_str());
  // Minus one keeps the terminating zero out of the JSON. The bytes are not copied, which works
  // because kRules is static.
  GBytes* rules = g_bytes_new_static(kRules, sizeof kRules - 1);
  webkit_user_content_filter_store_save(
      store, "qrl-no-remote", rules, nullptr,
      +[](GObject* src, GAsyncResult* res, gpointer self) {
        GError* err = nullptr;
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(src), res, &err);
        if (err) {
          std::cerr << "content filter: " << err->message << "\n";
          g_error_free(err);
        }
        static_cast<GtkAppImpl*>(self)->filter_saved(filter);
      },
      this);
  g_bytes_unref(rules);
  // The save in progress holds its own reference to the store.
  g_object_unref(store);
}

void GtkAppImpl::filter_saved(WebKitUserContentFilter* filter) {
  filter_ = filter;
  // Windows created while the filter was being saved missed it in filter_content(); they get it
  // here, before their queued loads run.
  for (auto& w : windows_) filter_content(w->content());
  filter_ready_ = true;
  for (auto& load : pending_loads_) load();
  pending_loads_.clear();
}

// Does nothing while there is no filter; filter_saved() catches up on those windows.
void GtkAppImpl::filter_content(WebKitUserContentManager* content) {
  if (filter_) webkit_user_content_manager_add_filter(content, filter_);
}

void GtkAppImpl::load_when_safe(WebKitWebView* view, std::string url) {
  // The address is copied, but the view is borrowed and must still exist when a queued load runs.
  auto load = [view, url]() { webkit_web_view_load_uri(view, url.c_str()); };
  if (filter_ready_)
    load();
  else
    pending_loads_.push_back(load);
}

}  // namespace qrl::fw
