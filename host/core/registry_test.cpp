/*
 * Tests the registry's contract: one answer per call, whether the entry answers at once, from
 * another thread, or by throwing. Most tests dispatch a hand-made Call and gather what comes back
 * in Answers; the threaded test uses a promise instead, since Answers has no lock. The exact error
 * texts are compared too, so a change of wording in argument decoding shows up here.
 */
#include "core/registry.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace qrl {
namespace {
using nlohmann::json;

// Every answer a call gave; a correct entry gives exactly one.
struct Answers {
  std::vector<Answer> got;
  // The returned function points at this object, so the Answers must stay in place and outlive the
  // call. A second answer is kept rather than overwritten, which lets the size checks catch it.
  Reply reply() {
    return [this](Answer a) { got.push_back(std::move(a)); };
  }
};

TEST(CommandRegistry, EntryThatAnswersNow) {
  CommandRegistry registry;
  registry.add("add", [](const Args& args, const Call& call) -> Answer {
    const auto a = args.i32("a");
    if (!a) return Error{a.error()};
    const auto b = args.i32("b");
    if (!b) return Error{b.error()};
    return json{{"sum", a.value() + b.value()}, {"window", call.window}};
  });
  Answers answers;
  // 2 + -5 gives the expected sum of -3; the window label shows that the entry receives the Call
  // as well as the decoded arguments.
  registry.dispatch(Call{"add", {{"a", 2}, {"b", -5}}, "main"}, answers.reply());
  ASSERT_EQ(answers.got.size(), 1u);
  ASSERT_TRUE(answers.got[0].ok());
  EXPECT_EQ(answers.got[0].value(), (json{{"sum", -3}, {"window", "main"}}));
}

TEST(CommandRegistry, EntryThatAnswersLaterFromAnotherThread) {
  CommandRegistry registry;
  std::promise<void> release;
  // Shared, because the entry is stored in a std::function, which needs a copyable closure; a
  // plain std::future can only be moved.
  auto released = release.get_future().share();
  registry.add_later("slow", [released](const Args& args, const Call&, Reply reply) {
    auto text = args.text("text");
    if (!text) return reply(Error{text.error()});
    // The arguments live only until the entry returns: take a copy along.
    std::thread([released, value = text.value(), reply = std::move(reply)] {
      // Holds the answer back until the test sets `release`, so the order of events does not
      // depend on thread timing.
      released.wait();
      reply(json(value + "!"));
    }).detach();
  });

  std::promise<Answer> answered;
  auto future = answered.get_future();
  registry.dispatch(Call{"slow", {{"text", "later"}}, "main"},
                    [&answered](Answer a) { answered.set_value(std::move(a)); });
  // `release` is not set yet, so the wait must run out; an answer within these 50 ms would mean
  // the entry did not wait for its work.
  EXPECT_EQ(future.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
      << "answered before the work was done";
  release.set_value();
  // The limit keeps a lost answer from hanging the test run.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  auto answer = future.get();
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer.value(), json("later!"));

  // A later entry may refuse its arguments at once.
  Answers refused;
  // The entry returns before starting a thread, so the answer arrives during dispatch() and
  // Answers can be read straight away.
  registry.dispatch(Call{"slow", json::object(), "main"}, refused.reply());
  ASSERT_EQ(refused.got.size(), 1u);
  EXPECT_EQ(refused.got[0].error(), "invalid args `text` for command `slow`: command slow missing required key text");
}

TEST(CommandRegistry, UnknownNamesAnswerNotFound) {
  CommandRegistry registry;
  registry.add("write_file", [](const Args&, const Call&) -> Answer { return json(nullptr); });
  registry.add("plugin:window|title", [](const Args&, const Call&) -> Answer { return json("t"); });
  // Near misses: wrong case, a trailing space, a service without its command, a command without
  // its service, and the empty name. Lookup neither trims nor folds case.
  for (const char* name : {"Write_file", "write_file ", "plugin:window|Title", "plugin:window", "title", ""}) {
    Answers answers;
    registry.dispatch(Call{name, json::object(), "main"}, answers.reply());
    ASSERT_EQ(answers.got.size(), 1u) << name;
    EXPECT_EQ(answers.got[0].error(), "Command " + std::string(name) + " not found");
  }
}

TEST(CommandRegistry, ArgumentErrorsNameTheShortCommand) {
  CommandRegistry registry;
  const auto title = [](const Args& args, const Call&) -> Answer {
    auto value = args.text("value");
    if (!value) return Error{value.error()};
    return json(value.value());
  };
  // One function under two names: only the registered name can account for the difference in the
  // error texts.
  registry.add("plugin:window|set_title", title);
  registry.add("set_title_plain", title);
  struct Case {
    const char* name;
    json args;
    const char* error;
  };
  // A missing key and a null value are different errors: the first is "missing required key", the
  // second an invalid type. Arguments that are not an object, such as json("value"), read as a
  // missing key.
  const Case cases[] = {
      {"plugin:window|set_title", json::object(),
       "invalid args `value` for command `set_title`: command set_title missing required key value"},
      {"plugin:window|set_title", {{"value", 3}},
       "invalid args `value` for command `set_title`: invalid type: integer `3`, expected a string"},
      {"set_title_plain", {{"value", nullptr}},
       "invalid args `value` for command `set_title_plain`: invalid type: null, expected a string"},
      {"set_title_plain", json("value"),
       "invalid args `value` for command `set_title_plain`: command set_title_plain missing required key value"},
  };
  for (const auto& c : cases) {
    Answers answers;
    registry.dispatch(Call{c.name, c.args, "main"}, answers.reply());
    ASSERT_EQ(answers.got.size(), 1u) << c.name;
    ASSERT_FALSE(answers.got[0].ok()) << c.name << " " << c.args;
    EXPECT_EQ(answers.got[0].error(), c.error);
  }
}

// The "later" entry throws without ever using its reply; dispatch() still holds the original and
// answers with it.
TEST(CommandRegistry, AThrowingEntryAnswersItsText) {
  CommandRegistry registry;
  registry.add("now", [](const Args&, const Call&) -> Answer { throw std::runtime_error("broken now"); });
  registry.add_later("later", [](const Args&, const Call&, Reply) { throw std::runtime_error("broken later"); });
  for (const auto& [name, text] : {std::pair{"now", "broken now"}, std::pair{"later", "broken later"}}) {
    Answers answers;
    registry.dispatch(Call{name, json::object(), "main"}, answers.reply());
    ASSERT_EQ(answers.got.size(), 1u) << name;
    EXPECT_EQ(answers.got[0].error(), text);
  }
}

TEST(CommandRegistry, ListsItsNamesAndRefusesATwiceRegisteredName) {
  CommandRegistry registry;
  registry.add("b", [](const Args&, const Call&) -> Answer { return json(nullptr); });
  registry.add_later("a", [](const Args&, const Call&, Reply reply) { reply(json(nullptr)); });
  // Registered as "b" then "a" but listed in sorted order, with both kinds of entry in one list.
  EXPECT_EQ(registry.names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(registry.contains("a"));
  EXPECT_FALSE(registry.contains("c"));
  // "a" was added with add_later(), so this also shows that both kinds share one set of names. The
  // death test runs the abort in a child process, leaving this one running.
  EXPECT_DEATH(registry.add("a", [](const Args&, const Call&) -> Answer { return json(nullptr); }),
               "command a registered twice");
}

// Both the "plugin:" prefix and the bar are needed to shorten a name; with just one of them it
// comes back whole.
TEST(ShortCommandName, PluginNamesLoseTheirService) {
  EXPECT_EQ(short_command_name("plugin:dialog|open"), "open");
  EXPECT_EQ(short_command_name("plugin:dialog"), "plugin:dialog");
  EXPECT_EQ(short_command_name("write_file"), "write_file");
  EXPECT_EQ(short_command_name("a|b"), "a|b");
}

}  // namespace
}  // namespace qrl
