/*
 * Wires setup, command, open and drop callbacks into a framework builder, parses the built-in
 * configuration on a thread of its own and hands it to the builder's run. The open, drop and
 * command callbacks share one static HostState: opened and dropped files are allowed in its file
 * scope, and opened paths pass through its pending queue before they reach the page as an
 * "open-file" event. The main window is sized from what was saved and from the monitors, then
 * shown.
 */
#include "app/host_app.h"

#include <pthread.h>

#include <cstring>
#include <iostream>

#include "app/app_config.h"
#include "app/host_commands.h"
#include "base/page_path.h"
#include "core/opened_paths.h"
#include "core/window_geometry.h"

std::vector<qrl::fw::PageFile> embedded_page_files();

namespace quorlin_writer {

namespace {

// A rectangle without a positive width and height counts as none. This also keeps the casts below
// in range, as a width of -1 would turn into 4294967295.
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
  // If the list can't be had, `areas` stays empty and the placement has to do without it.
  if (auto list = window.monitor_work_areas())
    for (const auto& r : *list)
      if (auto s = to_screen(r)) areas.push_back(*s);
  auto placement = qrl::place_window(to_screen(window.current_monitor()), saved, to_size(window.outer_size()),
                                     to_size(window.inner_size()), areas);
  // Without a placement the window keeps its present size and position. Showing it stays outside
  // this branch because the window starts hidden.
  if (placement) {
    // Each step is independent: a failure does not stop the next.
    (void)window.set_inner_size({placement->width, placement->height});
    (void)window.set_outer_position({placement->x, placement->y});
  }
  (void)window.show();
}

// Builds the configuration on a thread with a large stack and waits for it.
qrl::Result<qrl::fw::AppConfig> build_config_on_startup_thread() {
  // The job lives in this stack frame and the thread writes into it through a pointer, so the
  // function may not return before the join.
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
        auto& result = static_cast<Job*>(p)->result;
        result = qrl::fw::parse_app_config(kAppConfigJson);
#ifdef QRL_TEST_VERSION
        // The version is put in after parsing, and only on success, since a failed result holds an
        // error instead of a value.
        if (result->ok()) result->value().version = QRL_TEST_VERSION;
#else
        if (result->ok()) result->value().version = kAppVersion;
#endif
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error number instead of setting errno, so `rc` goes to strerror.
  // The exit also keeps the join from running on a thread that was never started.
  if (rc != 0) {
    std::cerr << "unable to create thread with 8MiB stack: " << std::strerror(rc) << "\n";
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace

void setup_main_window(qrl::fw::App& app) {
  qrl::fw::Window* window = app.window(qrl::fw::main_window_label(app.config()));
  if (!window) return;
  std::optional<qrl::SavedWindow> saved;
  if (auto dir = app.app_local_data_dir()) saved = qrl::saved_window_size(dir.value());
  setup_window_size(*window, saved);
}

void deliver_open_paths(qrl::fw::App& app, qrl::PendingOpen& pending, const std::vector<std::string>& paths) {
  // A false answer means that the page gets no event now and the window isn't brought forward.
  if (!pending.deliver(paths)) return;
  qrl::fw::Window* window = app.window(qrl::fw::main_window_label(app.config()));
  if (window) (void)window->present_and_focus();
  if (window) (void)window->emit("open-file", paths);
}

int run(int argc, char** argv) {
  // Static, so the callbacks reach it without capturing it and it outlives the registry that
  // refers to it.
  static HostState state;
  qrl::fw::Builder builder;
  builder.setup(setup_main_window);
  builder.commands([](qrl::CommandRegistry& registry, qrl::fw::App& app) {
    add_host_commands(registry, app, state, kSheetPrintStyle);
  });
  builder.on_open([](qrl::fw::App& app, const std::vector<std::string>& uris, const std::string&) {
    // Files handed over by the command line or the file manager are the writer's choice.
    std::vector<std::string> page_paths;
    for (const auto& path : qrl::opened_urls_to_paths(uris)) {
      // The scope takes the system's path, while the page is given its own text form. Access is
      // granted before the delivery, so the page can read a file as soon as it hears of it.
      state.files.scope.allow_file(path);
      page_paths.push_back(qrl::path_to_page(path));
    }
    deliver_open_paths(app, state.pending, page_paths);
  });
  builder.on_drop([](const std::vector<std::string>& paths) {
    for (const auto& path : paths) state.files.scope.allow_file(path);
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
