#pragma once
// Native dialogs: message boxes with custom buttons and file choosers.
// Two backends: GTK for people, and a scripted one for tests (scripted_dialogs.cpp) that answers from a file and
// records every question, so dialogs never block a test run. The scripted one is used only under --automation.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/args.h"
#include "core/registry.h"
#include "framework/framework.h"

namespace qrl::fw {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct MessageRequest {
  std::string title;
  std::string message;
  std::string kind;                  // "info", "warning" or "error"
  std::vector<std::string> buttons;  // labels in order: ok, or yes/no[/cancel]
  std::string cancel_label;          // the label answered when the box is closed without a button
};

struct FileRequest {
  bool save = false;
  std::string title;
  std::vector<FileFilter> filters;
  std::string default_path;  // folder, name, or folder/name
  bool multiple = false;
};

// Turns the page's arguments into requests; the error is the text answered to the page.
Result<MessageRequest> parse_message_request(const Args& args);
Result<FileRequest> parse_file_request(const Args& args, bool save);

// A proposed file name without folders, path separators or control characters.
std::string safe_file_name(const std::string& name);

// A glob that matches the extension in any letter case: "qrlproj" -> "*.[qQ][rR][lL][pP][rR][oO][jJ]".
std::string case_insensitive_glob(const std::string& extension);

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // Answers the clicked button's label.
  virtual void message(Window& parent, const MessageRequest& req, std::function<void(std::string)> done) = 0;
  // Answers the chosen paths (empty when cancelled).
  virtual void choose_files(Window& parent, const FileRequest& req,
                            std::function<void(std::vector<std::string>)> done) = 0;
};

std::unique_ptr<DialogBackend> make_gtk_dialogs();
// Answers questions from the first line of `script_path` (removing it) and appends each question to
// `script_path` + ".log". An empty script answers as if the writer had cancelled.
std::unique_ptr<DialogBackend> make_scripted_dialogs(std::string script_path);

// The script that answers dialogs in this run: QRL_DIALOG_SCRIPT, heeded only under --automation.
std::optional<std::string> dialog_script(const App& app);

// The backend for this run: scripted when there is a dialog script, otherwise GTK.
std::unique_ptr<DialogBackend> make_dialogs(const App& app);

// dialog: message, open, save; each answers when the writer (or the script) has. Paths chosen in an open
// or save dialog are reported to `on_chosen` as system paths (the file commands' scope) and answered in
// the page's form.
void add_dialog_service(CommandRegistry& registry, App& app, std::shared_ptr<DialogBackend> backend,
                        std::function<void(const std::string&)> on_chosen);

}  // namespace qrl::fw
