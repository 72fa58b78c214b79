/*
 * Queues mouse events and keys on the scripted terminal, runs the main loop and then checks the
 * cursor, block, visible rows and screen it leaves. Queuing an event does nothing by itself, so
 * RunLoop has to come before the checks. MenuItemAtColumn is tested on its own, without an
 * application.
 */
#include "app/mouse_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/application.h"
#include "app/test_one_sheet.h"
#include "app/test_app.h"
#include "console/keys.h"
#include "app/sheet_window.h"

namespace quorex {
namespace {

using A = MouseAction;
using B = MouseButton;

class MouseTest : public OneSheetTest {
 protected:
  void Mouse(MouseAction action, MouseButton button, int x, int y) {
    app.terminal().PushMouse(MouseEvent{action, button, x, y});
  }
  void Click(int x, int y) {
    Mouse(A::Press, B::Left, x, y);
    Mouse(A::Release, B::Left, x, y);
    app.RunLoop();
  }
  CellPos Cursor() const { return app.sheet().cursor; }
};

TEST(MenuItemAtColumnTest, TheWordUnderTheColumnNamesItsItem) {
  const char text[] = "Copy, Delete, Format, Restore default format, Sort";
  struct Case {
    int x;
    std::size_t item;
  };
  // Column 30 is the blank inside "Restore default format" and still gives item 4, while the comma
  // at 45 gives 0; 0 and 51 lie just outside the 50 characters.
  const Case cases[] = {{1, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 2},  {15, 3}, {23, 4},
                        {30, 4}, {45, 0}, {47, 5}, {50, 5}, {51, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(MenuItemAtColumn(text, c.x), c.item) << c.x;
}

TEST_F(MouseTest, AClickMovesTheCursorAndADragMarksABlock) {
  Click(ScreenX(3) + 2, ScreenY(4));  // inside C4
  EXPECT_EQ(Cursor(), (CellPos{3, 4}));
  Click(2, ScreenY(4));  // on the row numbers: nothing
  EXPECT_EQ(Cursor(), (CellPos{3, 4}));
  // A drag from E5 up and left to B2 marks B2..E5.
  Mouse(A::Press, B::Left, ScreenX(5), ScreenY(5));
  // The pointer passes D3 first, so the final block shows that the last drag is measured from the
  // pressed E5, not from the cell before.
  Mouse(A::Drag, B::Left, ScreenX(4), ScreenY(3));
  Mouse(A::Drag, B::Left, ScreenX(2), ScreenY(2));
  Mouse(A::Release, B::Left, ScreenX(2), ScreenY(2));
  app.RunLoop();
  ASSERT_TRUE(app.sheet().blockMarked);
  EXPECT_EQ(app.sheet().block, (Block{CellPos{2, 2}, CellPos{5, 5}}));
  EXPECT_EQ(Cursor(), (CellPos{2, 2}));
  EXPECT_EQ(app.AttrAt(ScreenX(4), ScreenY(4)), Colour(ColourEntry::MarkedBlock));
  // A click cancels the mark.
  Click(ScreenX(1), ScreenY(1));
  EXPECT_FALSE(app.sheet().blockMarked);
  EXPECT_NE(app.AttrAt(ScreenX(4), ScreenY(4)), Colour(ColourEntry::MarkedBlock));
}

TEST_F(MouseTest, TheWheelScrollsThreeRowsKeepingTheCursorInTheWindow) {
  Mouse(A::WheelDown, B::None, 20, 10);
  app.RunLoop();
  EXPECT_EQ(app.sheet().visible.topLeft.row, 4);
  EXPECT_EQ(Cursor(), (CellPos{1, 4}));  // row 1 left the window
  EXPECT_EQ(app.TextAt(1, ScreenY(1), 1), "4");
  // The first step goes from row 4 back to 1 and the second has nowhere to go; row 4 stays in
  // view, so the cursor stays too.
  Mouse(A::WheelUp, B::None, 20, 10);
  Mouse(A::WheelUp, B::None, 20, 10);
  app.RunLoop();
  EXPECT_EQ(app.sheet().visible.topLeft.row, 1);
  EXPECT_EQ(Cursor(), (CellPos{1, 4}));
}

TEST_F(MouseTest, AClickOnAMenuWordChoosesIt) {
  // F10, then a click on "Goto" (main menu item 6) asks "Go to cell".
  const std::size_t from = app.terminal().reads().size();
  app.Push({Key::F10});
  // Queued after F10 and before the text, so that it is read while the menu waits.
  Mouse(A::Press, B::Left, 43, MessageRow);
  app.PushText("D9\r");
  app.RunLoop();
  EXPECT_EQ(Cursor(), (CellPos{4, 9}));
  EXPECT_EQ(app.terminal().Asked(from).back().substr(0, 10), "Go to cell");
}

TEST(MouseWindowsTest, AClickInAnotherWindowMakesItCurrent) {
  TestApp app;
  app.Keys({Key::F10, 'S', 'O', 'N'});  // a second, empty sheet below the first
  ASSERT_EQ(app.application.sheetCount, 2);
  // Kept by reference, since app.sheet() gives the other window after the click.
  SheetWindow& second = app.sheet();
  SheetWindow& first = app.sheet(1);
  ASSERT_NE(&first, &second);
  // The second row of the upper grid, so the click lands on B2.
  app.terminal().PushMouse({A::Press, B::Left, ScreenX(2), first.gridArea.y1 + 1});
  app.RunLoop();
  EXPECT_EQ(&app.sheet(), &first);
  EXPECT_EQ(first.cursor, (CellPos{2, 2}));
  EXPECT_FALSE(second.isCurrent);
}

}  // namespace
}  // namespace quorex
