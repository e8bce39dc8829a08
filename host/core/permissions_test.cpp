/*
 * Checks Permissions built from a JSON list: which names refusal() lets a window call, the exact
 * refusal text, and the JSON shapes from_json() turns down.
 */
#include "core/permissions.h"

#include <gtest/gtest.h>

namespace qrl {
namespace {
using nlohmann::json;

TEST(Permissions, OnlyListedPluginCommandsOfTheCallingWindow) {
  auto p = Permissions::from_json(json::parse(R"({"main":{"window":["set_title","title"],"os":["platform"]}})"));
  ASSERT_TRUE(p.ok()) << p.error();
  struct Case {
    const char* window;
    const char* name;
    std::optional<std::string> refusal;
  };
  // "plugin:window" has no "|", so its refusal text carries an empty command after the dot.
  // "second" has no entry in the list, so a command granted to "main" is still refused there.
  const Case cases[] = {
      {"main", "plugin:window|set_title", std::nullopt},
      {"main", "plugin:os|platform", std::nullopt},
      // The application's own commands are open to its page.
      {"main", "write_file", std::nullopt},
      {"other", "export_pdf", std::nullopt},
      {"main", "plugin:window|set_position", "window.set_position not allowed on window \"main\""},
      {"main", "plugin:window|Set_title", "window.Set_title not allowed on window \"main\""},
      {"main", "plugin:fs|read_text_file", "fs.read_text_file not allowed on window \"main\""},
      {"main", "plugin:window", "window. not allowed on window \"main\""},
      {"second", "plugin:window|set_title", "window.set_title not allowed on window \"second\""},
  };
  for (const auto& c : cases) EXPECT_EQ(p.value().refusal(c.window, c.name), c.refusal) << c.window << " " << c.name;
  // Sorted by service and then by command, although the JSON text names "window" first.
  EXPECT_EQ(p.value().names(),
            (std::vector<std::string>{"plugin:os|platform", "plugin:window|set_title", "plugin:window|title"}));
}

TEST(Permissions, MalformedListsAreErrors) {
  // Each text goes wrong one level deeper: the whole value, a window's services, a service's
  // command list, a single command.
  for (const char* text : {R"([])", R"({"main":[]})", R"({"main":{"os":"platform"}})", R"({"main":{"os":[1]}})"}) {
    EXPECT_FALSE(Permissions::from_json(json::parse(text)).ok()) << text;
  }
  // An empty object is well formed; it just lists no platform command.
  EXPECT_TRUE(Permissions::from_json(json::object()).ok());
}

}  // namespace
}  // namespace qrl
