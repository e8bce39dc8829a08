/*
 * Finds, downloads and installs updates. The check command tries the configured feeds in turn and
 * stores a found update under a number, the rid; download_and_install takes that rid, fetches the
 * package, verifies its signature and replaces the executable. Both go through Fetch, a chain of
 * asynchronous libsoup calls whose callbacks run on the main loop and end in done. UpdaterState is
 * shared by the two commands and by pending callbacks; only hashing and writing happen on a
 * separate thread.
 */
#include "framework/updater.h"

#include <libsoup/soup.h>

#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "core/update.h"
#include "framework/process.h"

namespace qrl::fw {
using nlohmann::json;

namespace {

// The fifth redirect is still followed; the sixth ends the fetch.
constexpr int kMaxRedirects = 5;
// Upper bound of one read, and so of the chunkLength in one Progress event.
constexpr size_t kChunk = 64 * 1024;

// Takes over err and frees it; the caller must not use it afterwards. A null err gives the
// fallback.
std::string error_text(GError* err, const char* fallback) {
  std::string text = err ? err->message : fallback;
  if (err) g_error_free(err);
  return text;
}

// Parses the address and compares the whole host, so a longer name that merely begins with
// "localhost" fails. The parser strips the brackets of an IPv6 host, hence the plain "::1".
bool is_loopback_https(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const char* host = g_uri_get_host(uri);
  bool ok = g_strcmp0(g_uri_get_scheme(uri), "https") == 0 && host &&
            (g_strcmp0(host, "127.0.0.1") == 0 || g_strcmp0(host, "localhost") == 0 || g_strcmp0(host, "::1") == 0);
  g_uri_unref(uri);
  return ok;
}

// One GET over https, following at most a few redirects and never one away from https. The body is
// refused once it grows past `limit`.
struct Fetch {
  SoupSession* session = nullptr;  // borrowed
  std::string url;
  uint64_t limit = 0;
  std::string too_large;  // the error text for a body past the limit
  // Called once the final 200 answer has arrived, with no value when the server states no length.
  // May be empty, like on_chunk.
  std::function<void(std::optional<uint64_t>)> on_start;
  std::function<void(size_t)> on_chunk;
  // Called at the end with status and body, or with the error. Required, unlike the two above.
  std::function<void(Result<std::pair<unsigned, std::string>>)> done;

  int redirects = 0;
  // Message and stream belong to the current hop; a redirect releases both before the next one
  // starts.
  SoupMessage* msg = nullptr;
  GInputStream* stream = nullptr;
  unsigned status = 0;
  std::string body;

  ~Fetch() {
    if (stream) g_object_unref(stream);
    if (msg) g_object_unref(msg);
  }
};

void fetch_start(std::shared_ptr<Fetch> f);

void fetch_finish(const std::shared_ptr<Fetch>& f, Result<std::pair<unsigned, std::string>> result) {
  if (f->stream) g_input_stream_close(f->stream, nullptr, nullptr);
  // Moved out of the Fetch, so whatever the callback captured is released when this returns, even
  // if someone still holds the Fetch.
  auto done = std::move(f->done);
  done(std::move(result));
}

void fetch_read(std::shared_ptr<Fetch> f) {
  // The C callback gets one pointer, so a heap copy of the shared_ptr keeps the Fetch alive while
  // the read is pending. The callback's unique_ptr deletes that copy on every path.
  auto* holder = new std::shared_ptr<Fetch>(f);
  g_input_stream_read_bytes_async(
      f->stream, kChunk, G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* src, GAsyncResult* res, gpointer p) {
        std::unique_ptr<std::shared_ptr<Fetch>> h(static_cast<std::shared_ptr<Fetch>*>(p));
        auto f = *h;
        GError* err = nullptr;
        GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(src), res, &err);
        if (!bytes) return fetch_finish(f, Error{"download failed: " + error_text(err, "read error")});
        gsize n = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &n));
        // An empty read is the end of the stream, so the body is complete.
        if (n == 0) {
          g_bytes_unref(bytes);
          return fetch_finish(f, std::pair{f->status, std::move(f->body)});
        }
        // Tested before appending, so the body never exceeds the limit: with a limit of 100, 90
        // bytes held and 20 read, 110 is refused.
        if (f->body.size() + n > f->limit) {
          g_bytes_unref(bytes);
          return fetch_finish(f, Error{f->too_large});
        }
        f->body.append(data, n);
        g_bytes_unref(bytes);
        if (f->on_chunk) f->on_chunk(n);
        // The next read starts only after this one is stored, so chunks stay in order and a single
        // read is pending at a time.
        fetch_read(f);
      },
      holder);
}

// Takes ownership of the stream. A redirect loops back to fetch_start(), a 200 goes on to
// fetch_read(), and the rest ends in fetch_finish().
void fetch_sent(std::shared_ptr<Fetch> f, GInputStream* stream) {
  f->stream = stream;
  f->status = soup_message_get_status(f->msg);
  SoupMessageHeaders* headers = soup_message_get_response_headers(f->msg);
  if (SOUP_STATUS_IS_REDIRECTION(f->status)) {
    const char* location = soup_message_headers_get_one(headers, "Location");
    if (!location) return fetch_finish(f, Error{"the update server sent a redirect without an address"});
    // Location may be relative: "/v2/feed" keeps the current scheme and host. An address that
    // cannot be resolved becomes empty and fails the https test below.
    gchar* next = g_uri_resolve_relative(f->url.c_str(), location, G_URI_FLAGS_NONE, nullptr);
    std::string target = next ? next : "";
    g_free(next);
    if (target.rfind("https://", 0) != 0)
      return fetch_finish(f, Error{"refused a redirect from https to an address that is not https"});
    if (++f->redirects > kMaxRedirects) return fetch_finish(f, Error{"too many redirects"});
    g_input_stream_close(f->stream, nullptr, nullptr);
    g_object_unref(f->stream);
    f->stream = nullptr;
    g_object_unref(f->msg);
    f->msg = nullptr;
    f->url = target;
    return fetch_start(f);
  }
  // Reported as success with an empty body; the check command reads it as "no update".
  if (f->status == SOUP_STATUS_NO_CONTENT) return fetch_finish(f, std::pair{f->status, std::string()});
  if (f->status != SOUP_STATUS_OK)
    return fetch_finish(f, Error{"the update server answered HTTP " + std::to_string(f->status)});
  std::optional<uint64_t> length;
  // Only this encoding states a size up front. A chunked answer leaves length empty and is held to
  // the limit in fetch_read() alone.
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
    length = static_cast<uint64_t>(soup_message_headers_get_content_length(headers));
    if (*length > f->limit) return fetch_finish(f, Error{f->too_large});
  }
  if (f->on_start) f->on_start(length);
  fetch_read(f);
}

void fetch_start(std::shared_ptr<Fetch> f) {
  if (f->url.rfind("https://", 0) != 0) return fetch_finish(f, Error{"the update address is not https: " + f->url});
  f->msg = soup_message_new("GET", f->url.c_str());
  if (!f->msg) return fetch_finish(f, Error{"invalid update address: " + f->url});
  // Otherwise libsoup would follow redirects itself, past the https rule and the count in
  // fetch_sent().
  soup_message_add_flags(f->msg, SOUP_MESSAGE_NO_REDIRECT);
  auto* holder = new std::shared_ptr<Fetch>(f);
  soup_session_send_async(
      f->session, f->msg, G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* src, GAsyncResult* res, gpointer p) {
        std::unique_ptr<std::shared_ptr<Fetch>> h(static_cast<std::shared_ptr<Fetch>*>(p));
        GError* err = nullptr;
        GInputStream* stream = soup_session_send_finish(SOUP_SESSION(src), res, &err);
        if (!stream) return fetch_finish(*h, Error{"could not reach the update server: " + error_text(err, "error")});
        fetch_sent(*h, stream);
      },
      holder);
}

struct UpdaterState {
  App& app;
  UpdaterSettings settings;
  // Once add_updater_service() has run, either this is set or key_error holds text. The install
  // thread relies on that when it dereferences the key.
  std::optional<MinisignKey> key;
  std::string key_error;
  SoupSession* session = nullptr;
  // Updates already offered, by rid. Entries stay after an attempt, so a failed download can be
  // tried again with the same rid.
  std::map<int64_t, FeedUpdate> found;
  int64_t next_rid = 1;
  // Atomic because the install thread clears it while the main loop tests it.
  std::atomic<bool> installing{false};

  explicit UpdaterState(App& a) : app(a) {}
  ~UpdaterState() {
    if (session) g_object_unref(session);
  }
};

// A file that cannot be read gives an empty string, which the JSON parser then rejects.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Tries endpoint index and, on a failed fetch or an unreadable feed, calls itself with index + 1.
// If all fail, the page gets the last error: with two endpoints, the second one's. A 204 or a feed
// without an update ends the search at once.
void check_endpoint(std::shared_ptr<UpdaterState> st, size_t index, std::string last_error, Reply reply) {
  if (index >= st->settings.endpoints.size())
    return reply(Error{last_error.empty() ? "no update address is configured" : last_error});
  auto f = std::make_shared<Fetch>();
  f->session = st->session;
  f->url = fill_update_url(st->settings.endpoints[index], "linux", build_arch(), st->app.config().version);
  f->limit = kMaxFeedBytes;
  f->too_large = "the update feed's answer is too large";
  f->done = [st, index, reply](Result<std::pair<unsigned, std::string>> r) {
    if (!r) return check_endpoint(st, index + 1, r.error(), reply);
    if (r.value().first == SOUP_STATUS_NO_CONTENT) return reply(json(nullptr));
    auto feed = parse_update_feed(r.value().second, st->app.config().version);
    if (!feed) return check_endpoint(st, index + 1, feed.error(), reply);
    if (!feed.value()) return reply(json(nullptr));
    const int64_t rid = st->next_rid++;
    const FeedUpdate& u = *feed.value();
    st->found[rid] = u;
    // The package address and signature stay on this side. The page gets only the rid to hand
    // back, so it cannot choose what is downloaded.
    reply(json{{"rid", rid}, {"version", u.version}, {"notes", u.notes}, {"currentVersion", st->app.config().version}});
  };
  fetch_start(f);
}

}  // namespace

// Fixed when compiled, so it names the build and not the machine. It is filled into the feed
// address.
const char* build_arch() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__arm__)
  return "armv7";
#elif defined(__i386__)
  return "i686";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

Result<UpdaterSettings> updater_settings(const App& app) {
  UpdaterSettings s{app.config().update_endpoints, app.config().update_pubkey, ""};
  const char* test_file = g_getenv("QRL_TEST_UPDATER");
  // The test file counts only under automation; otherwise the configured endpoints and key stand.
  if (!app.automation() || !test_file || !*test_file) return s;
  auto j = json::parse(read_text(test_file), nullptr, false);
  // is_object() must come first, since value() throws on other JSON types. A missing entry reads
  // as null and so fails is_string().
  if (!j.is_object() || !j.value("endpoint", json()).is_string() || !j.value("pubkey", json()).is_string())
    return Error{"the test updater settings are not readable"};
  s.endpoints = {j["endpoint"].get<std::string>()};
  s.pubkey = j["pubkey"].get<std::string>();
  s.ca_file = j.value("ca", "");
  if (!is_loopback_https(s.endpoints[0])) return Error{"the test update feed must be a loopback https address"};
  return s;
}

// Bad settings or a bad key do not stop the registration. The text is kept in key_error, and both
// commands answer with it.
void add_updater_service(CommandRegistry& registry, App& app) {
  auto st = std::make_shared<UpdaterState>(app);
  auto settings = updater_settings(app);
  if (settings) {
    st->settings = settings.value();
  } else {
    st->key_error = settings.error();
  }
  if (st->key_error.empty()) {
    auto key = parse_minisign_key(st->settings.pubkey);
    if (key)
      st->key = key.value();
    else
      st->key_error = key.error();
  }

  // Both commands pass through here, so a key error is answered before any network use. The
  // session is created at first need; the pointer stays owned by st.
  auto session = [st]() -> Result<SoupSession*> {
    if (!st->key_error.empty()) return Error{st->key_error};
    if (st->session) return st->session;
    st->session = soup_session_new_with_options("timeout", 60, "idle-timeout", 60, nullptr);
    std::string agent = st->app.config().program_name + "/" + st->app.config().version;
    soup_session_set_user_agent(st->session, agent.c_str());
    if (!st->settings.ca_file.empty()) {
      GError* err = nullptr;
      GTlsDatabase* db = g_tls_file_database_new(st->settings.ca_file.c_str(), &err);
      if (!db) return Error{"the test certificate cannot be read: " + error_text(err, "error")};
      soup_session_set_tls_database(st->session, db);
      // The session holds its own reference to the database, so ours is dropped.
      g_object_unref(db);
    }
    return st->session;
  };

  registry.add_later("plugin:updater|check", [st, session](const Args&, const Call&, Reply reply) {
    auto s = session();
    if (!s) return reply(Error{s.error()});
    check_endpoint(st, 0, "", std::move(reply));
  });

  registry.add_later("plugin:updater|download_and_install", [st, session](const Args& args, const Call& call, Reply reply) {
    auto rid = args.i32("rid");
    if (!rid) return reply(Error{rid.error()});
    auto it = st->found.find(rid.value());
    if (it == st->found.end()) return reply(Error{"no such update: " + std::to_string(rid.value())});
    auto s = session();
    if (!s) return reply(Error{s.error()});
    const auto exe = executable_path();
    if (exe.empty()) return reply(Error{"the program cannot tell where it is installed"});
    if (auto ok = check_replaceable(exe); !ok) return reply(Error{ok.error()});
    // The last test before the download: an earlier refusal must not leave the flag set. From here
    // on, done or the install thread has to clear it.
    if (st->installing.exchange(true)) return reply(Error{"an update is already being installed"});

    const FeedUpdate update = it->second;
    const std::string window = call.window;
    const int64_t id = rid.value();
    // Looks the window up for each event. If it has closed, events are dropped and the download
    // goes on.
    auto emit = [st, window, id](json payload) {
      payload["rid"] = id;
      if (Window* w = st->app.window(window)) w->emit("updater-download", payload);
    };
    auto f = std::make_shared<Fetch>();
    f->session = s.value();
    f->url = update.url;
    f->limit = kMaxPackageBytes;
    f->too_large = "the update package is too large";
    f->on_start = [emit](std::optional<uint64_t> length) {
      emit({{"event", "Started"}, {"contentLength", length ? json(*length) : json(nullptr)}});
    };
    f->on_chunk = [emit](size_t n) { emit({{"event", "Progress"}, {"chunkLength", n}}); };
    f->done = [st, update, exe, emit, reply](Result<std::pair<unsigned, std::string>> r) {
      // A 204 also arrives as a success, but with no package, so the status is tested as well.
      if (!r || r.value().first != SOUP_STATUS_OK) {
        st->installing = false;
        return reply(Error{r ? "the update server sent no package" : r.error()});
      }
      emit({{"event", "Finished"}});
      // Hashing and writing tens of MiB stays off the main loop.
      std::thread([st, update, exe, reply, package = std::move(r.value().second)] {
        Status verified = verify_minisign(*st->key, package, update.signature);
        // The executable is replaced only after the signature has verified; otherwise the
        // verification error is passed on as the result and the file stays untouched.
        Status installed = verified ? replace_executable(exe, package) : verified;
        // Cleared before the reply, so a page that tries again on receiving the answer is not
        // turned away.
        st->installing = false;
        if (!installed) return reply(Error{installed.error()});
        reply(json(nullptr));
      }).detach();
    };
    fetch_start(f);
  });
}

}  // namespace qrl::fw
