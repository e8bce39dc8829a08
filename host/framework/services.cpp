#include "services.h"

#include <sys/utsname.h>

#include <gtk/gtk.h>

#include <fstream>
#include <sstream>

namespace qrl::fw {

namespace {
nlohmann::json size_json(const std::optional<Size>& s) {
  if (!s) return nullptr;
  return {{"width", s->width}, {"height", s->height}};
}
nlohmann::json point_json(const std::optional<Point>& p) {
  if (!p) return nullptr;
  return {{"x", p->x}, {"y", p->y}};
}
}  // namespace

CommandHandler window_service() {
  return [](App&, const Invocation& inv, Reply reply) {
    Window* w = inv.window;
    const std::string cmd = inv.name.substr(inv.name.find('|') + 1);
    auto answer_or_unknown = [&](const nlohmann::json& v) {
      if (v.is_null()) {
        reply(Error{"the window cannot tell its " + cmd});
      } else {
        reply(v);
      }
    };
    if (cmd == "inner_size") {
      answer_or_unknown(size_json(w->inner_size()));
    } else if (cmd == "outer_size") {
      answer_or_unknown(size_json(w->outer_size()));
    } else if (cmd == "inner_position") {
      answer_or_unknown(point_json(w->inner_position()));
    } else if (cmd == "outer_position") {
      answer_or_unknown(point_json(w->outer_position()));
    } else if (cmd == "scale_factor") {
      reply(nlohmann::json(w->scale_factor()));
    } else if (cmd == "is_visible") {
      reply(nlohmann::json(w->is_visible()));
    } else if (cmd == "title") {
      reply(nlohmann::json(w->title()));
    } else if (cmd == "set_title") {
      if (!inv.args.contains("value") || !inv.args["value"].is_string()) {
        reply(Error{"invalid args `value` for command `set_title`: expected a string"});
        return true;
      }
      w->set_title(inv.args["value"].get<std::string>());
      reply(nlohmann::json(nullptr));
    } else if (cmd == "close") {
      reply(nlohmann::json(nullptr));
      w->close();
    } else if (cmd == "destroy") {
      reply(nlohmann::json(nullptr));
      w->destroy();
    } else {
      return false;
    }
    return true;
  };
}

CommandHandler os_service() {
  return [](App&, const Invocation& inv, Reply reply) {
    const std::string cmd = inv.name.substr(inv.name.find('|') + 1);
    struct utsname u {};
    uname(&u);
    if (cmd == "platform" || cmd == "os_type") {
      reply(nlohmann::json("linux"));
    } else if (cmd == "family") {
      reply(nlohmann::json("unix"));
    } else if (cmd == "arch") {
      reply(nlohmann::json(std::string(u.machine)));
    } else if (cmd == "version") {
      reply(nlohmann::json(std::string(u.release)));
    } else if (cmd == "exe_extension") {
      reply(nlohmann::json(""));
    } else if (cmd == "locale") {
      const gchar* const* langs = g_get_language_names();
      if (langs && langs[0] && std::string(langs[0]) != "C")
        reply(nlohmann::json(std::string(langs[0])));
      else
        reply(nlohmann::json(nullptr));
    } else {
      return false;
    }
    return true;
  };
}



CommandHandler app_service() {
  return [](App& app, const Invocation& inv, Reply reply) {
    const std::string cmd = inv.name.substr(inv.name.find('|') + 1);
    if (cmd == "version") {
      reply(nlohmann::json(app.config().version));
    } else if (cmd == "name") {
      reply(nlohmann::json(app.config().product_name));
    } else if (cmd == "identifier") {
      reply(nlohmann::json(app.config().identifier));
    } else {
      return false;
    }
    return true;
  };
}

CommandHandler clipboard_service() {
  return [](App&, const Invocation& inv, Reply reply) {
    const std::string cmd = inv.name.substr(inv.name.find('|') + 1);
    if (cmd != "read_text") return false;
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    auto* r = new Reply(std::move(reply));
    gtk_clipboard_request_text(
        clipboard,
        +[](GtkClipboard*, const gchar* text, gpointer p) {
          auto* r = static_cast<Reply*>(p);
          if (text)
            (*r)(nlohmann::json(std::string(text)));
          else
            (*r)(Error{"the clipboard holds no text"});
          delete r;
        },
        r);
    return true;
  };
}

void FsScope::allow_file(const std::string& path) { files_.insert(std::filesystem::path(path).lexically_normal().string()); }

void FsScope::allow_folder(const std::filesystem::path& folder) { folders_.push_back(folder.lexically_normal()); }

bool FsScope::allows(const std::string& path) const {
  std::filesystem::path p = std::filesystem::path(path).lexically_normal();
  if (!p.is_absolute()) return false;
  if (files_.count(p.string())) return true;
  for (const auto& f : folders_) {
    auto rel = p.lexically_relative(f);
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}

std::string decode_text_lossy(const std::string& bytes) {
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

CommandHandler fs_service(std::shared_ptr<FsScope> scope) {
  return [scope](App&, const Invocation& inv, Reply reply) {
    const std::string cmd = inv.name.substr(inv.name.find('|') + 1);
    if (cmd != "read_text_file") return false;
    if (!inv.args.contains("path") || !inv.args["path"].is_string()) {
      reply(Error{"invalid args `path` for command `read_text_file`: expected a string"});
      return true;
    }
    std::string path = inv.args["path"].get<std::string>();
    if (!scope->allows(path)) {
      reply(Error{"forbidden path: " + path});
      return true;
    }
    gchar* contents = nullptr;
    gsize length = 0;
    GError* err = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &err)) {
      reply(Error{err ? err->message : "read failed"});
      if (err) g_error_free(err);
      return true;
    }
    std::string bytes(contents, length);
    g_free(contents);
    reply(nlohmann::json(decode_text_lossy(bytes)));
    return true;
  };
}

}  // namespace qrl::fw
