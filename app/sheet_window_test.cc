/*
 * Pins down the arithmetic that turns sheet limits, column widths and a screen rectangle into the
 * rows and columns a sheet window shows. The first tests run Init on bare sheets; the later ones
 * take an initialised, placed sheet and a console from WindowFixture, move the window and compare
 * the resulting range and column positions. Where a test changes widths, it sets a left column,
 * right column or window before it reads positions, and calls UpdateRightEdge before it checks the
 * strip. Screen positions count from 1.
 */
#include "app/sheet_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/test_sheet_window.h"
#include "base/memory.h"
#include "console/message_line.h"
#include "console/test_console.h"
#include "sheet/test_spreadsheet_peer.h"

namespace quorex {
namespace {

// The counter is wider than a column number: with the last column at 65535, a 16-bit counter would
// wrap to 0 and the loop would never end.
std::vector<int> ColumnStarts(const SheetWindow& sheet) {
  std::vector<int> starts;
  for (uint32_t c = sheet.visible.topLeft.col; c <= sheet.visible.bottomRight.col; ++c) {
    starts.push_back(sheet.ColumnX(static_cast<uint16_t>(c)));
  }
  return starts;
}

// Row numbers take the five digits of 65535 plus one position, which leaves 80 - 6 = 74 for the
// grid. The 24 slots are 74 / 3 rounded down, and four letters are needed because three reach only
// column 18278.
TEST(SpreadsheetInit, StandardLimitsGiveTheStandardGeometry) {
  ScriptedConsole console;
  SheetWindow sheet;
  ASSERT_TRUE(sheet.Init());
  EXPECT_EQ(sheet.rowNumberWidth, 6);
  EXPECT_EQ(sheet.gridWidth, 74);
  EXPECT_EQ(sheet.columnSlots, 24);
  EXPECT_EQ(sheet.columnLetters, 4);
  EXPECT_EQ(sheet.cells().BucketCount(), 100u);
  EXPECT_EQ(sheet.cursor, (CellPos{1, 1}));
  EXPECT_EQ(sheet.lastUsed, (CellPos{1, 1}));
  EXPECT_FALSE(sheet.isCurrent || sheet.changed || sheet.autoCalc || sheet.formulaDisplay ||
               sheet.blockMarked);
  EXPECT_TRUE(sheet.fileName.empty());
}

// The expected chains are a tenth of the hint, held between 100 and 1000: 999 gives 99 and is
// raised to 100, 1500 gives 150, and 50000 gives 5000 and is cut to 1000.
TEST(SpreadsheetInit, CellTableSizedFromTheDeclaredCellCount) {
  ScriptedConsole console;
  const struct {
    uint32_t hint;
    uint32_t chains;
  } cases[] = {{0, 100}, {999, 100}, {1500, 150}, {50000, 1000}};
  for (const auto& c : cases) {
    SheetWindow sheet;
    ASSERT_TRUE(sheet.Init(c.hint));
    EXPECT_EQ(sheet.cells().BucketCount(), c.chains) << c.hint;
  }
}

// The limits sit on either side of a change: row 9 to 10 adds a digit, column 26 to 27 goes from Z
// to AA, and 702 to 703 from ZZ to AAA. The row number width is the digit count plus one.
TEST(SpreadsheetInit, SmallerLimitsGiveNarrowerRowNumbersAndFewerLetters) {
  ScriptedConsole console;
  const struct {
    uint16_t maxRow, maxColumn;
    int rowNumberWidth, letters;
  } cases[] = {
      {9, 26, 2, 1}, {10, 27, 3, 2}, {100, 702, 4, 2}, {1000, 703, 5, 3}, {10000, 18279, 6, 4}};
  for (const auto& c : cases) {
    SheetWindow sheet;
    ASSERT_TRUE(sheet.Init(0, c.maxColumn, c.maxRow, 8, 10));
    EXPECT_EQ(sheet.rowNumberWidth, c.rowNumberWidth) << c.maxRow;
    EXPECT_EQ(sheet.gridWidth, 80 - c.rowNumberWidth);
    EXPECT_EQ(sheet.columnLetters, c.letters) << c.maxColumn;
  }
}

TEST(SpreadsheetInit, FailsCleanlyWheneverMemoryRunsOut) {
  ScriptedConsole console;
  // Each pass fails a later allocation, on a new sheet. A pass without a failure means Init made
  // fewer than n requests, so every one has been tried and the loop ends. The limit of 100 stops a
  // loop that would otherwise run on.
  for (std::size_t n = 1;; ++n) {
    SheetWindow sheet;
    AllocFailureScope scope;
    scope.FailRequest(n);
    const bool ok = sheet.Init();
    EXPECT_EQ(ok, sheet.initialised());
    if (scope.failures() == 0) {
      EXPECT_TRUE(ok);
      break;
    }
    EXPECT_FALSE(ok) << "request " << n;
    ASSERT_LT(n, 100u);
  }
}

class LayoutTest : public WindowFixture {};

// The window covers rows 2 to 23: one header row, 19 cell rows, then the status and contents rows.
// Seven columns of 10 fill 70 of the 74 grid positions, and the strip is the remaining four, 77 to
// 80.
TEST_F(LayoutTest, FullWindowOnTwentyFiveRows) {
  EXPECT_EQ(sheet.gridRows, 19);
  EXPECT_EQ(sheet.gridArea.y1, 3);
  EXPECT_EQ(sheet.gridArea.y2, 21);
  EXPECT_EQ(sheet.gridArea.x1, 7);
  EXPECT_EQ(sheet.gridArea.x2, 80);
  EXPECT_EQ(sheet.statusArea.y1, 22);
  EXPECT_EQ(sheet.contentsArea.y1, 23);
  EXPECT_EQ(sheet.headerArea.y1, 2);
  EXPECT_EQ(sheet.cornerArea.x2, 6);
  EXPECT_EQ(sheet.visible, Block({1, 1}, {7, 19}));
  EXPECT_EQ(ColumnStarts(sheet), (std::vector<int>{7, 17, 27, 37, 47, 57, 67}));
  EXPECT_FALSE(sheet.noStrip);
  EXPECT_EQ(sheet.stripArea.x1, 77);
  EXPECT_EQ(sheet.stripArea.x2, 80);
  EXPECT_EQ(sheet.RowY(1), 3);
  EXPECT_EQ(sheet.RowY(19), 21);
}

// Naming the right column only chooses which columns show: 4 to 10 still start at position 7, and
// the spare positions stay on the right.
TEST_F(LayoutTest, RightColumnPacksFromTheLeftEdge) {
  sheet.SetRightColumn(10);
  EXPECT_EQ(sheet.visible.topLeft.col, 4);
  EXPECT_EQ(sheet.visible.bottomRight.col, 10);
  EXPECT_EQ(ColumnStarts(sheet), (std::vector<int>{7, 17, 27, 37, 47, 57, 67}));
  sheet.SetLeftColumn(10);
  EXPECT_EQ(sheet.visible.topLeft.col, 10);
  EXPECT_EQ(sheet.visible.bottomRight.col, 16);
}

TEST_F(LayoutTest, ColumnAsWideAsTheGridShowsAlone) {
  ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(2, 74));
  sheet.SetLeftColumn(2);
  EXPECT_EQ(sheet.visible.topLeft.col, 2);
  EXPECT_EQ(sheet.visible.bottomRight.col, 2);
  EXPECT_EQ(sheet.ColumnX(2), 7);
  sheet.UpdateRightEdge();
  EXPECT_TRUE(sheet.noStrip);
  sheet.SetLeftColumn(3);
  EXPECT_EQ(sheet.visible.topLeft.col, 3);
  EXPECT_EQ(sheet.visible.bottomRight.col, 9);
}

TEST_F(LayoutTest, LeftColumnMovesLeftWhenRoomIsLeft) {
  // Columns C..I take 70 of 74 positions; B (4 wide) fits in front of them.
  ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(2, 4));
  ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(10, 20));
  // The column asked for need not end up leftmost: 4 + 70 fills the 74 positions exactly, so the
  // range starts at column 2.
  sheet.SetLeftColumn(3);
  EXPECT_EQ(sheet.visible.topLeft.col, 2);
  EXPECT_EQ(sheet.visible.bottomRight.col, 9);
  EXPECT_EQ(ColumnStarts(sheet).front(), 7);
}

// With 19 rows, a range that would run past either end is shifted, not shortened: top row 65530
// becomes 65535 - 18 = 65517, and bottom row 5 becomes rows 1 to 19. In mid-sheet the row asked
// for is kept, as 100 - 18 = 82 shows.
TEST_F(LayoutTest, RowsFillTheWindowAtBothEnds) {
  sheet.SetTopRow(65530);
  EXPECT_EQ(sheet.visible.topLeft.row, 65517);
  EXPECT_EQ(sheet.visible.bottomRight.row, 65535);
  sheet.SetBottomRow(5);
  EXPECT_EQ(sheet.visible.topLeft.row, 1);
  EXPECT_EQ(sheet.visible.bottomRight.row, 19);
  sheet.SetBottomRow(100);
  EXPECT_EQ(sheet.visible.topLeft.row, 82);
  sheet.SetTopRow(100);
  EXPECT_EQ(sheet.visible.bottomRight.row, 118);
}

TEST_F(LayoutTest, LastColumnsOfTheSheet) {
  sheet.SetLeftColumn(65535);
  EXPECT_EQ(sheet.visible.bottomRight.col, 65535);
  EXPECT_EQ(sheet.visible.topLeft.col, 65529);
  EXPECT_EQ(ColumnStarts(sheet).front(), 7);
  // Ending at column 3 would leave room unused, so the range is filled to the right up to column
  // 7.
  sheet.SetRightColumn(3);
  EXPECT_EQ(sheet.visible.topLeft.col, 1);
  EXPECT_EQ(sheet.visible.bottomRight.col, 7);
}

TEST_F(LayoutTest, ColumnsEndingAtTheGridEdgeLeaveNoStrip) {
  ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(8, 4));
  sheet.SetLeftColumn(1);
  sheet.UpdateRightEdge();
  EXPECT_EQ(sheet.visible.bottomRight.col, 8);
  EXPECT_TRUE(sheet.noStrip);
}

// Done followed by Init replaces the contents but keeps the window's number, areas, marked block
// and list link. The cursor goes back to A1. Rows 13 to 23 less the three other rows leave 8 cell
// rows.
TEST_F(LayoutTest, RebuildInPlaceKeepsTheWindow) {
  sheet.SetWindow(2, 1, 13, 80, 23);
  sheet.block = Block({2, 2}, {3, 3});
  SheetWindow other;
  sheet.next = &other;
  const ScreenArea grid = sheet.gridArea;
  sheet.cursor = {5, 5};
  sheet.SetTopRow(40);
  sheet.Done();
  ASSERT_TRUE(sheet.Init());
  EXPECT_EQ(sheet.number, 2);
  EXPECT_EQ(sheet.gridRows, 8);
  EXPECT_EQ(sheet.gridArea.y1, grid.y1);
  EXPECT_EQ(sheet.gridArea.y2, grid.y2);
  EXPECT_EQ(sheet.block, Block({2, 2}, {3, 3}));
  EXPECT_EQ(sheet.next, &other);
  EXPECT_EQ(sheet.cursor, (CellPos{1, 1}));
  // The other sheet is local to this test and is destroyed before the fixture's sheet, so the link
  // must not outlive it.
  sheet.next = nullptr;
  sheet.SetLeftColumn(1);
  sheet.SetTopRow(1);
  sheet.UpdateRightEdge();
  sheet.Redraw();
  EXPECT_EQ(console.RowText(13).substr(0, 16), "2         A     ");
  EXPECT_EQ(console.RowText(14).substr(0, 2), "1 ");
}

TEST_F(LayoutTest, WindowNeverHasMoreRowsThanTheSheet) {
  SheetWindow small;
  ASSERT_TRUE(small.Init(0, 10, 5, 8, 10));
  small.SetWindow(1, 1, 2, 80, 23);
  EXPECT_EQ(small.gridRows, 5);
  EXPECT_EQ(small.visible.topLeft.row, 1);
  EXPECT_EQ(small.visible.bottomRight.row, 5);
  EXPECT_EQ(small.visible.bottomRight.col, 7);
}

// The range moves only as far as needed: a cursor beyond the right or bottom edge becomes the last
// column or row (11 gives 5 to 11, 30 gives 12 to 30), one before the left or top edge becomes the
// first. A direction that already holds the cursor stays put.
TEST_F(LayoutTest, CursorOutsideTheRangeIsBroughtIntoView) {
  struct Case {
    const char* what;
    CellPos topLeft;  // the range before: left column and top row
    CellPos cursor;
    Block expected;
  };
  const Case cases[] = {
      {"inside", {1, 1}, {3, 19}, Block({1, 1}, {7, 19})},
      {"right", {1, 1}, {11, 1}, Block({5, 1}, {11, 19})},
      {"left", {20, 1}, {3, 5}, Block({3, 1}, {9, 19})},
      {"below", {1, 1}, {1, 30}, Block({1, 12}, {7, 30})},
      {"above", {1, 40}, {2, 7}, Block({1, 7}, {7, 25})},
      {"right and below", {1, 1}, {12, 100}, Block({6, 82}, {12, 100})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sheet.SetLeftColumn(c.topLeft.col);
    sheet.SetTopRow(c.topLeft.row);
    sheet.UpdateRightEdge();
    sheet.cursor = c.cursor;
    // Taken before the call, which changes the visible range; the result must be true exactly when
    // the range had to move.
    const bool inside = sheet.visible.Contains(c.cursor);
    EXPECT_EQ(sheet.BringCursorIntoView(), !inside);
    EXPECT_EQ(sheet.visible, c.expected);
    EXPECT_EQ(ColumnStarts(sheet).front(), 7);
    // The strip follows the new right column.
    EXPECT_EQ(sheet.stripArea.x1, 77);
  }
}

TEST_F(LayoutTest, SmallerWindowKeepsTheCursorInView) {
  sheet.cursor = {1, 19};
  sheet.SetWindow(1, 1, 2, 80, 12);  // 8 cell rows
  EXPECT_EQ(sheet.visible, Block({1, 12}, {7, 19}));
  EXPECT_EQ(sheet.RowY(19), sheet.gridArea.y2);
}

// Both calls draw the header row themselves, without a Redraw. NextSheet depends on this, as it
// redraws nothing else but the cursor cells.
TEST_F(LayoutTest, ActivateAndDeactivateRedrawTheTitle) {
  sheet.Activate();
  EXPECT_EQ(console.RowText(2).substr(0, 4), "1\x04  ");
  sheet.Deactivate();
  EXPECT_EQ(console.RowText(2).substr(0, 4), "1   ");
}

class WideLayoutTest : public WindowFixture {
 protected:
  WideLayoutTest() : WindowFixture(40, 132) {}
};

// gridWidth stays at 74, the widest a column may be, although the grid area is now 132 - 6 = 126
// positions wide. The slots follow the area: 126 / 3 = 42, so columns 3 wide fill it exactly, and
// ending at column 50 starts at 9.
TEST_F(WideLayoutTest, SlotsFollowTheGridWidthAndTheWidestColumnStays) {
  EXPECT_EQ(sheet.gridWidth, 74);
  EXPECT_EQ(sheet.columnSlots, 42);
  EXPECT_EQ(sheet.gridArea.x2, 132);
  EXPECT_EQ(sheet.gridRows, 34);
  EXPECT_EQ(sheet.visible.bottomRight.col, 12);
  for (uint16_t c = 1; c <= 50; ++c)
    ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(c, 3));
  sheet.SetLeftColumn(1);
  EXPECT_EQ(sheet.visible.bottomRight.col, 42);
  EXPECT_EQ(sheet.ColumnX(42), 7 + 41 * 3);
  sheet.SetRightColumn(50);
  EXPECT_EQ(sheet.visible.topLeft.col, 9);
  EXPECT_EQ(sheet.ColumnX(9), 7);
}

TEST_F(WideLayoutTest, WiderWindowLaterGrowsTheSlots) {
  for (uint16_t c = 1; c <= 90; ++c)
    ASSERT_TRUE(SpreadsheetTestPeer(sheet).widths().SetWidth(c, 3));
  // The terminal grows to its widest: the window follows.
  sheet.SetWindow(1, 1, 2, 255, 38);
  // 255 - 6 = 249 positions hold 83 columns of 3, so SetWindow must raise the slots from 42 before
  // it lays the columns out.
  EXPECT_EQ(sheet.columnSlots, 83);
  EXPECT_EQ(sheet.visible.bottomRight.col, 83);
  EXPECT_EQ(sheet.ColumnX(83), 7 + 82 * 3);
}

// Column 11 is visible among the 12 columns of the wide window but not among the first seven of
// the narrow one, so the range shifts to end at it.
TEST_F(WideLayoutTest, NarrowerWindowKeepsTheCursorColumnInView) {
  sheet.cursor = {11, 1};
  ASSERT_TRUE(sheet.visible.Contains(sheet.cursor));
  sheet.SetWindow(1, 1, 2, 80, 23);
  EXPECT_EQ(sheet.visible, Block({5, 1}, {11, 19}));
  EXPECT_EQ(sheet.ColumnX(11), 67);
}

// The window is its sheet's observer: a long operation's progress reaches the message line
// once it has worked a while, and is cleared when it ends, whether it found cells or not.
class WindowProgressTest : public WindowFixture {};

TEST_F(WindowProgressTest, ABlockDeleteShowsItsProgressOnTheMessageLine) {
  for (const bool withCells : {true, false}) {
    SCOPED_TRACE(withCells ? "with cells" : "without cells");
    ASSERT_TRUE(sheet.Init());
    ASSERT_TRUE(Enter("A1", "1"));
    if (withCells) {
      ASSERT_TRUE(Enter("C3", "1"));
    }
    // Starts as the opposite of the expected answer, so the check fails if DeleteBlock leaves it
    // unset.
    bool deleted = !withCells;
    console.terminal().Advance(ProgressDelayMs);  // long enough for the progress to show
    sheet.DeleteBlock(Block(At("B2"), At("D4")), deleted);
    EXPECT_EQ(deleted, withCells);
    // The terminal's last presented screen still holds the message, while the console's own row 24
    // is already blank, which shows both that it appeared and that it was cleared.
    EXPECT_EQ(console.terminal().presented().RowText(24).substr(0, 17), "Deleting block...");
    EXPECT_EQ(console.RowText(24), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace quorex
