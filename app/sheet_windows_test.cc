/*
 * Drives the list of sheet windows by key presses and direct calls on a scripted console, and
 * checks how the screen rows are shared out, how sheets are added, closed and stepped through, and
 * what is left when memory runs out. A started TestApp has its last sheet current, and F6 goes on
 * from there round the list. Keys returns false when the scripted keys run out, so that result
 * means the main loop is still waiting, not that a key failed.
 */
#include "app/sheet_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/sheet_window.h"
#include "app/test_app.h"
#include "base/memory.h"
#include "cells/text_buffer.h"
#include "console/keys.h"
#include "console/screen.h"

namespace quorex {
namespace {

using Window = std::pair<int, int>;  // first and last screen row

// The windows of the list, in order, with their window numbers checked on the way.
std::vector<Window> Windows(const Application& application) {
  std::vector<Window> windows;
  int number = 1;
  for (SheetWindow* s = application.firstSheet; s != nullptr; s = s->next, ++number) {
    // EXPECT is used because a failing ASSERT returns from its function without a value, which
    // does not compile in one that returns a vector.
    EXPECT_EQ(s->number, number);
    // A window runs from its header's first row to the last row of its contents, so {2, 12}
    // followed by {13, 23} leaves no gap and no overlap.
    windows.emplace_back(s->headerArea.y1, s->contentsArea.y2);
  }
  return windows;
}

// Stores a label in a sheet directly.
void StoreLabel(SheetWindow& s, CellPos pos, std::string_view text) {
  TextBuffer buffer;
  ASSERT_TRUE(buffer.Assign(text));
  ASSERT_TRUE(s.StoreCell(CellKind::Text, pos, false, 0, buffer));
}

// The windows share rows 2 to 23, 22 in all: each gets the whole quotient and the last takes the
// remainder as well. With three sheets 22 / 3 is 7, giving 7, 7 and 8 rows; with five it is 4,
// giving four windows of 4 rows and one of 6.
TEST(LayoutWindowsTest, SharesTheRowsOfA25RowScreen) {
  const std::vector<std::vector<Window>> expected = {
      {{2, 23}},
      {{2, 12}, {13, 23}},
      {{2, 8}, {9, 15}, {16, 23}},
      {{2, 6}, {7, 11}, {12, 16}, {17, 23}},
      {{2, 5}, {6, 9}, {10, 13}, {14, 17}, {18, 23}},
  };
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    TestApp app(25, 80, ColourMode::Colour, false);
    ASSERT_TRUE(app.Start(app.SheetFiles(n)));
    EXPECT_EQ(app.application.sheetCount, n);
    EXPECT_EQ(Windows(app.application), expected[n - 1]);
    EXPECT_EQ(app.application.currentSheet, &app.sheet(n));
  }
}

TEST(LayoutWindowsTest, SharesTheRowsOfATallerScreen) {
  TestApp app(50, 120, ColourMode::Colour, false);
  ASSERT_TRUE(app.Start(app.SheetFiles(3)));
  ASSERT_EQ(ScreenState().rows, 50);
  EXPECT_EQ(Windows(app.application), (std::vector<Window>{{2, 16}, {17, 31}, {32, 48}}));
  EXPECT_EQ(app.sheet(3).gridArea.x2, 120);
}

TEST(AddSheetTest, TakesAtMostFiveSheetsFromTheCommandLine) {
  TestApp app(25, 80, ColourMode::Colour, false);
  ASSERT_TRUE(app.Start(app.SheetFiles(7)));
  EXPECT_EQ(app.application.sheetCount, 5);
  EXPECT_EQ(app.application.currentSheet, &app.sheet(5));
  EXPECT_EQ(app.sheet(5).next, nullptr);
  // Only the current sheet shows the marker (character 4) in its corner.
  EXPECT_EQ(app.TextAt(1, 18, 2), "5\x04");
  EXPECT_EQ(app.TextAt(1, 2, 2), "1 ");
}

// The fixture starts with one sheet, so four calls fill the list. The fifth call and the direct
// AddSheet must then leave the count and the screen alone and ring no bell.
TEST(AddSheetTest, OpenNewStopsSilentlyAtFiveSheets) {
  TestApp app;
  for (int i = 0; i < 4; ++i) OpenNew(app.application);
  EXPECT_EQ(app.application.sheetCount, 5);
  EXPECT_EQ(app.application.currentSheet, &app.sheet(5));
  const VirtualScreen before = ScreenBuffer();
  OpenNew(app.application);
  EXPECT_FALSE(AddSheet(app.application, ""));
  EXPECT_EQ(app.application.sheetCount, 5);
  EXPECT_EQ(ScreenBuffer().cells(), before.cells());
  EXPECT_EQ(app.console().Bells(), 0);
}

TEST(AddSheetTest, OpenLoadAsksNothingWithFiveSheetsOpen) {
  TestApp app(25, 80, ColourMode::Colour, false);
  ASSERT_TRUE(app.Start(app.SheetFiles(5)));
  EXPECT_FALSE(app.Keys({Key::AltF3}));
  EXPECT_EQ(app.RowText(24), std::string(80, ' '));
  EXPECT_EQ(app.application.sheetCount, 5);
}

TEST(AddSheetTest, WithoutMemoryTheListStaysAsItWas) {
  TestApp app;
  SheetWindow* const first = &app.sheet();
  // The error waits for a key, so its answer is queued beforehand; without the ESC, Run would run
  // out of keys and return false.
  app.Push({'x', Key::Esc});
  // Starts as true, so that the false checked below must come from AddSheet.
  bool added = true;
  {
    AllocFailureScope failure;
    failure.FailAll();
    EXPECT_TRUE(app.console().Run([&] { added = AddSheet(app.application, ""); }));
  }
  EXPECT_FALSE(added);
  EXPECT_EQ(app.application.sheetCount, 1);
  EXPECT_EQ(app.application.firstSheet, first);
  EXPECT_EQ(app.application.currentSheet, first);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_TRUE(first->isCurrent);
  // The error line asked for ESC (the "x" was ignored) and then gave the legend back.
  EXPECT_NE(app.terminal().presented().RowText(25).find("Out of memory. Press ESC."),
            std::string::npos);
  EXPECT_EQ(app.console().KeysLeft(), 0u);
  EXPECT_EQ(app.TextAt(1, 25, 8), " F2-Save");
}

TEST(CloseSheetTest, ClosingTheSecondOfThreeMakesTheFirstCurrent) {
  TestApp app(25, 80, ColourMode::Colour, false);
  ASSERT_TRUE(app.Start(app.SheetFiles(3)));
  // The sheets are held by address since closing one renumbers those behind it: the third answers
  // to number 2 afterwards.
  SheetWindow* const first = &app.sheet(1);
  SheetWindow* const third = &app.sheet(3);
  // From the third sheet the first F6 wraps to sheet 1 and the second reaches sheet 2.
  EXPECT_FALSE(app.Keys({Key::F6, Key::F6}));
  ASSERT_EQ(app.application.currentSheet, &app.sheet(2));
  EXPECT_FALSE(app.Keys({Key::F4}));
  EXPECT_EQ(app.application.sheetCount, 2);
  EXPECT_EQ(app.application.firstSheet, first);
  EXPECT_EQ(first->next, third);
  EXPECT_EQ(app.application.currentSheet, first);
  EXPECT_EQ(Windows(app.application), (std::vector<Window>{{2, 12}, {13, 23}}));
  EXPECT_EQ(app.TextAt(1, 2, 2), "1\x04");
  EXPECT_EQ(app.TextAt(1, 13, 2), "2 ");
}

TEST(CloseSheetTest, ClosingTheFirstRenumbersTheOthers) {
  TestApp app(25, 80, ColourMode::Colour, false);
  ASSERT_TRUE(app.Start(app.SheetFiles(3)));
  SheetWindow* const second = &app.sheet(2);
  EXPECT_FALSE(app.Keys({Key::F6, Key::F4}));
  EXPECT_EQ(app.application.firstSheet, second);
  EXPECT_EQ(app.application.currentSheet, second);
  EXPECT_EQ(second->number, 1);
  EXPECT_EQ(app.TextAt(1, 2, 2), "1\x04");
}

TEST(CloseSheetTest, F4OnTheOnlySheetEmptiesIt) {
  TestApp app;
  StoreLabel(app.sheet(), CellPos{2, 3}, "hello");
  app.sheet().cursor = CellPos{2, 3};
  app.sheet().fileName = "budget";
  EXPECT_FALSE(app.Keys({Key::F4}));
  EXPECT_EQ(app.application.sheetCount, 1);
  // Fetched again after F4, so the checks hold whether or not the same object is still in use.
  SheetWindow& s = app.sheet();
  EXPECT_EQ(s.cells().CellAt(CellPos{2, 3}), sharedEmptyCell);
  EXPECT_EQ(s.cursor, (CellPos{1, 1}));
  EXPECT_TRUE(s.fileName.empty());
  EXPECT_TRUE(s.isCurrent);
  EXPECT_EQ(Windows(app.application), (std::vector<Window>{{2, 23}}));
  EXPECT_EQ(app.TextAt(22, 22, 7), "No file");
  // B3 stands at column 7 + 10 = 17 on row 3 + 2 = 5, and must be blank after the close.
  EXPECT_EQ(app.TextAt(17, 5, 10), "          ");
}

// Emptying the sheet needs memory; when that fails, the same sheet must stay current with its
// label.
TEST(CloseSheetTest, WithoutMemoryTheOnlySheetKeepsItsCells) {
  TestApp app;
  StoreLabel(app.sheet(), CellPos{1, 1}, "kept");
  SheetWindow* const sheet = &app.sheet();
  app.Push({Key::Esc});
  {
    AllocFailureScope failure;
    failure.FailAll();
    EXPECT_TRUE(app.console().Run([&] { CloseSheet(app.application); }));
  }
  EXPECT_EQ(app.application.currentSheet, sheet);
  EXPECT_NE(sheet->cells().CellAt(CellPos{1, 1}), sharedEmptyCell);
}

// Unlike F4, which empties an only sheet, the menu's close leaves it untouched.
TEST(CloseSheetTest, MenuCloseNeedsMoreThanOneSheet) {
  TestApp app;
  StoreLabel(app.sheet(), CellPos{1, 1}, "kept");
  CloseFromMenu(app.application);
  EXPECT_NE(app.sheet().cells().CellAt(CellPos{1, 1}), sharedEmptyCell);
}

TEST(NextSheetTest, F6GoesRoundTheList) {
  TestApp app(25, 80, ColourMode::Colour, false);
  ASSERT_TRUE(app.Start(app.SheetFiles(3)));
  EXPECT_FALSE(app.Keys({Key::F6}));
  EXPECT_EQ(app.application.currentSheet, &app.sheet(1));
  EXPECT_TRUE(app.sheet(1).isCurrent);
  EXPECT_FALSE(app.sheet(3).isCurrent);
  EXPECT_EQ(app.TextAt(1, 2, 2), "1\x04");
  EXPECT_EQ(app.TextAt(1, 16, 2), "3 ");
  // The old sheet's cursor cell lost its highlight, the new one's has it.
  EXPECT_EQ(app.AttrAt(7, 17), Colour(ColourEntry::Normal));
  EXPECT_EQ(app.AttrAt(7, 3), Colour(ColourEntry::CellCursor));
  EXPECT_FALSE(app.Keys({Key::F6}));
  EXPECT_EQ(app.application.currentSheet, &app.sheet(2));
}

TEST(NextSheetTest, F6WithOneSheetDoesNothing) {
  TestApp app;
  EXPECT_FALSE(app.Keys({Key::Down}));
  const VirtualScreen before = ScreenBuffer();
  EXPECT_FALSE(app.Keys({Key::F6}));
  EXPECT_EQ(ScreenBuffer().cells(), before.cells());
}

// Every layout of the windows keeps each sheet's cursor cell in view: drawing it, entering
// into it and the one-step moves rely on that. Each case checks the whole screen against a
// full redraw, which shows anything stale or drawn out of place.
class CursorAfterLayoutTest : public ::testing::Test {
 protected:
  // Goto cell, then an entry there.
  void Put(const std::string& cell, const std::string& entry) {
    // The first Enter ends the Goto answer and the second the entry; Type then runs everything
    // queued, F5 included.
    app.Push({Key::F5});
    app.Type(cell + "\r" + entry + "\r");
  }
  void MenuOpenNew() {
    app.Push({Key::F10});
    app.Type("SON");
  }
  ::testing::AssertionResult ScreenAsRedrawn() const {
    // ScreenBuffer gives a reference, so whichever argument is evaluated first, SameScreen reads
    // the buffer after RedrawnScreen has put it back.
    return SameScreen(ScreenBuffer(), app.RedrawnScreen());
  }

  TestApp app;
};

TEST_F(CursorAfterLayoutTest, OpenNewScrollsTheShrunkWindowToItsCursor) {
  // A single window shows 19 cell rows, so A19 is on the last of them; opening a second window
  // cuts them to 8.
  Put("A19", "'CURSOR HERE");
  MenuOpenNew();
  EXPECT_FALSE(app.Keys({Key::F6}));
  SheetWindow& first = app.sheet(1);
  ASSERT_EQ(app.application.currentSheet, &first);
  // Window 1 is rows 2-12 with 8 cell rows: A19 on the last of them, screen row 10.
  EXPECT_EQ(first.visible, Block({1, 12}, {7, 19}));
  EXPECT_EQ(app.TextAt(1, 10, 16), "19    CURSOR HER");
  EXPECT_EQ(app.AttrAt(7, 10), Colour(ColourEntry::CellCursor));
  EXPECT_EQ(app.TextAt(1, 11, 10), "A19 Text  ");
  EXPECT_TRUE(ScreenAsRedrawn());
  // Down scrolls the window one row on.
  EXPECT_FALSE(app.Keys({Key::Down}));
  EXPECT_EQ(app.TextAt(1, 9, 16), "19    CURSOR HER");
  EXPECT_EQ(app.TextAt(1, 10, 16), "20              ");
  EXPECT_EQ(app.AttrAt(7, 10), Colour(ColourEntry::CellCursor));
  EXPECT_TRUE(ScreenAsRedrawn());
}

TEST_F(CursorAfterLayoutTest, EntryAfterOpenNewShowsInItsWindow) {
  app.Push({Key::F5});
  app.Type("A19\r");
  MenuOpenNew();
  app.Keys({Key::F6});
  EXPECT_FALSE(app.Type("'typed into hidden A19\r"));
  EXPECT_EQ(app.TextAt(1, 10, 16), "19    typed into");
  EXPECT_EQ(app.TextAt(1, 11, 10), "A19 Text  ");
  // Window 2 keeps its own picture: its cursor cell A1 alone is on its first grid row.
  EXPECT_EQ(app.TextAt(1, 14, 16), "1               ");
  EXPECT_EQ(app.AttrAt(7, 14), Colour(ColourEntry::Normal));
  EXPECT_TRUE(ScreenAsRedrawn());
}

TEST_F(CursorAfterLayoutTest, NextSheetDrawsOnlyInsideTheWindow) {
  Put("D9", "'D9 VALUE");
  MenuOpenNew();
  MenuOpenNew();
  // Window 1 is rows 2-8 with 4 cell rows; F6 from the third sheet goes to the first.
  EXPECT_FALSE(app.Keys({Key::F6}));
  ASSERT_EQ(app.application.currentSheet, &app.sheet(1));
  EXPECT_EQ(app.sheet(1).visible, Block({1, 6}, {7, 9}));
  // Column D starts at 7 + 3 * 10 = 37, and row 9, the last of the visible rows 6 to 9, is on
  // screen row 3 + 3 = 6.
  EXPECT_EQ(app.TextAt(37, 6, 10), "D9 VALUE  ");
  EXPECT_EQ(app.TextAt(1, 7, 10), "D9 Text   ");
  EXPECT_TRUE(ScreenAsRedrawn());
  EXPECT_FALSE(app.Keys({Key::F6}));
  EXPECT_TRUE(ScreenAsRedrawn());
}

}  // namespace
}  // namespace quorex
