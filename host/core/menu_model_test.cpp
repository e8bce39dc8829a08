/*
 * Checks the menu decoder through its public functions, with JSON built in place. Tables hold the
 * accepted and refused inputs; refusals are matched on the fixed prefix and a fragment of the
 * reason, so the rest of the wording may change. The helper bar wraps a list of items in a single
 * File menu, which lets a case state only what it is about.
 */
#include <gtest/gtest.h>

#include "core/menu_model.h"

namespace {
using nlohmann::json;
using qrl::decode_menu_bar;
using qrl::parse_accelerator;

TEST(MenuAccelerator, ReadsTheFrameworkSyntaxIntoGtkSyntax) {
  struct Case {
    const char* text;
    const char* gtk;
  } cases[] = {
      {"CommandOrControl+N", "<Control>n"},
      {"Shift+CommandOrControl+S", "<Control><Shift>s"},
      {"CommandOrControl+Shift+V", "<Control><Shift>v"},
      {"Alt+CommandOrControl+0", "<Control><Alt>0"},
      {"CommandOrControl+Equal", "<Control>equal"},
      {"CommandOrControl+Minus", "<Control>minus"},
      {"F5", "F5"},
  };
  for (const auto& c : cases) {
    auto a = parse_accelerator(c.text);
    ASSERT_TRUE(a.ok()) << c.text << ": " << a.error();
    EXPECT_EQ(a.value().gtk(), c.gtk) << c.text;
  }
  // In turn: an unknown modifier, an empty key after the plus, an unknown key name, a function key
  // above 24, and an empty text.
  for (const char* bad : {"Hyper+S", "CommandOrControl+", "CommandOrControl+Banana", "F99", ""})
    EXPECT_FALSE(parse_accelerator(bad).ok()) << bad;
}

json bar(json items) { return {{"menu", {{"menus", json::array({{{"kind", "submenu"}, {"label", "File"}, {"items", items}}})}}}}; }

TEST(MenuModel, DecodesItemsSeparatorsSystemItemsAndKeyOwners) {
  auto model = decode_menu_bar(bar(json::array({
      {{"kind", "item"}, {"id", "save"}, {"label", "Save"}, {"accelerator", "CommandOrControl+S"}, {"keyOwner", "menu"}},
      {{"kind", "separator"}},
      {{"kind", "item"}, {"id", "bold"}, {"label", "Bold"}, {"accelerator", "CommandOrControl+B"}, {"keyOwner", "page"}},
      {{"kind", "system"}, {"role", "undo"}, {"label", "Undo"}, {"accelerator", "CommandOrControl+Z"}},
  })));
  ASSERT_TRUE(model.ok()) << model.error();
  const auto& items = model.value().menus.at(0).children;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].menu_owns_key);
  EXPECT_EQ(items[1].kind, qrl::MenuKind::Separator);
  EXPECT_FALSE(items[2].menu_owns_key);
  EXPECT_EQ(items[3].role, qrl::SystemRole::Undo);
  // The undo item carries an accelerator but no keyOwner: system items need none and do not own
  // their key, so only save is left in the list below.
  EXPECT_FALSE(items[3].menu_owns_key);
  auto keys = qrl::menu_owned_keys(model.value());
  ASSERT_TRUE(keys.ok());
  EXPECT_EQ(keys.value(), std::vector<std::string>{"<Control>s"});
}

// The two items that claim one key spell it differently, CommandOrControl+S and Control+S, yet
// both become <Control>s, so the clash is found on the normalised form.
TEST(MenuModel, RefusesMalformedMenusWithTheArgumentError) {
  struct Case {
    json args;
    const char* says;
  } cases[] = {
      {json::object(), "expected an object"},
      {{{"menu", {{"menus", 3}}}}, "menus is not a list"},
      {bar(json::array({{{"kind", "item"}, {"label", "x"}}})), "id is missing"},
      {bar(json::array({{{"kind", "item"}, {"id", "a"}, {"label", "x"}, {"accelerator", "CommandOrControl+S"}}})),
       "keyOwner"},
      {bar(json::array({{{"kind", "system"}, {"role", "format-disk"}}})), "not a known system item"},
      {bar(json::array({{{"kind", "item"}, {"id", "a"}, {"label", "x"}}, {{"kind", "item"}, {"id", "a"}, {"label", "y"}}})),
       "used twice"},
      {bar(json::array({{{"kind", "item"}, {"id", "a"}, {"label", "x"}, {"accelerator", "CommandOrControl+S"}, {"keyOwner", "menu"}},
                        {{"kind", "item"}, {"id", "b"}, {"label", "y"}, {"accelerator", "Control+S"}, {"keyOwner", "menu"}}})),
       "claimed by two items"},
      {bar(json::array({{{"kind", "gadget"}}})), "kind is not"},
  };
  for (const auto& c : cases) {
    auto model = decode_menu_bar(c.args);
    ASSERT_FALSE(model.ok()) << c.says;
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(model.error().rfind("invalid args `menu` for command `set_app_menu`: ", 0), 0u) << model.error();
    EXPECT_NE(model.error().find(c.says), std::string::npos) << model.error();
  }
}

TEST(MenuModel, RefusesMenusNestedDeeperThanFourLevels) {
  json node = {{"kind", "item"}, {"id", "x"}, {"label", "x"}};
  // Wraps the item in six submenus. Decoding stops at the fourth, whose place is
  // menus[0].items[0].items[0].items[0], so the two inside it are not reached.
  for (int i = 0; i < 6; ++i) node = {{"kind", "submenu"}, {"label", "m"}, {"items", json::array({node})}};
  auto model = decode_menu_bar({{"menu", {{"menus", json::array({node})}}}});
  ASSERT_FALSE(model.ok());
  EXPECT_NE(model.error().find("nested too deeply"), std::string::npos);
}
}  // namespace
