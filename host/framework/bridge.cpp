// The command bridge: a page's message becomes a Call of the window that sent it, passes that window's
// permissions, and runs through the command registry. Answers go back on the main thread, once.
#include <memory>

#include "base/json_text.h"
#include "framework/gtk_app.h"
#include "framework/main_loop.h"

namespace qrl::fw {

namespace {

// The page's reply handle, answered at most once and only on the main thread.
Reply reply_to_page(WebKitScriptMessageReply* reply, JSCContext* ctx) {
  webkit_script_message_reply_ref(reply);
  g_object_ref(ctx);
  auto answered = std::make_shared<bool>(false);
  return [reply, ctx, answered](Answer result) {
    auto deliver = [reply, ctx, answered, result = std::move(result)]() {
      if (*answered) return;
      *answered = true;
      if (result) {
        const auto& value = result.value();
        std::string text = value.is_binary() ? json_byte_list(value.get_binary())
                                             : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        JSCValue* v = jsc_value_new_string(ctx, text.c_str());
        webkit_script_message_reply_return_value(reply, v);
        g_object_unref(v);
      } else {
        webkit_script_message_reply_return_error_message(reply, result.error().c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(ctx);
    };
    if (on_main_thread())
      deliver();
    else
      post_to_main_loop(std::move(deliver));
  };
}

}  // namespace

// Each window's view has its own content manager, whose handler passes that window here: the caller is
// the window whose page posted the message, however many windows there are.
void GtkAppImpl::on_message(GtkWindowImpl& caller, JSCValue* value, WebKitScriptMessageReply* reply) {
  Reply answer = reply_to_page(reply, jsc_value_get_context(value));
  // The last guard: no exception may unwind through WebKit's signal emission.
  try {
    if (!caller.shows_app_page() || !jsc_value_is_string(value)) {
      answer(Error{"the command bridge is only open to the application's own page"});
      return;
    }
    gchar* raw = jsc_value_to_string(value);
    const std::string text = raw ? raw : "";
    g_free(raw);
    // Values nest by recursion when copied and destroyed: refuse deep ones before parsing.
    if (!json_depth_within(text)) {
      answer(Error{"the command message is nested too deeply"});
      return;
    }
    nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
      answer(Error{"malformed command message"});
      return;
    }
    // Only the top frame's shim knows the token: frames inside the page are not answered.
    const auto token = message.find("token");
    if (token == message.end() || !token->is_string() || token->get_ref<const std::string&>() != caller.bridge_token()) {
      answer(Error{"the command bridge answers only the page's main frame"});
      return;
    }
    auto args = message.find("args");
    Call call{message["cmd"].get<std::string>(),
              args == message.end() ? nlohmann::json::object() : std::move(*args), caller.label()};
    if (auto refused = config_.permissions.refusal(call.window, call.name)) {
      answer(Error{*refused});
      return;
    }
    registry_.dispatch(call, answer);
  } catch (const std::exception& e) {
    answer(Error{e.what()});
  } catch (...) {
    answer(Error{"the command failed"});
  }
}

// The page tells which events it listens to: a close request, for one, waits for the page only then.
void GtkAppImpl::add_event_commands() {
  for (const auto& [name, delta] : {std::pair{"plugin:event|listen", 1}, std::pair{"plugin:event|unlisten", -1}}) {
    registry_.add(name, [this, delta = delta](const Args& args, const Call& call) -> Answer {
      const auto event = args.text("event");
      if (!event) return Error{event.error()};
      if (auto* w = static_cast<GtkWindowImpl*>(window(call.window))) w->add_page_listener(event.value(), delta);
      return nlohmann::json(nullptr);
    });
  }
}

}  // namespace qrl::fw
