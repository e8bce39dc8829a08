/*
 * Fills the command registry with the core commands and the platform services. An adapter gives
 * the core commands the little they need of the app: its data folder and a way to exit. File,
 * export and dialog commands work with the one file scope in `state`, so a path allowed through
 * one of them counts for the others.
 */
#include "app/host_commands.h"

#include "core/files.h"
#include "core/recovery.h"
#include "core/session.h"
#include "core/window_geometry.h"
#include "framework/dialogs.h"
#include "framework/menu_bar.h"
#include "framework/process.h"
#include "framework/updater.h"
#include "pdf/export_pdf_command.h"

namespace quorlin_writer {

namespace {

class AppHostContext final : public qrl::HostContext {
 public:
  explicit AppHostContext(qrl::fw::App& app) : app_(app) {}
  qrl::Result<std::filesystem::path> app_local_data_dir() override { return app_.app_local_data_dir(); }
  void request_exit(int code) override { app_.exit(code); }

 private:
  // Not owned, so the context may be used only while the app lives.
  qrl::fw::App& app_;
};

}  // namespace

void add_host_commands(qrl::CommandRegistry& registry, qrl::fw::App& app, HostState& state,
                       const std::string& print_style) {
  // Has to come before the registrations below, which dereference `state.host`. A second call with
  // the same state destroys the context made by the first.
  state.host = std::make_unique<AppHostContext>(app);
  qrl::fw::allow_app_folders(state.files.scope, app.config().identifier);
  qrl::add_file_commands(registry, state.files);
  qrl::add_recovery_commands(registry, *state.host, state.files);
  qrl::add_session_commands(registry, *state.host, state.pending);
  qrl::add_window_commands(registry, *state.host);
  qrl::add_export_pdf_command(registry, app, print_style, state.files.scope);

  qrl::fw::add_os_service(registry);
  qrl::fw::add_clipboard_service(registry);
  qrl::fw::add_fs_service(registry, state.files);
  qrl::fw::add_dialog_service(registry, app, qrl::fw::make_dialogs(app),
                              [&state](const std::string& p) { state.files.scope.allow_file(p); });
  qrl::fw::add_window_service(registry, app);
  qrl::fw::add_app_service(registry, app);
  qrl::fw::add_menu_service(registry, app);
  qrl::fw::add_process_service(registry, app);
  qrl::fw::add_updater_service(registry, app);
  qrl::fw::add_opener_service(registry);
}

}  // namespace quorlin_writer
