#include "host_app.h"

#include <pthread.h>

#include <cstring>
#include <iostream>

#include "app_config.h"
#include <glib.h>

#include "commands.h"
#include "dialogs.h"
#include "menu_bar.h"
#include "opened_paths.h"
#include "pdf/export_pdf_command.h"
#include "services.h"
#include "window_geometry.h"

std::vector<qrl::fw::PageFile> embedded_page_files();

namespace quorlin_writer {

namespace {

class HostContext final : public qrl::CommandContext {
 public:
  HostContext(qrl::fw::App& app, qrl::fw::Window* window) : app_(app), window_(window) {}
  qrl::Result<std::filesystem::path> app_local_data_dir() override { return app_.app_local_data_dir(); }
  void request_exit(int code) override { app_.exit(code); }
  void open_devtools() override {
    if (window_) window_->open_devtools();
  }

 private:
  qrl::fw::App& app_;
  qrl::fw::Window* window_;
};

std::optional<qrl::ScreenRect> to_screen(const std::optional<qrl::fw::Rect>& r) {
  if (!r || r->width <= 0 || r->height <= 0) return std::nullopt;
  return qrl::ScreenRect{r->x, r->y, static_cast<uint32_t>(r->width), static_cast<uint32_t>(r->height)};
}

std::optional<qrl::WindowSize> to_size(const std::optional<qrl::fw::Size>& s) {
  if (!s) return std::nullopt;
  return qrl::WindowSize{s->width, s->height};
}

void setup_window_size(qrl::fw::Window& window, const std::optional<qrl::SavedWindow>& saved) {
  std::vector<qrl::ScreenRect> areas;
  if (auto list = window.monitor_work_areas())
    for (const auto& r : *list)
      if (auto s = to_screen(r)) areas.push_back(*s);
  auto placement = qrl::place_window(to_screen(window.current_monitor()), saved, to_size(window.outer_size()),
                                     to_size(window.inner_size()), areas);
  if (placement) {
    // Each step is independent: a failure does not stop the next.
    (void)window.set_inner_size({placement->width, placement->height});
    (void)window.set_outer_position({placement->x, placement->y});
  }
  (void)window.show();
}

// Builds the configuration on a thread with a large stack and waits for it.
qrl::Result<qrl::fw::AppConfig> build_config_on_startup_thread() {
  struct Job {
    std::optional<qrl::Result<qrl::fw::AppConfig>> result;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        static_cast<Job*>(p)->result = qrl::fw::parse_app_config(kAppConfigJson);
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::cerr << "unable to create thread with 8MiB stack: " << std::strerror(rc) << "\n";
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace

void setup_main_window(qrl::fw::App& app) {
  qrl::fw::Window* window = app.window("main");
  if (!window) return;
  std::optional<qrl::SavedWindow> saved;
  if (auto dir = app.app_local_data_dir()) saved = qrl::saved_window_size(dir.value());
  setup_window_size(*window, saved);
}

void deliver_open_paths(qrl::fw::App& app, qrl::PendingOpen& pending, const std::vector<std::string>& paths) {
  if (!pending.deliver(paths)) return;
  qrl::fw::Window* window = app.window("main");
  if (window) (void)window->present_and_focus();
  if (window) (void)window->emit("open-file", paths);
}

int run(int argc, char** argv) {
  static qrl::PendingOpen pending;
  qrl::fw::Builder builder;
  auto fs_scope = std::make_shared<qrl::fw::FsScope>();
  for (const char* dir : {g_get_user_data_dir(), g_get_user_config_dir(), g_get_user_cache_dir()})
    if (dir) fs_scope->allow_folder(std::filesystem::path(dir) / "com.quorlin.writer");
  // Tests answer dialogs from a script instead of a person.
  const char* script = g_getenv("QRL_DIALOG_SCRIPT");
  std::shared_ptr<qrl::fw::DialogBackend> dialogs =
      script && *script ? qrl::fw::make_scripted_dialogs(script) : qrl::fw::make_gtk_dialogs();

  // Services in a fixed order; each arrives with the work that needs it.
  builder.service("os", qrl::fw::os_service());
  builder.service("clipboard-manager", qrl::fw::clipboard_service());
  builder.service("fs", qrl::fw::fs_service(fs_scope));
  builder.service("dialog", qrl::fw::dialog_service(dialogs, [fs_scope](const std::string& p) { fs_scope->allow_file(p); }));
  builder.service("window", qrl::fw::window_service());
  builder.service("app", qrl::fw::app_service());
  builder.service("menu", qrl::fw::menu_service());
  builder.setup(setup_main_window);
  builder.commands([](qrl::fw::App& app, const qrl::fw::Invocation& inv, qrl::fw::Reply reply) {
    if (inv.name == "export_pdf") return qrl::start_export_pdf(app, inv, std::move(reply));
    HostContext ctx(app, inv.window);
    auto answer = qrl::dispatch_command(inv.name, inv.args, ctx, pending);
    if (!answer) return false;
    reply(std::move(*answer));
    return true;
  });
  builder.on_open([](qrl::fw::App& app, const std::vector<std::string>& uris, const std::string&) {
    deliver_open_paths(app, pending, qrl::opened_urls_to_paths(uris));
  });
  builder.page_files(embedded_page_files());

  auto config = build_config_on_startup_thread();
  if (!config) {
    std::cerr << "the generated configuration failed during creation: " << config.error() << "\n";
    return 101;
  }
  return builder.run(std::move(config.value()), argc, argv);
}

}  // namespace quorlin_writer
