#include "app/commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/help.h"
#include "app/test_app.h"
#include "app/text_viewer.h"
#include "console/key_names.h"
#include "console/keys.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

int Capitals(std::string_view text) {
  int n = 0;
  for (char c : text) n += IsCapital(c) ? 1 : 0;
  return n;
}

// The rows a menu shows, in order, on a colour screen.
std::vector<const Command*> ItemsOf(MenuId menu) {
  std::vector<const Command*> items;
  for (const Command& row : CommandTable()) {
    if (row.menu == menu) items.push_back(&row);
  }
  return items;
}

// The hot keys of a menu are the capitals of its text in order, one to each item: a label with
// no capital or two, or a capital used twice, would give a later item's key to another.
TEST(CommandTableTest, EveryMenuItemHasOneCapitalOfItsOwn) {
  for (std::size_t k = 1; k <= MenuCount; ++k) {
    const MenuId menu = static_cast<MenuId>(k);
    const std::vector<const Command*> items = ItemsOf(menu);
    EXPECT_FALSE(items.empty()) << "menu " << k;
    std::set<char> used;
    for (const Command* row : items) {
      ASSERT_NE(row->label, nullptr) << row->name;
      EXPECT_EQ(Capitals(row->label), 1) << row->name;
      for (char c : std::string_view(row->label)) {
        if (IsCapital(c)) {
          EXPECT_TRUE(used.insert(c).second) << row->name;
        }
      }
    }
  }
}

TEST(CommandTableTest, RowsAreNamedOnceAndEachKeyRunsOneRow) {
  std::set<std::string_view> names;
  std::set<KeyCode> keys;
  for (const Command& row : CommandTable()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(FindCommand(row.name), &row);
    for (KeyCode key : row.keys) {
      if (key == 0) continue;
      EXPECT_TRUE(keys.insert(key).second) << row.name << " " << KeyName(key);
      EXPECT_EQ(CommandForKey(key), &row) << KeyName(key);
    }
    // A row is reachable: by a menu, by a key, or both.
    EXPECT_TRUE(row.menu != MenuId::None || row.keys[0] != 0) << row.name;
    EXPECT_EQ(row.menu == MenuId::None, row.label == nullptr) << row.name;
  }
  EXPECT_EQ(FindCommand("no such command"), nullptr);
  // Typed characters start a cell entry: none of them but "/" has a row.
  for (KeyCode key = 0x20; key <= 0x7E; ++key) {
    if (key != '/') {
      EXPECT_EQ(CommandForKey(key), nullptr) << KeyName(key);
    }
  }
  EXPECT_EQ(CommandForKey(0), nullptr);
}

// Each row either runs a procedure or opens a submenu, and each menu but the main one is
// opened by exactly one row, so the menus form one tree.
TEST(CommandTableTest, SubmenusFormOneTree) {
  std::vector<int> openers(MenuCount + 1, 0);
  for (const Command& row : CommandTable()) {
    if (row.opens == MenuId::None) {
      EXPECT_NE(row.proc, nullptr) << row.name;
    } else {
      EXPECT_EQ(row.proc, nullptr) << row.name;
      EXPECT_NE(row.menu, MenuId::None) << row.name;
      EXPECT_EQ(row.keys[0], 0) << row.name;
      ++openers[static_cast<std::size_t>(row.opens)];
    }
  }
  EXPECT_EQ(openers[static_cast<std::size_t>(MenuId::Main)], 0);
  for (std::size_t k = 2; k <= MenuCount; ++k) EXPECT_EQ(openers[k], 1) << "menu " << k;
}

// The name a key has in the help text.
std::string HelpName(KeyCode key) {
  switch (key) {
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
      return "Arrow keys";
    case Key::Esc:
      return "ESC";
    case '/':
      return "\"/\"";
    default:
      return KeyName(key);
  }
}

// The pages of the help file that ships with the program, from 1.
std::vector<std::string> HelpPages() {
  std::ifstream in(ShippedHelpFile());
  std::vector<std::string> pages{""};
  int line = 0;
  for (std::string text; std::getline(in, text); ++line) {
    if (line % PageLines == 0) pages.emplace_back();
    pages.back() += text + "\n";
  }
  return pages;
}

// The help index: each row names the page of the help file that describes it, and that page
// names the row, by its label or its keys.
TEST(CommandTableTest, EveryRowIsOnItsHelpPage) {
  const std::vector<std::string> pages = HelpPages();
  ASSERT_GT(pages.size(), 13u);
  for (const Command& row : CommandTable()) {
    ASSERT_GE(row.helpPage, 1) << row.name;
    ASSERT_LT(row.helpPage, pages.size()) << row.name;
    const std::string& page = pages[row.helpPage];
    // The label, or its first word ("Restore" for "Restore default format").
    const std::string label = row.label != nullptr ? row.label : "";
    bool named = !label.empty() && page.find(label.substr(0, label.find(' '))) != std::string::npos;
    for (KeyCode key : row.keys) {
      if (key != 0 && page.find(HelpName(key)) != std::string::npos) named = true;
    }
    EXPECT_TRUE(named) << row.name << " on help page " << int{row.helpPage};
  }
}

// A menu's items run their rows: what a menu shows is the table, not a copy of it.
TEST(CommandTableTest, MenuItemsAndKeysRunTheirRows) {
  TestApp app;
  app.Keys({Key::Down, Key::Down});
  ASSERT_EQ(app.sheet().cursor.row, 3);
  // Home by its key, Goto by the main menu's G.
  app.Keys({Key::Home});
  EXPECT_EQ(app.sheet().cursor, (CellPos{1, 1}));
  app.Push({Key::F10, 'G'});
  app.Type("C7\r");
  EXPECT_EQ(app.sheet().cursor, (CellPos{3, 7}));
  // Options Formula display by the menu and by F7 are one command.
  const bool before = app.sheet().formulaDisplay;
  app.Keys({Key::F10, 'O', 'F'});
  EXPECT_NE(app.sheet().formulaDisplay, before);
  app.Keys({Key::F7});
  EXPECT_EQ(app.sheet().formulaDisplay, before);
}

}  // namespace
}  // namespace quorex
