#include "dialogs.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "native.h"

namespace qrl::fw {

namespace {

Result<std::string> opt_string(const nlohmann::json& args, const char* key, const std::string& command) {
  if (!args.contains(key) || args[key].is_null()) return std::string();
  if (!args[key].is_string())
    return Error{std::string("invalid args `") + key + "` for command `" + command + "`: expected a string"};
  return args[key].get<std::string>();
}

}  // namespace

Result<MessageRequest> parse_message_request(const nlohmann::json& args) {
  if (!args.is_object()) return Error{"invalid args for command `message`: expected an object"};
  MessageRequest req;
  auto message = opt_string(args, "message", "message");
  if (!message) return Error{message.error()};
  auto title = opt_string(args, "title", "message");
  if (!title) return Error{title.error()};
  auto kind = opt_string(args, "kind", "message");
  if (!kind) return Error{kind.error()};
  auto cancel = opt_string(args, "cancel", "message");
  if (!cancel) return Error{cancel.error()};
  req.message = message.value();
  req.title = title.value();
  req.kind = kind.value().empty() ? "info" : kind.value();
  if (req.kind != "info" && req.kind != "warning" && req.kind != "error")
    return Error{"invalid args `kind` for command `message`: expected info, warning or error"};
  if (args.contains("buttons") && !args["buttons"].is_null()) {
    if (!args["buttons"].is_array()) return Error{"invalid args `buttons` for command `message`: expected a list"};
    for (const auto& b : args["buttons"]) {
      if (!b.is_string()) return Error{"invalid args `buttons` for command `message`: expected a list of texts"};
      req.buttons.push_back(b.get<std::string>());
    }
  }
  if (req.buttons.empty()) req.buttons.push_back("OK");
  req.cancel_label = cancel.value().empty() ? "Cancel" : cancel.value();
  return req;
}

Result<FileRequest> parse_file_request(const nlohmann::json& args, bool save) {
  const std::string command = save ? "save" : "open";
  if (!args.is_object()) return Error{"invalid args for command `" + command + "`: expected an object"};
  FileRequest req;
  req.save = save;
  auto title = opt_string(args, "title", command);
  if (!title) return Error{title.error()};
  auto def = opt_string(args, "defaultPath", command);
  if (!def) return Error{def.error()};
  req.title = title.value();
  req.default_path = def.value();
  req.multiple = !save && args.value("multiple", false);
  if (args.contains("filters") && !args["filters"].is_null()) {
    const auto& fs = args["filters"];
    if (!fs.is_array()) return Error{"invalid args `filters` for command `" + command + "`: expected a list"};
    for (const auto& f : fs) {
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
          !f["extensions"].is_array())
        return Error{"invalid args `filters` for command `" + command + "`: expected {name, extensions}"};
      FileFilter filter{f["name"].get<std::string>(), {}};
      for (const auto& e : f["extensions"]) {
        if (!e.is_string())
          return Error{"invalid args `filters` for command `" + command + "`: extensions must be texts"};
        filter.extensions.push_back(e.get<std::string>());
      }
      req.filters.push_back(std::move(filter));
    }
  }
  return req;
}

std::string safe_file_name(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') continue;
    out.push_back(static_cast<char>(c));
  }
  if (out == "." || out == "..") return {};
  return out;
}

std::string case_insensitive_glob(const std::string& extension) {
  std::string glob = "*.";
  for (char c : extension) {
    if (g_ascii_isalpha(c)) {
      glob += '[';
      glob += g_ascii_tolower(c);
      glob += g_ascii_toupper(c);
      glob += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      glob += '[';
      glob += c;
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

namespace {

class GtkDialogs final : public DialogBackend {
 public:
  void message(Window& parent, const MessageRequest& req, std::function<void(std::string)> done) override {
    GtkMessageType type = req.kind == "error"     ? GTK_MESSAGE_ERROR
                          : req.kind == "warning" ? GTK_MESSAGE_WARNING
                                                  : GTK_MESSAGE_INFO;
    GtkWidget* dialog = gtk_message_dialog_new(native_window(parent), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                               req.title.empty() ? req.message.c_str() : req.title.c_str());
    if (!req.title.empty())
      gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", req.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), req.title.c_str());
    for (size_t i = 0; i < req.buttons.size(); ++i)
      gtk_dialog_add_button(GTK_DIALOG(dialog), req.buttons[i].c_str(), static_cast<int>(i));
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    struct Ctx {
      std::vector<std::string> buttons;
      std::string cancel;
      std::function<void(std::string)> done;
    };
    auto* ctx = new Ctx{req.buttons, req.cancel_label, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer p) {
                       auto* c = static_cast<Ctx*>(p);
                       std::string answer = response >= 0 && static_cast<size_t>(response) < c->buttons.size()
                                                ? c->buttons[static_cast<size_t>(response)]
                                                : c->cancel;
                       gtk_widget_destroy(GTK_WIDGET(d));
                       c->done(answer);
                       delete c;
                     }),
                     ctx);
    gtk_widget_show_all(dialog);
  }

  void choose_files(Window& parent, const FileRequest& req,
                    std::function<void(std::vector<std::string>)> done) override {
    GtkFileChooserAction action = req.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        req.title.empty() ? nullptr : req.title.c_str(), native_window(parent), action, nullptr, nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_select_multiple(fc, req.multiple);
    if (req.save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    for (const auto& f : req.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      std::string label = f.name;
      for (const auto& e : f.extensions) {
        gtk_file_filter_add_pattern(filter, case_insensitive_glob(e).c_str());
      }
      gtk_file_filter_set_name(filter, label.c_str());
      gtk_file_chooser_add_filter(fc, filter);
    }
    if (!req.default_path.empty()) {
      std::filesystem::path p(req.default_path);
      if (p.has_parent_path() && std::filesystem::is_directory(p.parent_path()))
        gtk_file_chooser_set_current_folder(fc, p.parent_path().c_str());
      if (std::filesystem::is_directory(p)) {
        gtk_file_chooser_set_current_folder(fc, p.c_str());
      } else if (req.save) {
        gtk_file_chooser_set_current_name(fc, safe_file_name(p.filename().string()).c_str());
      }
    }
    auto* cb = new std::function<void(std::vector<std::string>)>(std::move(done));
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* d, int response, gpointer p) {
                       auto* fn = static_cast<std::function<void(std::vector<std::string>)>*>(p);
                       std::vector<std::string> paths;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                         for (GSList* l = files; l; l = l->next) {
                           paths.emplace_back(static_cast<char*>(l->data));
                           g_free(l->data);
                         }
                         g_slist_free(files);
                       }
                       g_object_unref(d);
                       (*fn)(std::move(paths));
                       delete fn;
                     }),
                     cb);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }
};

class ScriptedDialogs final : public DialogBackend {
 public:
  explicit ScriptedDialogs(std::string path) : path_(std::move(path)) {}

  void message(Window&, const MessageRequest& req, std::function<void(std::string)> done) override {
    record({{"type", "message"},
            {"title", req.title},
            {"message", req.message},
            {"kind", req.kind},
            {"buttons", req.buttons}});
    auto answer = next_answer();
    done(answer && answer->is_string() ? answer->get<std::string>() : req.cancel_label);
  }

  void choose_files(Window&, const FileRequest& req, std::function<void(std::vector<std::string>)> done) override {
    nlohmann::json filters = nlohmann::json::array();
    for (const auto& f : req.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
    record({{"type", req.save ? "save" : "open"},
            {"title", req.title},
            {"defaultPath", req.default_path},
            {"filters", filters}});
    auto answer = next_answer();
    std::vector<std::string> paths;
    if (answer && answer->is_string()) paths.push_back(answer->get<std::string>());
    if (answer && answer->is_array())
      for (const auto& p : *answer)
        if (p.is_string()) paths.push_back(p.get<std::string>());
    done(std::move(paths));
  }

 private:
  void record(const nlohmann::json& question) {
    std::ofstream log(path_ + ".log", std::ios::app);
    log << question.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  }

  // Takes the first line of the script; the test may append answers at any time.
  std::optional<nlohmann::json> next_answer() {
    std::ifstream in(path_);
    if (!in) return std::nullopt;
    std::string first, line;
    std::ostringstream rest;
    if (!std::getline(in, first)) return std::nullopt;
    while (std::getline(in, line)) rest << line << "\n";
    in.close();
    std::ofstream out(path_, std::ios::trunc);
    out << rest.str();
    auto v = nlohmann::json::parse(first, nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
  }

  std::string path_;
};

}  // namespace

std::unique_ptr<DialogBackend> make_gtk_dialogs() { return std::make_unique<GtkDialogs>(); }
std::unique_ptr<DialogBackend> make_scripted_dialogs(std::string script_path) {
  return std::make_unique<ScriptedDialogs>(std::move(script_path));
}

CommandHandler dialog_service(std::shared_ptr<DialogBackend> backend,
                              std::function<void(const std::string&)> on_chosen) {
  return [backend, on_chosen](App&, const Invocation& inv, Reply reply) {
    const std::string cmd = inv.name.substr(inv.name.find('|') + 1);
    if (cmd == "message") {
      auto req = parse_message_request(inv.args);
      if (!req) {
        reply(Error{req.error()});
        return true;
      }
      backend->message(*inv.window, req.value(), [reply](std::string label) { reply(nlohmann::json(label)); });
      return true;
    }
    if (cmd == "open" || cmd == "save") {
      auto req = parse_file_request(inv.args, cmd == "save");
      if (!req) {
        reply(Error{req.error()});
        return true;
      }
      bool save = cmd == "save";
      bool multiple = req.value().multiple;
      backend->choose_files(*inv.window, req.value(), [reply, on_chosen, save, multiple](std::vector<std::string> paths) {
        if (paths.empty()) {
          reply(nlohmann::json(nullptr));
          return;
        }
        if (!save && on_chosen)
          for (const auto& p : paths) on_chosen(p);
        if (multiple)
          reply(nlohmann::json(paths));
        else
          reply(nlohmann::json(paths.front()));
      });
      return true;
    }
    return false;
  };
}

}  // namespace qrl::fw
