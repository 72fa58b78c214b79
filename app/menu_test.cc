/*
 * Checks the menus from two sides: the tree the application builds, compared entry by entry with
 * the command table, and the behaviour of a menu while scripted keys reach it. The tests that run
 * the application's own menus send keys through a TestApp and then read the message row, the
 * sheets or the cells to see which menu was left waiting or what a command did. The last group
 * builds Menu objects by hand, makes allocations fail inside them and counts command runs in
 * counters shared by the tests. A menu's text supplies its hot keys while its items are added
 * separately, so much of the checking is that the two stay in step.
 */
#include "app/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/commands.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "base/memory.h"
#include "console/keys.h"

namespace quorex {
namespace {

// Screen rows count from 1, so this is the row above the bottom one; a test on a screen of another
// height cannot use it.
constexpr int MessageRow = 24;  // on 25 rows

std::string MessageLine(const TestApp& app) { return app.RowText(MessageRow); }

// A text shorter than the prefix simply compares unequal; position 0 is valid even in an empty
// string, so nothing is thrown.
bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// What an item does: the command it runs or the menu it opens.
struct Target {
  // At most one of the two is set; both are null for an item of neither known kind.
  const Command* command;
  const Menu* submenu;
};

Target TargetOf(const MenuItem* item) {
  if (auto* c = dynamic_cast<const CommandItem*>(item)) return {c->command, nullptr};
  if (auto* s = dynamic_cast<const SubmenuItem*>(item)) return {nullptr, s->submenu};
  return {nullptr, nullptr};
}

// Walks the item list beside the expected entries and compares commands and menus by address, so
// an equal-looking copy of a command would not pass.
void ExpectItems(const Menu& menu, const std::vector<Target>& expected) {
  std::size_t k = 0;
  for (const MenuItem* item = menu.firstItem(); item != nullptr; item = item->next.get(), ++k) {
    // Leaves the helper when the list is longer than expected, before expected[k] would read past
    // the end.
    ASSERT_LT(k, expected.size()) << menu.itemText();
    const Target target = TargetOf(item);
    EXPECT_EQ(target.command, expected[k].command) << menu.itemText() << " item " << k + 1;
    EXPECT_EQ(target.submenu, expected[k].submenu) << menu.itemText() << " item " << k + 1;
  }
  // The loop alone would accept a list that ends early; this count catches it.
  EXPECT_EQ(k, expected.size()) << menu.itemText();
  // Hot keys come from the text and not from the items, so this shows that each item has a letter
  // and no letter is left over.
  EXPECT_EQ(menu.hotKeys().size(), expected.size()) << menu.itemText();
}

// The menu texts as the screen shows them.
constexpr char MainMenuText[] =
    "Spreadsheet, Block, Column, Row, Format, Goto, Edit, Options, Quit";
constexpr char SheetMenuText[] = "Load, Save, Zap, Write, Open, Close, Next, Print";
// Only capitals become hot keys, so "Restore default format" gives a single R and the whole line
// gives CDFRSG.
constexpr char BlockMenuText[] = "Copy, Delete, Format, Restore default format, Sort, Graph";

// The command-table row of that name (the test fails when there is none).
Target Cmd(std::string_view name) {
  // A missing name is reported with EXPECT because ASSERT cannot be used in a function that
  // returns a value; the null command is then returned and the test goes on.
  const Command* command = FindCommand(name);
  EXPECT_NE(command, nullptr) << name;
  return {command, nullptr};
}
Target Sub(const Menu& menu) { return {nullptr, &menu}; }

// The order matters because a hot key picks an item by position: the third letter runs the third
// item, whatever its text says.
TEST(MenuTreeTest, SevenMenusWithTheirItemsInHotKeyOrder) {
  TestApp app;
  const Application& a = app.application;
  const Menu& main = a.menu(MenuId::Main);
  const Menu& sheet = a.menu(MenuId::Spreadsheet);
  const Menu& open = a.menu(MenuId::Open);
  const Menu& block = a.menu(MenuId::Block);
  const Menu& column = a.menu(MenuId::Column);
  const Menu& row = a.menu(MenuId::Row);
  const Menu& options = a.menu(MenuId::Options);
  EXPECT_EQ(main.itemText(), MainMenuText);
  EXPECT_EQ(main.hotKeys(), "SBCRFGEOQ");
  EXPECT_EQ(main.parent(), nullptr);
  ExpectItems(main, {Sub(sheet), Sub(block), Sub(column), Sub(row), Cmd("Format"), Cmd("Goto"),
                     Cmd("Edit"), Sub(options), Cmd("Quit")});
  EXPECT_EQ(sheet.itemText(), SheetMenuText);
  EXPECT_EQ(sheet.hotKeys(), "LSZWOCNP");
  EXPECT_EQ(sheet.parent(), &main);
  ExpectItems(sheet, {Cmd("Spreadsheet Load"), Cmd("Spreadsheet Save"), Cmd("Spreadsheet Zap"),
                      Cmd("Spreadsheet Write"), Sub(open), Cmd("Spreadsheet Close"),
                      Cmd("Spreadsheet Next"), Cmd("Spreadsheet Print")});
  EXPECT_EQ(open.itemText(), "Load, New");
  EXPECT_EQ(open.parent(), &sheet);
  ExpectItems(open, {Cmd("Open Load"), Cmd("Open New")});
  EXPECT_EQ(block.itemText(), BlockMenuText);
  // The four entries of the Block menu, then the ones appended after them.
  EXPECT_EQ(block.hotKeys(), "CDFRSG");
  ExpectItems(block, {Cmd("Block Copy"), Cmd("Block Delete"), Cmd("Block Format"),
                      Cmd("Block Restore default format"), Cmd("Block Sort"), Cmd("Block Graph")});
  EXPECT_EQ(column.itemText(), "Insert, Delete, Width");
  ExpectItems(column, {Cmd("Column Insert"), Cmd("Column Delete"), Cmd("Column Width")});
  EXPECT_EQ(row.itemText(), "Insert, Delete");
  ExpectItems(row, {Cmd("Row Insert"), Cmd("Row Delete")});
  EXPECT_EQ(options.itemText(), "Screen lines, Recalc, Formula display, Autocalc");
  ExpectItems(options, {Cmd("Options Screen lines"), Cmd("Options Recalc"),
                        Cmd("Options Formula display"), Cmd("Options Autocalc")});
  // The Open menu is left out here, as its parent is the Spreadsheet menu and not the main one.
  for (const Menu* m : {&sheet, &block, &column, &row, &options}) {
    EXPECT_EQ(m->parent(), &main) << m->itemText();
  }
}

TEST(MenuTreeTest, MonochromeOptionsMenuHasNoScreenLines) {
  TestApp app(25, 80, ColourMode::Monochrome);
  // Checks the setup first: without such an adapter the shorter menu expected below would not be
  // what is under test.
  ASSERT_LT(ScreenState().adapter, 2);
  const Menu& options = app.application.menu(MenuId::Options);
  EXPECT_EQ(options.itemText(), "Recalc, Formula display, Autocalc");
  ExpectItems(options,
              {Cmd("Options Recalc"), Cmd("Options Formula display"), Cmd("Options Autocalc")});
  // "S" is no hot key there; "R" runs Recalc, which recalculates the formula below.
  app.Type("5\r");
  app.Keys({Key::Right});
  app.Type("+A1\r");
  app.Keys({Key::Left});
  app.Type("7\r");
  // B1 holds +A1 and still shows 5 although A1 is now 7, so a later 7 in B1 can only come from
  // Recalc.
  ASSERT_EQ(app.sheet().cells().CellAt({2, 1})->Value(), 5);
  app.Keys({Key::F10, 'O', 'S'});
  EXPECT_TRUE(StartsWith(MessageLine(app), "Recalc, Formula display, Autocalc"));
  EXPECT_EQ(app.sheet().cells().CellAt({2, 1})->Value(), 5);
  // The run before ended when its keys ran out, so this one starts again from F10; S is passed
  // over and R still finds its item.
  app.Keys({Key::F10, 'O', 'S', 'R'});
  EXPECT_EQ(app.sheet().cells().CellAt({2, 1})->Value(), 7);
  EXPECT_TRUE(Blank(MessageLine(app)));
}

TEST(MenuRunTest, DrawsCapitalsInColour24AndTheRestIn25) {
  TestApp app;
  app.Keys({Key::F10});
  const std::string line = MessageLine(app);
  ASSERT_TRUE(StartsWith(line, MainMenuText));
  // sizeof counts the closing NUL, hence the - 1; the rest of the row after the text must be
  // blank.
  EXPECT_TRUE(Blank(line.substr(sizeof(MainMenuText) - 1)));
  // Screen columns count from 1 and the text from 0, so column x shows MainMenuText[x - 1].
  // Commas, blanks and small letters all take the MenuText colour.
  for (int x = 1; x <= static_cast<int>(sizeof(MainMenuText)) - 1; ++x) {
    const char ch = MainMenuText[x - 1];
    const ColourEntry entry =
        ch >= 'A' && ch <= 'Z' ? ColourEntry::MenuLetter : ColourEntry::MenuText;
    EXPECT_EQ(app.AttrAt(x, MessageRow), Colour(entry)) << "column " << x;
  }
  // The last column lies beyond the text, which shows that the colour fills the whole row.
  EXPECT_EQ(app.AttrAt(80, MessageRow), Colour(ColourEntry::MenuText));
}

TEST(MenuRunTest, SlashOpensTheMenuAndNeverStartsAnEntry) {
  TestApp app;
  app.Keys({'/'});
  EXPECT_TRUE(StartsWith(MessageLine(app), MainMenuText));
  EXPECT_EQ(app.application.entryEditor, nullptr);
}

TEST(MenuRunTest, SpreadsheetOpenNewOpensASheetAndClearsTheLine) {
  TestApp app;
  app.Keys({Key::F10, 'S', 'O', 'N'});
  EXPECT_EQ(app.application.sheetCount, 2);
  EXPECT_EQ(app.application.currentSheet, &app.sheet(2));
  EXPECT_TRUE(Blank(MessageLine(app)));
}

TEST(MenuRunTest, LowerCaseLettersChooseLikeCapitals) {
  TestApp app;
  app.Keys({Key::F10, 's', 'o', 'n'});
  EXPECT_EQ(app.application.sheetCount, 2);
}

TEST(MenuRunTest, EscClimbsOneLevelAtATime) {
  TestApp app;
  // Each run stops where the keys run out, with the menu of that moment on the line.
  app.Keys({Key::F10, 'S', 'O'});
  // "Load, New" is 9 characters and 71 blanks make up the 80 columns, so nothing of the longer
  // parent menu may remain.
  EXPECT_EQ(MessageLine(app), std::string("Load, New") + std::string(71, ' '));
  app.Keys({Key::F10, 'S', 'O', Key::Esc});
  EXPECT_TRUE(StartsWith(MessageLine(app), SheetMenuText));
  app.Keys({Key::F10, 'S', 'O', Key::Esc, Key::Esc});
  EXPECT_TRUE(StartsWith(MessageLine(app), MainMenuText));
  // The third ESC leaves the menus; the main loop goes on and a typed character starts a
  // cell entry.
  app.PushText("5\r");
  app.Keys({Key::F10, 'S', 'O', Key::Esc, Key::Esc, Key::Esc});
  EXPECT_TRUE(Blank(MessageLine(app)));
  // Still one sheet: climbing out ran no item on the way.
  EXPECT_EQ(app.application.sheetCount, 1);
  EXPECT_EQ(app.sheet().cells().CellAt({1, 1})->Kind(), CellKind::Value);
}

TEST(MenuRunTest, OtherKeysAreIgnored) {
  TestApp app;
  const CellPos cursor = app.sheet().cursor;
  app.Keys({Key::F10, 'x', Key::Enter, Key::Down, Key::Right, Key::F2, Key::Del, '1', ' '});
  EXPECT_TRUE(StartsWith(MessageLine(app), MainMenuText));
  // In the main loop Down and Right would have moved the cursor; the open menu has to swallow
  // them.
  EXPECT_EQ(app.sheet().cursor, cursor);
  // Compares addresses: A1 still gives the shared empty cell, so the '1' and the blank started no
  // entry.
  EXPECT_EQ(app.sheet().cells().CellAt({1, 1}), sharedEmptyCell);
  // The menu was still waiting: a hot key after them works.
  app.Keys({Key::F10, 'x', Key::Enter, Key::Down, 'B'});
  EXPECT_TRUE(StartsWith(MessageLine(app), BlockMenuText));
}

TEST(MenuRunTest, QuitEndsTheMainLoop) {
  TestApp app;
  EXPECT_TRUE(app.Keys({Key::F10, 'Q'}));
  EXPECT_TRUE(app.application.quitRequested);
}

// Counts the runs of the test commands.
int firstRuns = 0;
int secondRuns = 0;
int thirdRuns = 0;
// These commands capture nothing and count in file-level variables, which keep their values from
// test to test; a test that reads a counter must zero it first.
const Command first{.name = "first", .proc = [](Application&) { ++firstRuns; }};
const Command second{.name = "second", .proc = [](Application&) { ++secondRuns; }};
const Command third{.name = "third", .proc = [](Application&) { ++thirdRuns; }};

TEST(MenuTest, MissingItemShiftsTheLaterHotKeys) {
  TestApp app;
  firstRuns = secondRuns = thirdRuns = 0;
  Menu menu;
  ASSERT_TRUE(menu.Init("Aa, Bb, Cc", nullptr));
  EXPECT_TRUE(menu.AddCommand(first));
  app.Push({Key::Esc});  // for the "Out of memory" error line
  EXPECT_TRUE(app.console().Run([&] {
    // The failure lasts only as long as this lambda, so adding the third command afterwards
    // succeeds.
    AllocFailureScope failure;
    failure.FailRequest(1);
    EXPECT_FALSE(menu.AddCommand(second));
  }));
  EXPECT_TRUE(menu.AddCommand(third));
  // Three hot keys but two items: first at position 1, third at position 2 and nothing at 3.
  EXPECT_EQ(menu.Item(3), nullptr);
  // "B" now selects the list's second item, which runs the third command; "C" finds no item.
  app.Push({'C', 'B'});
  EXPECT_TRUE(app.console().Run([&] { menu.Run(app.application); }));
  EXPECT_EQ(firstRuns, 0);
  EXPECT_EQ(secondRuns, 0);
  EXPECT_EQ(thirdRuns, 1);
}

TEST(MenuTest, InitFailsWithoutMemoryAndLeavesNoMenu) {
  TestApp app;
  // Refuses the first and then the second memory request, so Init has to clean up from either
  // point; each round uses a fresh Menu.
  for (std::size_t n : {1u, 2u}) {
    Menu menu;
    app.Push({Key::Esc});  // for the "Out of memory" error line
    EXPECT_TRUE(app.console().Run([&] {
      AllocFailureScope failure;
      failure.FailRequest(n);
      EXPECT_FALSE(menu.Init("Load, New", nullptr)) << n;
    }));
    EXPECT_EQ(menu.itemText(), "");
    EXPECT_EQ(menu.hotKeys(), "");
    // A menu that was never built returns at once, without reading a key.
    EXPECT_TRUE(app.console().Run([&] { menu.Run(app.application); }));
  }
}

TEST(MenuTest, InitAgainReplacesTextAndItems) {
  Menu menu;
  ASSERT_TRUE(menu.Init("Aa, Bb", nullptr));
  menu.AddCommand(first);
  Menu parent;
  // The second Init also sets a new parent and drops the items, so a caller must add them again.
  ASSERT_TRUE(menu.Init("Xx, yY, Zz", &parent));
  EXPECT_EQ(menu.itemText(), "Xx, yY, Zz");
  // "yY" gives Y: the capital counts, not the first letter of the word.
  EXPECT_EQ(menu.hotKeys(), "XYZ");
  EXPECT_EQ(menu.firstItem(), nullptr);
  EXPECT_EQ(menu.parent(), &parent);
}

TEST(MenuTest, EscInTheMenuRunWasCalledOnReturns) {
  TestApp app;
  secondRuns = 0;
  Menu top;
  Menu sub;
  ASSERT_TRUE(top.Init("Sub, Go", nullptr));
  ASSERT_TRUE(sub.Init("Go", &top));
  // Items must be added in the order of the text "Sub, Go", or S and G would pick the wrong ones.
  top.AddSubmenu(sub);
  top.AddCommand(second);
  sub.AddCommand(second);
  // Only one Esc is queued. Although sub has top as its parent, the run must return here; climbing
  // into top would need another key.
  app.Push({Key::Esc});
  EXPECT_TRUE(app.console().Run([&] { sub.Run(app.application); }));
  EXPECT_EQ(secondRuns, 0);
  app.Push({'S', 'G'});
  EXPECT_TRUE(app.console().Run([&] { top.Run(app.application); }));
  EXPECT_EQ(secondRuns, 1);
}

}  // namespace
}  // namespace quorex
