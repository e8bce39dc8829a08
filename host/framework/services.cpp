#include "services.h"

#include <sys/utsname.h>

#include <glib.h>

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

}  // namespace qrl::fw
