/*
 * Carries a dialog from a page's command to the writer and back. The arguments are first checked
 * and turned into a request, then a backend shows it over the calling window and later hands the
 * result to a callback, which sends the reply. Nothing waits in between: the command returns while
 * the dialog is open, so whatever the answer needs is copied into the callback. The backend is
 * picked once by the caller through make_dialogs and shared by the registered commands.
 */
#include "framework/dialogs.h"

#include <gtk/gtk.h>

#include <filesystem>

#include "base/page_path.h"
#include "framework/native.h"

namespace qrl::fw {

// Reads all the texts first, so a value of the wrong type is reported before defaults are applied.
// Missing and empty texts are treated alike: the kind becomes info, the cancel label Cancel, and
// an empty button list a single OK, so a request always has at least one button.
Result<MessageRequest> parse_message_request(const Args& args) {
  if (!args.is_object()) return args.not_an_object();
  MessageRequest req;
  auto message = args.optional_text("message");
  if (!message) return Error{message.error()};
  auto title = args.optional_text("title");
  if (!title) return Error{title.error()};
  auto kind = args.optional_text("kind");
  if (!kind) return Error{kind.error()};
  auto cancel = args.optional_text("cancel");
  if (!cancel) return Error{cancel.error()};
  req.message = message.value().value_or("");
  req.title = title.value().value_or("");
  req.kind = kind.value().value_or("");
  if (req.kind.empty()) req.kind = "info";
  // Checked here because the GTK backend shows whatever is neither error nor warning as info.
  if (req.kind != "info" && req.kind != "warning" && req.kind != "error")
    return args.error("kind", "expected info, warning or error");
  if (const auto* buttons = args.optional("buttons")) {
    if (!buttons->is_array()) return args.error("buttons", invalid_type(*buttons, "a list"));
    for (const auto& b : *buttons) {
      if (!b.is_string()) return args.error("buttons", invalid_type(b, "a text"));
      req.buttons.push_back(b.get<std::string>());
    }
  }
  if (req.buttons.empty()) req.buttons.push_back("OK");
  req.cancel_label = cancel.value().value_or("");
  if (req.cancel_label.empty()) req.cancel_label = "Cancel";
  return req;
}

Result<FileRequest> parse_file_request(const Args& args, bool save) {
  if (!args.is_object()) return args.not_an_object();
  FileRequest req;
  req.save = save;
  auto title = args.optional_text("title");
  if (!title) return Error{title.error()};
  auto def = args.optional_text("defaultPath");
  if (!def) return Error{def.error()};
  auto multiple = args.optional_boolean("multiple");
  if (!multiple) return Error{multiple.error()};
  req.title = title.value().value_or("");
  req.default_path = def.value().value_or("");
  // Saving has one target, so "multiple" is still checked for its type but otherwise ignored for a
  // save.
  req.multiple = !save && multiple.value().value_or(false);
  if (const auto* filters = args.optional("filters")) {
    if (!filters->is_array()) return args.error("filters", invalid_type(*filters, "a list"));
    for (const auto& f : *filters) {
      // The types are tested before the values are read, as get on a wrong type would throw
      // instead of giving the page this error.
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
          !f["extensions"].is_array())
        return args.error("filters", "expected {name, extensions}");
      FileFilter filter{f["name"].get<std::string>(), {}};
      for (const auto& e : f["extensions"]) {
        if (!e.is_string()) return args.error("filters", "extensions must be texts");
        filter.extensions.push_back(e.get<std::string>());
      }
      req.filters.push_back(std::move(filter));
    }
  }
  return req;
}

// Removes characters instead of replacing them, so "a/b.txt" becomes "ab.txt". The result can be
// empty, and bytes of UTF-8 letters are kept.
std::string safe_file_name(const std::string& name) {
  std::string out;
  // Unsigned, so that bytes from 0x80 up do not turn negative and fall under the control character
  // test.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') continue;
    out.push_back(static_cast<char>(c));
  }
  // Tested after the filtering, because removal can create these names: "./." becomes "..".
  if (out == "." || out == "..") return {};
  return out;
}

// Builds the pattern one character at a time: "mp3" gives "*.[mM][pP]3". Only ASCII letters get
// both cases; other bytes are copied as they are.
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

// Both methods show their dialog and return at once. The callback is moved to the heap, and the
// response handler destroys the dialog, calls it and then deletes it.
class GtkDialogs final : public DialogBackend {
 public:
  void message(Window& parent, const MessageRequest& req, std::function<void(std::string)> done) override {
    GtkMessageType type = req.kind == "error"     ? GTK_MESSAGE_ERROR
                          : req.kind == "warning" ? GTK_MESSAGE_WARNING
                                                  : GTK_MESSAGE_INFO;
    // The message moves up to the main text when there is no title; otherwise the title stands
    // there and the message goes below it. The "%s" keeps percent signs in the page's text from
    // being read as formatting.
    GtkWidget* dialog = gtk_message_dialog_new(native_window(parent), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                               req.title.empty() ? req.message.c_str() : req.title.c_str());
    if (!req.title.empty())
      gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", req.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), req.title.c_str());
    // Each button's response number is its index in the list, which the handler uses to find the
    // label again.
    for (size_t i = 0; i < req.buttons.size(); ++i)
      gtk_dialog_add_button(GTK_DIALOG(dialog), req.buttons[i].c_str(), static_cast<int>(i));
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    struct Ctx {
      std::vector<std::string> buttons;
      std::string cancel;
      std::function<void(std::string)> done;
    };
    // The labels are copied because req belongs to the caller and may be gone before the writer
    // answers.
    auto* ctx = new Ctx{req.buttons, req.cancel_label, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer p) {
                       auto* c = static_cast<Ctx*>(p);
                       // GTK's own responses are negative, so closing the box falls to the cancel
                       // label. With two buttons, 1 answers the second label and
                       // GTK_RESPONSE_DELETE_EVENT answers cancel.
                       std::string answer = response >= 0 && static_cast<size_t>(response) < c->buttons.size()
                                                ? c->buttons[static_cast<size_t>(response)]
                                                : c->cancel;
                       // The box is gone before the callback runs, so an answer that opens another
                       // dialog does not stack on this one.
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
    // A native chooser is not a widget and no window owns it; this reference keeps it alive until
    // the response handler drops it.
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
      // For a save, "/home/a/x.txt" opens /home/a, if that exists, with x.txt as the name, and
      // plain "x.txt" sets only the name. An existing folder is opened itself, replacing the
      // parent set just before. When opening, a file's name is not used, only its folder.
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
                       // Stays empty for every response but accept, which is how a cancelled
                       // dialog is reported.
                       std::vector<std::string> paths;
                       if (response == GTK_RESPONSE_ACCEPT) {
                         // The list and each name in it belong to the caller, so both are freed
                         // after copying.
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

}  // namespace

std::unique_ptr<DialogBackend> make_gtk_dialogs() { return std::make_unique<GtkDialogs>(); }

// Returns the script only if automation is on and the variable is not empty; in other cases
// make_dialogs falls back to GTK.
std::optional<std::string> dialog_script(const App& app) {
  const char* script = g_getenv("QRL_DIALOG_SCRIPT");
  if (!app.automation() || !script || !*script) return std::nullopt;
  return std::string(script);
}

std::unique_ptr<DialogBackend> make_dialogs(const App& app) {
  if (auto script = dialog_script(app)) return make_scripted_dialogs(*script);
  return make_gtk_dialogs();
}

// Registers the three dialog commands. The handlers hold app by reference, so it must outlive
// them, while the backend is kept alive by their shared pointers. The parent window is looked up
// by label on each call, and a window that no longer exists gives an error reply.
void add_dialog_service(CommandRegistry& registry, App& app, std::shared_ptr<DialogBackend> backend,
                        std::function<void(const std::string&)> on_chosen) {
  registry.add_later("plugin:dialog|message", [&app, backend](const Args& args, const Call& call, Reply reply) {
    auto req = parse_message_request(args);
    if (!req) return reply(Error{req.error()});
    Window* parent = app.window(call.window);
    if (!parent) return reply(Error{"window \"" + call.window + "\" not found"});
    backend->message(*parent, req.value(), [reply](std::string label) { reply(nlohmann::json(label)); });
  });
  // Open and save differ only in the flag, which is captured by value for each of the two
  // commands.
  for (const bool save : {false, true}) {
    registry.add_later(save ? "plugin:dialog|save" : "plugin:dialog|open",
                       [&app, backend, on_chosen, save](const Args& args, const Call& call, Reply reply) {
                         auto req = parse_file_request(args, save);
                         if (!req) return reply(Error{req.error()});
                         Window* parent = app.window(call.window);
                         if (!parent) return reply(Error{"window \"" + call.window + "\" not found"});
                         // Copied out because the request is a local that ends with this handler,
                         // before the writer has chosen.
                         const bool multiple = req.value().multiple;
                         backend->choose_files(*parent, req.value(),
                                               [reply, on_chosen, multiple](std::vector<std::string> paths) {
                                                 // A cancelled chooser is answered with null, not an
                                                 // error; this also keeps front() below from meeting
                                                 // an empty list.
                                                 if (paths.empty()) return reply(nlohmann::json(nullptr));
                                                 // The writer chose these: the file commands may reach them.
                                                 std::vector<std::string> page_paths;
                                                 for (const auto& p : paths) {
                                                   // Called before the reply, so the path is already
                                                   // reported when the page receives it. It gets the
                                                   // system path, the page the converted one.
                                                   if (on_chosen) on_chosen(p);
                                                   page_paths.push_back(path_to_page(p));
                                                 }
                                                 // The shape follows the request, not the number
                                                 // chosen: with multiple set, one file is still
                                                 // answered as a list of one.
                                                 if (multiple)
                                                   reply(nlohmann::json(page_paths));
                                                 else
                                                   reply(nlohmann::json(page_paths.front()));
                                               });
                       });
  }
}

}  // namespace qrl::fw
